// Packed 8-bit RGB pixels in memory, for the kernels libvips has no
// operation for. Filled from a lazy image (which computes it) and turned
// back into an image.
#pragma once

#include <vips/vips8>

#include <cstdint>
#include <vector>

class TwPixelBuffer {
public:
    TwPixelBuffer(int width, int height);
    static TwPixelBuffer fromImage(const vips::VImage& image);  // throws VError
    vips::VImage toImage() const;
    // An image over these pixels without a copy: valid only while the
    // buffer lives and keeps its pixels.
    vips::VImage viewImage() const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::uint8_t* pixel(int x, int y) { return &m_data[(static_cast<std::size_t>(y) * m_width + x) * 3]; }
    const std::uint8_t* pixel(int x, int y) const { return &m_data[(static_cast<std::size_t>(y) * m_width + x) * 3]; }
    std::uint8_t* data() { return m_data.data(); }
    std::size_t size() const { return m_data.size(); }
    // Rec. 709 luma of one pixel, 0..255.
    double luma(int x, int y) const;

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_data;
};
