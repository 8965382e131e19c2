/*
 * Posterizes through one level curve used in two ways: as a lazy libvips tone curve, or as a
 * 256-entry byte table applied in place to every byte of a pixel buffer.
 */
#include "TwColorPosterizeFilter.h"

#include "TwFilterMath.h"

#include <cmath>

int TwColorPosterizeFilter::effectiveLevels() const {
    // The negated test also sends NaN to 2.
    if (!(inputLevels >= 2.0)) return 2;
    // Values above 256 cap at 256; others round, so 5.6 becomes 6.
    return inputLevels > 256.0 ? 256 : static_cast<int>(std::lround(inputLevels));
}

namespace {

std::function<double(double)> levelsCurve(int levels) {
    const double steps = levels - 1;
    // With 6 levels, steps is 5: 0.33 gives round(1.65)/5 = 0.4.
    return [steps](double v) { return std::round(v * steps) / steps; };
}

}  // namespace

vips::VImage TwColorPosterizeFilter::process(const vips::VImage& input) const {
    return TwApplyToneCurve(input, levelsCurve(effectiveLevels()));
}

void TwColorPosterizeFilter::apply(TwPixelBuffer& pixels) const {
    const std::array<std::uint8_t, 256> table = TwToneCurveTable(levelsCurve(effectiveLevels()));
    std::uint8_t* data = pixels.data();
    for (std::size_t i = 0; i < pixels.size(); ++i) data[i] = table[data[i]];
}
