#include "TwWxImage.h"

#include "TwImageScaler.h"
#include "TwPixelBuffer.h"

#include <cstdlib>
#include <cstring>

// Renders a displayable's recipe, stretched to the requested size, into packed RGB and hands a
// malloc'd copy to wxImage. An empty image, a libvips error or a failed allocation each yield a
// default wxImage.
wxImage TwMakeWxImage(const TwDisplayableImage& image) {
    if (image.isEmpty()) return {};
    return TwMakeWxImage(image.recipe, image.width, image.height);
}

wxImage TwMakeWxImage(const TwPlatformImage& image, int width, int height) {
    const TwPlatformImage scaled = TwScaleImage(image, width, height, TwScaleMode::Stretch);
    if (scaled.isNone()) return {};
    try {
        const TwPixelBuffer pixels = TwPixelBuffer::fromImage(scaled.vipsImage());
        const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
        // wxImage takes ownership of malloc'd data.
        auto* data = static_cast<unsigned char*>(std::malloc(bytes));
        if (!data) return {};
        // Copies width × height × 3 bytes from the start of the buffer, whose rows are packed
        // without padding.
        std::memcpy(data, pixels.pixel(0, 0), bytes);
        return wxImage(width, height, data);
    } catch (const vips::VError&) {
        return {};
    }
}
