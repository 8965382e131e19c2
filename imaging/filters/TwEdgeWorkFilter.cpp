/*
 * Turns the buffer into black ink on white by thresholding the Sobel magnitude at 100, writing 0
 * or 255 to the first three bytes of every pixel.
 */
#include "TwEdgeWorkFilter.h"

#include "TwEdgeMap.h"
#include "TwParallelRows.h"

#include <algorithm>
#include <cmath>

void TwEdgeWorkFilter::apply(TwPixelBuffer& pixels) const {
    constexpr float kInkThreshold = 100.0f;
    // The radius is clamped to 0..50 and rounded; smoothing uses one more, so the default 3
    // smooths with radius 4 (9 samples).
    const int radius = static_cast<int>(std::lround(std::clamp(inputRadius, 0.0, 50.0)));
    const std::vector<float> magnitude = TwSobelMagnitude(pixels, radius + 1);
    const int width = pixels.width();
    TwParallelRows(pixels.height(), width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            for (int x = 0; x < width; ++x) {
                const bool ink = magnitude[static_cast<std::size_t>(y) * width + x] > kInkThreshold;
                std::fill(pixels.pixel(x, y), pixels.pixel(x, y) + 3, ink ? 0 : 255);
            }
    });
}
