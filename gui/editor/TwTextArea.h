// A text area of the site settings that is edited in the large text
// editor: a click, Enter or Space opens it. Shows its placeholder in grey
// while it is empty; a disabled area shows grey text and takes no focus.
#pragma once

#include <wx/textctrl.h>

#include <functional>

class TwTextArea : public wxTextCtrl {
public:
    TwTextArea(wxWindow* parent, const wxString& placeholder, std::function<void()> open);

    void setText(const wxString& text);

private:
    wxString m_placeholder;
    std::function<void()> m_open;
};
