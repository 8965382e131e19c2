// A picture of the site settings with its name and buttons: Choose...,
// the theme's own (or the page's default), Remove.
#pragma once

#include "TwPngData.h"

#include <wx/panel.h>

#include <functional>

class wxButton;
class wxStaticBitmap;
class wxStaticText;

class TwPictureWell : public wxPanel {
public:
    struct Actions {
        std::function<void()> choose, useDefault, remove;
    };
    TwPictureWell(wxWindow* parent, const wxString& name, const wxString& defaultLabel, Actions actions);

    // What a screen reader calls the picture ("Header picture"); its
    // buttons are described as acting on it.
    void setSpokenTitle(const wxString& title);
    void show(const TwPngData& picture, const wxString& label);
    void enableButtons(bool choose, bool useDefault, bool remove);

private:
    wxStaticBitmap* m_picture = nullptr;
    wxStaticText* m_label = nullptr;
    wxButton* m_choose = nullptr;
    wxButton* m_default = nullptr;
    wxButton* m_remove = nullptr;
    TwPngData m_shown;
    wxString m_title;
};
