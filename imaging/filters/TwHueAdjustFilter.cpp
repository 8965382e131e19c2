/*
 * Builds the rotation matrix about the grey axis and applies it as a colour matrix.
 */
#include "TwHueAdjustFilter.h"

#include "TwFilterMath.h"

#include <cmath>

vips::VImage TwHueAdjustFilter::process(const vips::VImage& input) const {
    // Rodrigues rotation about the unit vector (1, 1, 1) / √3.
    const double c = std::cos(inputAngle);
    const double s = std::sin(inputAngle) / std::sqrt(3.0);
    const double t = (1.0 - c) / 3.0;
    // Each row sums to c + 3t = 1, so grey stays grey.
    const TwColorMatrix rotation{c + t, t - s, t + s, t + s, c + t, t - s, t - s, t + s, c + t};
    return TwApplyColorMatrix(input, rotation);
}
