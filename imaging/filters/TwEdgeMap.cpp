/*
 * Computes a per-pixel Sobel gradient magnitude of luma. It gathers the luma, optionally
 * box-smooths it with a horizontal and then a vertical pass, and applies the 3×3 Sobel kernels
 * with edges repeated. Each stage runs through TwParallelRows and writes only its own rows of a
 * buffer it does not read, so row bands never clash.
 */
#include "TwEdgeMap.h"

#include "TwParallelRows.h"

#include <algorithm>
#include <cmath>

namespace {

// Separable box mean of the luma, edges repeated. Each pass is split by
// rows; a pass starts once the one before has finished.
std::vector<float> smoothedLuma(const TwPixelBuffer& pixels, int radius) {
    const int w = pixels.width(), h = pixels.height();
    std::vector<float> luma(static_cast<std::size_t>(w) * h);
    TwParallelRows(h, w, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            for (int x = 0; x < w; ++x) luma[static_cast<std::size_t>(y) * w + x] = static_cast<float>(pixels.luma(x, y));
    });
    // A radius of 0 or less returns the raw luma and skips both passes.
    if (radius <= 0) return luma;
    std::vector<float> tmp(luma.size());
    // The box divisor: radius 2 averages 5 samples.
    const float n = static_cast<float>(2 * radius + 1);
    TwParallelRows(h, w * radius, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const float* row = &luma[static_cast<std::size_t>(y) * w];
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                // Clamping repeats the border; at x = 0 with radius 2, the samples are row[0],
                // row[0], row[0], row[1], row[2].
                for (int k = -radius; k <= radius; ++k) sum += row[std::clamp(x + k, 0, w - 1)];
                tmp[static_cast<std::size_t>(y) * w + x] = sum / n;
            }
        }
    });
    // The vertical pass reads tmp and writes back into luma, which the horizontal pass has already
    // finished reading.
    TwParallelRows(h, w * radius, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k) sum += tmp[static_cast<std::size_t>(std::clamp(y + k, 0, h - 1)) * w + x];
                luma[static_cast<std::size_t>(y) * w + x] = sum / n;
            }
    });
    return luma;
}

}  // namespace

std::vector<float> TwSobelMagnitude(const TwPixelBuffer& pixels, int smoothRadius) {
    const int w = pixels.width(), h = pixels.height();
    const std::vector<float> l = smoothedLuma(pixels, smoothRadius);
    // Clamped reads make a border pixel its own neighbour, so a flat edge gives 0.
    auto at = [&](int x, int y) { return l[static_cast<std::size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)]; };
    std::vector<float> magnitude(l.size());
    TwParallelRows(h, w, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            for (int x = 0; x < w; ++x) {
                // gx is the right column minus the left column, weighted 1, 2, 1; a black-to-white
                // vertical step gives 4 × 255 = 1020.
                const float gx = at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1) - at(x - 1, y - 1) - 2 * at(x - 1, y) - at(x - 1, y + 1);
                // gy is the bottom row minus the top row, with the same weights.
                const float gy = at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1) - at(x - 1, y - 1) - 2 * at(x, y - 1) - at(x + 1, y - 1);
                magnitude[static_cast<std::size_t>(y) * w + x] = std::sqrt(gx * gx + gy * gy);
            }
    });
    return magnitude;
}
