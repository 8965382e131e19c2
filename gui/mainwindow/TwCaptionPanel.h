// The caption panel below the grid: the caption of the one selected photo
// (upper case while typing, at most 125 characters) and the button that
// removes the selected photos from the site.
#pragma once

#include <wx/panel.h>

class TwMainWindowController;
class wxStaticText;
class wxTextCtrl;

class TwCaptionPanel : public wxPanel {
public:
    TwCaptionPanel(wxWindow* parent, TwMainWindowController& controller);
    // The field from the controller (its text, shown or hidden).
    void reload();
    wxTextCtrl* field() const { return m_field; }

private:
    void onText(wxCommandEvent& event);
    void applyRules();

    TwMainWindowController& m_controller;
    wxStaticText* m_label;
    wxTextCtrl* m_field;
    bool m_updating = false;
};
