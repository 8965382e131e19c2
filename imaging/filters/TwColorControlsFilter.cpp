/*
 * Applies saturation as a 3×3 recomb toward luma, then folds brightness and contrast into one
 * linear step.
 */
#include "TwColorControlsFilter.h"

#include "TwFilterMath.h"

vips::VImage TwColorControlsFilter::process(const vips::VImage& input) const {
    constexpr TwColorMatrix grey{kTwLumaR, kTwLumaG, kTwLumaB, kTwLumaR, kTwLumaG, kTwLumaB, kTwLumaR, kTwLumaG, kTwLumaB};
    TwColorMatrix saturation = TwMixMatrices(grey, kTwIdentityMatrix, inputSaturation);
    const vips::VImage mixed = input.recomb(vips::VImage::new_matrix(3, 3, saturation.data(), 9));
    // ((v + brightness×255) − 127.5)×contrast + 127.5 expands to v×contrast + this offset;
    // brightness 0 with contrast 2 gives −127.5.
    const double offset = (inputBrightness * 255.0 - 127.5) * inputContrast + 127.5;
    return TwToRgb8(mixed.linear(inputContrast, offset));
}
