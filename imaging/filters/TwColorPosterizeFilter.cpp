#include "TwColorPosterizeFilter.h"

#include "TwFilterMath.h"

#include <cmath>

int TwColorPosterizeFilter::effectiveLevels() const {
    if (!(inputLevels >= 2.0)) return 2;
    return inputLevels > 256.0 ? 256 : static_cast<int>(std::lround(inputLevels));
}

vips::VImage TwColorPosterizeFilter::process(const vips::VImage& input) const {
    const double steps = effectiveLevels() - 1;
    return TwApplyToneCurve(input, [steps](double v) { return std::round(v * steps) / steps; });
}
