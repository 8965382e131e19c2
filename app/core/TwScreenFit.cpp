/*
 * Fits a window rectangle into a screen's work area, one axis at a time.
 */
#include "TwScreenFit.h"

#include <algorithm>

namespace {

// One axis: the length within the area's, the start within the area.
void fitAxis(int& start, int& length, int areaStart, int areaLength, bool keepPlace) {
    // Example: for an area 0..1000, length 400 and start 900, free is 600. keepPlace then gives
    // start 600, while centring gives 300. The length is at least 1 even for an empty area.
    length = std::clamp(length, 1, std::max(1, areaLength));
    const int free = std::max(0, areaLength - length);
    start = keepPlace ? std::clamp(start, areaStart, areaStart + free) : areaStart + free / 2;
}

}  // namespace

TwScreenRect TwFitToWorkArea(const TwScreenRect& wanted, const TwScreenRect& workArea, bool keepPlace) {
    TwScreenRect fitted = wanted;
    fitAxis(fitted.x, fitted.width, workArea.x, workArea.width, keepPlace);
    fitAxis(fitted.y, fitted.height, workArea.y, workArea.height, keepPlace);
    return fitted;
}
