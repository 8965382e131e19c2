/*
 * Walks a window tree and hooks the wheel of each drop-down, combo box and spin field found at any
 * depth. A control without the focus hands the turn to the nearest scrolled window above it, which
 * moves by the turn's lines. A focused control skips the event and turns as usual.
 */
#include "TwFormWheel.h"

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/scrolwin.h>
#include <wx/spinctrl.h>

#include <algorithm>

namespace {

bool turnsOnWheel(const wxWindow* window) {
    return dynamic_cast<const wxChoice*>(window) || dynamic_cast<const wxComboBox*>(window) ||
           dynamic_cast<const wxSpinCtrl*>(window) || dynamic_cast<const wxSpinCtrlDouble*>(window);
}

void scrollForm(wxWindow* control, const wxMouseEvent& event) {
    for (wxWindow* parent = control->GetParent(); parent; parent = parent->GetParent()) {
        auto* form = dynamic_cast<wxScrolledWindow*>(parent);
        if (!form) continue;
        // Only the nearest scrolled ancestor is tried, and a horizontal turn is dropped there
        // instead of being passed further up.
        if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
        // Rotation over delta counts the notches, and each notch moves by the lines per action.
        // With rotation 240, delta 120 and 3 lines, the form moves 6 lines up. A rotation of 60
        // gives 0 lines under integer division. max(1, ...) keeps a zero delta from dividing by
        // zero.
        const int lines = event.GetWheelRotation() / std::max(1, event.GetWheelDelta()) * event.GetLinesPerAction();
        int x = 0;
        int y = 0;
        form->GetViewStart(&x, &y);
        form->Scroll(x, std::max(0, y - lines));
        return;
    }
}

}  // namespace

void TwPassWheelToForm(wxWindow* root) {
    for (wxWindow* child : root->GetChildren()) {
        if (turnsOnWheel(child)) {
            // The handler does not call Skip, so an unfocused control never sees the turn.
            child->Bind(wxEVT_MOUSEWHEEL, [child](wxMouseEvent& event) {
                wxWindow* focus = wxWindow::FindFocus();
                // Focus on a part inside the control, such as a combo box's text field, also
                // counts as focused.
                if (focus && (focus == child || child->IsDescendant(focus))) {
                    event.Skip();
                    return;
                }
                scrollForm(child, event);
            });
        }
        TwPassWheelToForm(child);
    }
}
