#include "TwVoronoiCells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

TwVoronoiGrid::TwVoronoiGrid(int width, int height, double spacing)
    : m_width(width), m_height(height), m_spacing(std::max(spacing, 1.0)) {
    // Seeds of every grid cell, with a ring of one cell around the image.
    m_cols = static_cast<int>(std::ceil(width / m_spacing)) + 2;
    const int rows = static_cast<int>(std::ceil(height / m_spacing)) + 2;
    m_seedX.resize(static_cast<std::size_t>(m_cols) * rows);
    m_seedY.resize(m_seedX.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < m_cols; ++c) {
            const int cx = c - 1, cy = r - 1;
            m_seedX[static_cast<std::size_t>(r) * m_cols + c] = (cx + jitter(cx, cy, 0x9e3779b9u)) * m_spacing;
            m_seedY[static_cast<std::size_t>(r) * m_cols + c] = (cy + jitter(cx, cy, 0x7f4a7c15u)) * m_spacing;
        }
}
