/*
 * Picks colours by contrast ratio against a background: the first candidate that reaches the
 * minimum, or else black or white.
 */
#include "TwThemeColours.h"

#include "TwContrast.h"

namespace {

TwRgb rgb(const wxColour& colour) { return {colour.Red(), colour.Green(), colour.Blue()}; }

}  // namespace

wxColour TwReadableColour(const wxColour& background, std::initializer_list<wxColour> candidates, double minimum) {
    for (const wxColour& candidate : candidates)
        if (TwContrastRatio(rgb(candidate), rgb(background)) >= minimum) return candidate;
    // When white and black read equally well, white is chosen.
    const bool whiteReads = TwContrastRatio({255, 255, 255}, rgb(background)) >= TwContrastRatio({0, 0, 0}, rgb(background));
    return whiteReads ? wxColour(255, 255, 255) : wxColour(0, 0, 0);
}

wxColour TwErrorTextColour(const wxColour& background) {
    return TwReadableColour(background, {wxColour(0xc0, 0x1c, 0x28), wxColour(0xff, 0x7b, 0x63)}, kTwTextContrast);
}
