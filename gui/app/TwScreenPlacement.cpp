/*
 * Converts wx rectangles to and from the TwScreenRect form that TwFitToWorkArea takes, and picks
 * the work area of the display under a point. Windows are refitted where they stand. A dialog is
 * fitted to the screen under its parent's centre, or under the mouse when it has no parent.
 */
#include "TwScreenPlacement.h"

#include "TwScreenFit.h"

#include <wx/display.h>
#include <wx/toplevel.h>

namespace {

wxRect workAreaAt(const wxPoint& point) {
    const int display = wxDisplay::GetFromPoint(point);
    // A point on no display falls back to display 0.
    return wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
}

wxRect fitted(const wxRect& wanted, const wxRect& area, bool keepPlace) {
    const TwScreenRect r = TwFitToWorkArea({wanted.x, wanted.y, wanted.width, wanted.height},
                                           {area.x, area.y, area.width, area.height}, keepPlace);
    return wxRect(r.x, r.y, r.width, r.height);
}

}  // namespace

wxRect TwFitToScreen(const wxRect& wanted, bool keepPlace) {
    // The window's centre picks the screen. On two 1920-wide screens side by side, an 800x600
    // window at (1800, 100) has its centre at (2200, 400), so the right screen's work area is
    // used.
    return fitted(wanted, workAreaAt(wanted.GetPosition() + wanted.GetSize() / 2), keepPlace);
}

void TwFitDialogToScreen(wxTopLevelWindow* dialog) {
    const wxWindow* parent = dialog->GetParent();
    const wxRect area = workAreaAt(parent ? parent->GetScreenRect().GetPosition() + parent->GetSize() / 2
                                          : wxGetMousePosition());
    // The first pass, with keepPlace false, shrinks the dialog to the area and centres it there,
    // which settles its final size.
    wxRect wanted(wxPoint(), dialog->GetSize());
    wanted = fitted(wanted, area, false);
    if (parent) {
        // Centred on the parent, as far as the screen allows.
        const wxRect p = parent->GetScreenRect();
        // The fitted size is centred on the parent. A 400-wide dialog over a 1000-wide parent at x
        // 100 starts at x 400, and the second pass pulls it back if that puts any of it off the
        // screen.
        wanted.SetPosition(p.GetPosition() + (p.GetSize() - wanted.GetSize()) / 2);
        wanted = fitted(wanted, area, true);
    }
    dialog->SetSize(wanted);
}

void TwKeepOnScreen(wxTopLevelWindow* window) {
    const wxRect now = window->GetRect();
    const wxRect area = workAreaAt(now.GetPosition() + now.GetSize() / 2);
    window->SetSize(fitted(now, area, true));
}
