// Where a window goes on a screen: never larger than the screen's work area
// (the part panels and docks leave free) and wholly on it, so its status
// row and its buttons always show. Used for the first window, for
// remembered geometry from another screen, and for every dialog.
#pragma once

struct TwScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TwScreenRect&) const = default;
};

// The wanted rectangle shrunk to the work area and moved onto it; with
// keepPlace false it is centred in the work area instead.
TwScreenRect TwFitToWorkArea(const TwScreenRect& wanted, const TwScreenRect& workArea, bool keepPlace);
