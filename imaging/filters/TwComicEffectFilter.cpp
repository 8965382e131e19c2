/*
 * Builds the comic look on a pixel buffer. It takes the Sobel magnitude from the original pixels,
 * replaces the buffer with a radius-1 box-blurred, 5-level posterized copy, and blackens every
 * pixel whose magnitude exceeds 120.
 */
#include "TwComicEffectFilter.h"

#include "TwBoxBlurFilter.h"
#include "TwColorPosterizeFilter.h"
#include "TwEdgeMap.h"
#include "TwParallelRows.h"

#include <algorithm>

void TwComicEffectFilter::apply(TwPixelBuffer& pixels) const {
    constexpr float kOutlineThreshold = 120.0f;
    TwBoxBlurFilter smooth;
    smooth.inputRadius = 1.0;
    TwColorPosterizeFilter posterize;
    posterize.inputLevels = 5.0;
    // This is measured before the buffer is replaced, so the outlines follow the unblurred pixels
    // after their own 1-pixel smoothing.
    const std::vector<float> magnitude = TwSobelMagnitude(pixels, 1);
    TwPixelBuffer flat = [&] {
        const TwPlatformImage smoothed = smooth.outputImage(TwPlatformImage(pixels.viewImage()));
        // A failed blur becomes a thrown VError instead of an unsmoothed result.
        if (smoothed.isNone()) throw vips::VError("comic effect: smoothing failed");
        return TwPixelBuffer::fromImage(smoothed.vipsImage());
    }();
    posterize.apply(flat);
    pixels = std::move(flat);
    const int width = pixels.width();
    TwParallelRows(pixels.height(), width, [&](int firstRow, int endRow) {
        // Only the first three bytes of each pixel are zeroed.
        for (int y = firstRow; y < endRow; ++y)
            for (int x = 0; x < width; ++x)
                if (magnitude[static_cast<std::size_t>(y) * width + x] > kOutlineThreshold)
                    std::fill(pixels.pixel(x, y), pixels.pixel(x, y) + 3, 0);
    });
}
