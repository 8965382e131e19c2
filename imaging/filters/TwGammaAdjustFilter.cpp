/*
 * Applies v^inputPower to each channel through the shared tone-curve table, with the power floored
 * at 0.01.
 */
#include "TwGammaAdjustFilter.h"

#include "TwFilterMath.h"

#include <algorithm>
#include <cmath>

vips::VImage TwGammaAdjustFilter::process(const vips::VImage& input) const {
    const double power = std::max(inputPower, 0.01);
    return TwApplyToneCurve(input, [power](double v) { return std::pow(v, power); });
}
