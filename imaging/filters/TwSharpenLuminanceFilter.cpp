/*
 * Runs libvips sharpen with sigma 1 and both slopes scaled by inputSharpness, then converts the
 * result back to 8-bit sRGB.
 */
#include "TwSharpenLuminanceFilter.h"

#include "TwFilterMath.h"

vips::VImage TwSharpenLuminanceFilter::process(const vips::VImage& input) const {
    auto* options = vips::VImage::option()
                              ->set("sigma", 1.0)
                              ->set("m1", inputSharpness * 1.5)
                              ->set("m2", inputSharpness * 3.0);
    return TwToRgb8(input.sharpen(options).colourspace(VIPS_INTERPRETATION_sRGB));
}
