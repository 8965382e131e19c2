/*
 * Computes WCAG 2 relative luminance by linearising and weighting the sRGB components, then the
 * contrast ratio between two colours.
 */
#include "TwContrast.h"

#include <algorithm>
#include <cmath>

namespace {

double linear(unsigned char component) {
    const double c = component / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double TwRelativeLuminance(TwRgb colour) {
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

double TwContrastRatio(TwRgb a, TwRgb b) {
    const double la = TwRelativeLuminance(a);
    const double lb = TwRelativeLuminance(b);
    // The 0.05 offsets keep the ratio finite: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
