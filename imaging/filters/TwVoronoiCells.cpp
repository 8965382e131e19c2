#include "TwVoronoiCells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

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
    for (int y = 0; y < height; ++y) {
        const int gy = static_cast<int>(std::floor(y / spacing));
        for (int x = 0; x < width; ++x) {
            const int gx = static_cast<int>(std::floor(x / spacing));
            double best = std::numeric_limits<double>::max();
            double bestX = x, bestY = y;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int cx = gx + dx, cy = gy + dy;
                    const double sx = (cx + jitter(cx, cy, 0x9e3779b9u)) * spacing;
                    const double sy = (cy + jitter(cx, cy, 0x7f4a7c15u)) * spacing;
                    const double d = (sx - x) * (sx - x) + (sy - y) * (sy - y);
                    if (d < best) { best = d; bestX = sx; bestY = sy; }
                }
            }
            const TwVoronoiSite site{std::clamp(static_cast<int>(bestX), 0, width - 1),
                                     std::clamp(static_cast<int>(bestY), 0, height - 1), std::sqrt(best)};
            visit(x, y, site);
        }
    }
}
