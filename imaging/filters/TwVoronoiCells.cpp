#include "TwVoronoiCells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

std::uint32_t hashCell(int gx, int gy, std::uint32_t salt) {
    std::uint32_t h = static_cast<std::uint32_t>(gx) * 0x8da6b343u ^ static_cast<std::uint32_t>(gy) * 0xd8163841u ^ salt;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Jitter in [0.1, 0.9) of a cell, so seeds never sit on a cell edge.
double jitter(int gx, int gy, std::uint32_t salt) {
    return 0.1 + 0.8 * (hashCell(gx, gy, salt) & 0xffffu) / 65536.0;
}

}  // namespace

void TwForEachVoronoiPixel(int width, int height, double spacing,
                           const std::function<void(int, int, const TwVoronoiSite&)>& visit) {
    spacing = std::max(spacing, 1.0);
    // Seeds of every grid cell, with a ring of one cell around the image.
    const int cols = static_cast<int>(std::ceil(width / spacing)) + 2;
    const int rows = static_cast<int>(std::ceil(height / spacing)) + 2;
    std::vector<double> seedX(static_cast<std::size_t>(cols) * rows), seedY(seedX.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int cx = c - 1, cy = r - 1;
            seedX[static_cast<std::size_t>(r) * cols + c] = (cx + jitter(cx, cy, 0x9e3779b9u)) * spacing;
            seedY[static_cast<std::size_t>(r) * cols + c] = (cy + jitter(cx, cy, 0x7f4a7c15u)) * spacing;
        }
    for (int y = 0; y < height; ++y) {
        const int gy = static_cast<int>(std::floor(y / spacing));
        for (int x = 0; x < width; ++x) {
            const int gx = static_cast<int>(std::floor(x / spacing));
            double best = std::numeric_limits<double>::max();
            double bestX = x, bestY = y;
            for (int r = gy; r <= gy + 2; ++r)
                for (int c = gx; c <= gx + 2; ++c) {
                    const std::size_t i = static_cast<std::size_t>(r) * cols + c;
                    const double d = (seedX[i] - x) * (seedX[i] - x) + (seedY[i] - y) * (seedY[i] - y);
                    if (d < best) { best = d; bestX = seedX[i]; bestY = seedY[i]; }
                }
            const TwVoronoiSite site{std::clamp(static_cast<int>(bestX), 0, width - 1),
                                     std::clamp(static_cast<int>(bestY), 0, height - 1), std::sqrt(best)};
            visit(x, y, site);
        }
    }
}
