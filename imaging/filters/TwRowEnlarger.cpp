/*
 * Copies a small RGBA image into memory once and precomputes a clamped source pair and weight for
 * every output column. Each row call then picks a source row pair and blends four neighbours with
 * 12-bit fixed-point weights. Rows share no mutable state, so callers can produce them in any
 * order.
 */
#include "TwRowEnlarger.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// At most 1024 × 1024 source pixels, so the in-memory copy stays within 4 MiB.
constexpr long kMaxSourcePixels = 1024 * 1024;
constexpr int kShift = 12;
constexpr int kScale = 1 << kShift;
// Positions are reckoned on the source with one pixel of repeated edge
// around it, as libvips does; the last bits of the weights depend on it.
constexpr double kEdge = 1.0;

}  // namespace

bool TwRowEnlarger::suits(const vips::VImage& rgba, int width, int height) {
    return rgba.bands() == 4 && rgba.format() == VIPS_FORMAT_UCHAR &&
           static_cast<long>(rgba.width()) * rgba.height() <= kMaxSourcePixels && width > rgba.width() &&
           height > rgba.height();
}

TwRowEnlarger::TwRowEnlarger(const vips::VImage& rgba, int width, int height)
    : m_sourceWidth(rgba.width()),
      m_sourceHeight(rgba.height()),
      m_rowStep(1.0 / (static_cast<double>(height) / rgba.height())) {
    size_t size = 0;
    void* pixels = rgba.write_to_memory(&size);
    const std::unique_ptr<void, decltype(&g_free)> owner(pixels, &g_free);
    if (size != static_cast<std::size_t>(m_sourceWidth) * m_sourceHeight * 4)
        throw vips::VError("enlarge: unexpected pixel layout");
    m_pixels.assign(static_cast<const std::uint8_t*>(pixels), static_cast<const std::uint8_t*>(pixels) + size);
    // Positions along a row are stepped, not multiplied: the last bits decide
    // some weights.
    const double columnStep = 1.0 / (static_cast<double>(width) / m_sourceWidth);
    double position = kEdge - 0.5;
    m_columns.reserve(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x, position += columnStep) m_columns.push_back(tap(position, m_sourceWidth));
}

TwRowEnlarger::Tap TwRowEnlarger::tap(double position, int sourceLength) {
    const double floor = std::floor(position);
    const int index = static_cast<int>(floor - kEdge);
    // Example: enlarging 4 columns to 8 steps by 0.5 from 0.5, so x 0 gives indices 0, 0 at weight
    // 2048, x 1 gives 0, 1 at weight 0, and x 2 gives 0, 1 at weight 2048.
    const int weight = static_cast<int>((position - floor) * kScale);
    return {std::clamp(index, 0, sourceLength - 1), std::clamp(index + 1, 0, sourceLength - 1), weight};
}

void TwRowEnlarger::row(int y, std::uint8_t* out) const {
    // Rows sample position y × step + 0.5, computed directly rather than stepped.
    const Tap r = tap(y * m_rowStep + kEdge - 0.5, m_sourceHeight);
    const std::uint8_t* top = &m_pixels[static_cast<std::size_t>(r.first) * m_sourceWidth * 4];
    const std::uint8_t* bottom = &m_pixels[static_cast<std::size_t>(r.second) * m_sourceWidth * 4];
    const int below = r.weight, above = kScale - r.weight;
    for (const Tap& c : m_columns) {
        const int c4 = (below * c.weight) >> kShift, c2 = (above * c.weight) >> kShift;
        // c1..c4 sum to exactly 4096, so a flat colour comes out unchanged and the added 2048
        // rounds to nearest.
        const int c3 = below - c4, c1 = above - c2;
        const std::uint8_t* p1 = top + c.first * 4;
        const std::uint8_t* p2 = top + c.second * 4;
        const std::uint8_t* p3 = bottom + c.first * 4;
        const std::uint8_t* p4 = bottom + c.second * 4;
        for (int b = 0; b < 4; ++b)
            out[b] = static_cast<std::uint8_t>((c1 * p1[b] + c2 * p2[b] + c3 * p3[b] + c4 * p4[b] + kScale / 2) >> kShift);
        out += 4;
    }
}
