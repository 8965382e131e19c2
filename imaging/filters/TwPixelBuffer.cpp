/*
 * Moves pixels between libvips images and a packed 8-bit RGB vector. fromImage renders through
 * TwToRgb8 and copies the bytes in, toImage copies them back into a new image, and viewImage wraps
 * them without a copy.
 */
#include "TwPixelBuffer.h"

#include "TwFilterMath.h"

#include <cstring>
#include <memory>

TwPixelBuffer::TwPixelBuffer(int width, int height)
    : m_width(width), m_height(height), m_data(static_cast<std::size_t>(width) * height * 3) {}

TwPixelBuffer TwPixelBuffer::fromImage(const vips::VImage& image) {
    TwPixelBuffer buffer(image.width(), image.height());
    size_t size = 0;
    void* pixels = TwToRgb8(image).write_to_memory(&size);
    const std::unique_ptr<void, decltype(&g_free)> owner(pixels, &g_free);
    // TwToRgb8 keeps the band count, so an input with any band count other than 3 throws here.
    if (size != buffer.m_data.size()) throw vips::VError("unexpected pixel layout");
    std::memcpy(buffer.m_data.data(), pixels, size);
    return buffer;
}

vips::VImage TwPixelBuffer::toImage() const {
    VipsImage* image = vips_image_new_from_memory_copy(m_data.data(), m_data.size(), m_width, m_height, 3,
                                                       VIPS_FORMAT_UCHAR);
    if (!image) throw vips::VError();
    return TwToRgb8(vips::VImage(image));
}

vips::VImage TwPixelBuffer::viewImage() const {
    VipsImage* image = vips_image_new_from_memory(m_data.data(), m_data.size(), m_width, m_height, 3,
                                                  VIPS_FORMAT_UCHAR);
    if (!image) throw vips::VError();
    return TwToRgb8(vips::VImage(image));
}

double TwPixelBuffer::luma(int x, int y) const {
    const std::uint8_t* p = pixel(x, y);
    // The weights sum to 1, so the result stays within 0..255.
    return kTwLumaR * p[0] + kTwLumaG * p[1] + kTwLumaB * p[2];
}
