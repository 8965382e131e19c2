/*
 * Drops small detail around a sigma-1 blur, then unsharp-masks the result, working in float until
 * the final TwToRgb8.
 */
#include "TwNoiseReductionFilter.h"

#include "TwFilterMath.h"

using vips::VImage;

VImage TwNoiseReductionFilter::process(const VImage& input) const {
    const VImage source = input.cast(VIPS_FORMAT_FLOAT);
    const VImage smooth = source.gaussblur(1.0, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
    const VImage detail = source - smooth;
    // The default of 0.02 gives a threshold of 5.1, so differences of up to 5 levels are dropped.
    const VImage kept = (detail.abs() > inputNoiseLevel * 255.0).ifthenelse(detail, 0.0);
    const VImage denoised = smooth + kept;
    const VImage blurred = denoised.gaussblur(1.0, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
    return TwToRgb8(denoised + (denoised - blurred) * inputSharpness);
}
