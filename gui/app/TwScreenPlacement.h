// Top-level windows on the screen they belong to: never larger than its
// work area and wholly on it (the rule is TwFitToWorkArea), so a window's
// status row and a dialog's buttons always show, also on a small screen.
#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;

// The rectangle shrunk to, and moved onto, the work area of the screen that
// holds its centre, or of the first screen when none does (a monitor that
// is gone); keepPlace false centres it there.
wxRect TwFitToScreen(const wxRect& wanted, bool keepPlace);

// A dialog sized by its sizers, before it is shown: shrunk to its parent's
// screen and centred on the parent within that screen.
void TwFitDialogToScreen(wxTopLevelWindow* dialog);
// A window that changed its own size: shrunk and moved back onto its screen.
void TwKeepOnScreen(wxTopLevelWindow* window);
