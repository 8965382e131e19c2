// A lazy image recipe: pixels are computed only when the image is encoded,
// drawn or read into memory. Default-constructed it is "none".
//
// Images decoded straight from a file remember that file, so that a later
// reduction can shrink while decoding instead of decoding full size first.
#pragma once

#include <vips/vips8>

#include <filesystem>
#include <optional>

class TwPlatformImage {
public:
    TwPlatformImage() = default;
    explicit TwPlatformImage(vips::VImage image, std::filesystem::path originFile = {});

    bool isNone() const { return !m_image.has_value(); }
    explicit operator bool() const { return m_image.has_value(); }

    // Extent in pixels; 0 for none.
    int width() const;
    int height() const;

    // Only valid when not none.
    const vips::VImage& vipsImage() const { return *m_image; }

    // The file whose upright sRGB decode this image is exactly; empty once any
    // operation has changed the pixels.
    const std::filesystem::path& originFile() const { return m_originFile; }

private:
    std::optional<vips::VImage> m_image;
    std::filesystem::path m_originFile;
};
