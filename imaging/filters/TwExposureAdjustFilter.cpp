/*
 * Exposure as a tone curve: sRGB to linear, times 2^EV, then back to sRGB; EV 1 doubles linear
 * light.
 */
#include "TwExposureAdjustFilter.h"

#include "TwFilterMath.h"

#include <cmath>

vips::VImage TwExposureAdjustFilter::process(const vips::VImage& input) const {
    const double gain = std::exp2(inputEV);
    return TwApplyToneCurve(input, [gain](double v) { return TwLinearToSrgb(TwSrgbToLinear(v) * gain); });
}
