#include "TwComicEffectFilter.h"

#include "TwBoxBlurFilter.h"
#include "TwColorPosterizeFilter.h"
#include "TwEdgeMap.h"

vips::VImage TwComicEffectFilter::process(const vips::VImage& input) const {
    constexpr float kOutlineThreshold = 120.0f;
    TwBoxBlurFilter smooth;
    smooth.inputRadius = 1.0;
    TwColorPosterizeFilter posterize;
    posterize.inputLevels = 5.0;
    const TwPixelBuffer source = TwPixelBuffer::fromImage(input);
    const std::vector<float> magnitude = TwSobelMagnitude(source, 1);
    const TwPlatformImage flat = posterize.outputImage(smooth.outputImage(TwPlatformImage(input)));
    if (flat.isNone()) throw vips::VError("comic effect: posterize failed");
    TwPixelBuffer out = TwPixelBuffer::fromImage(flat.vipsImage());
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (magnitude[static_cast<std::size_t>(y) * out.width() + x] > kOutlineThreshold)
                std::fill(out.pixel(x, y), out.pixel(x, y) + 3, 0);
    return out.toImage();
}
