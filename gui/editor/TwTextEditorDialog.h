// The large text editor of the site settings: a text view with buttons
// that wrap the selection in HTML tags. Apply hands the text back.
#pragma once

#include <wx/dialog.h>

class wxTextCtrl;
struct TwMarkupTag;

class TwTextEditorDialog : public wxDialog {
public:
    TwTextEditorDialog(wxWindow* parent, const wxString& title, const wxString& text);

    wxString text() const;
    wxTextCtrl* editor() const { return m_text; }
    void wrap(const TwMarkupTag& tag);

private:
    wxTextCtrl* m_text = nullptr;
};
