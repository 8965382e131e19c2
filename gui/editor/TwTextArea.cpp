/*
 * Shows a read-only, word-wrapped text that the user never edits in place. A click or an
 * unmodified Enter, keypad Enter or Space calls the open callback, which opens the real editor.
 * The placeholder stands in, in grey, whenever the text is empty.
 */
#include "TwTextArea.h"

#include "TwAccessibleName.h"

#include <wx/settings.h>

TwTextArea::TwTextArea(wxWindow* parent, const wxString& placeholder, std::function<void()> open)
    : wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, parent->FromDIP(wxSize(-1, 72)),
                 wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP),
      m_placeholder(placeholder), m_open(std::move(open)) {
    SetToolTip("Click, or press Enter, to edit this text");
    TwSetAccessibleName(this, placeholder, "Enter opens the text editor");
    // A click opens the editor instead of placing a cursor.
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
        // The event is not skipped, so no caret is placed. The focus is set by hand so the area
        // still counts as focused.
        SetFocus();
        // Deferred so the editor opens after the mouse event has finished.
        CallAfter([this] { m_open(); });
    });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        // A key with any modifier, such as Shift+Enter, falls through to event.Skip() and keeps
        // its normal handling.
        if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_SPACE) && !event.HasAnyModifiers()) {
            CallAfter([this] { m_open(); });
            return;
        }
        if (key == WXK_TAB) {
            // Moves the focus to the next or previous control, so Tab does not stay inside the
            // multiline field.
            Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
            return;
        }
        event.Skip();
    });
    // Starts out empty, which shows the grey placeholder.
    setText(wxEmptyString);
}

void TwTextArea::setText(const wxString& text) {
    const bool empty = text.empty();
    SetForegroundColour(wxSystemSettings::GetColour(empty ? wxSYS_COLOUR_GRAYTEXT : wxSYS_COLOUR_WINDOWTEXT));
    // ChangeValue, unlike SetValue, sends no wxEVT_TEXT, so showing the placeholder fires no
    // change handlers.
    ChangeValue(empty ? m_placeholder : text);
}
