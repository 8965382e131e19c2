/*
 * Turns an image into file bytes. TwEncodeImage first normalises it to 8-bit three-band sRGB, then
 * encode picks a libvips saver or one of the hand-written BMP and ICO writers by file type. A
 * failure comes back as a string, either libvips' exception text or encode's own reason.
 * TwWriteImageFile puts the atomic file write on top of TwEncodeImage.
 */
#include "TwImageEncoder.h"

#include "TwBmpIcoWriter.h"
#include "TwImageDecoder.h"
#include "TwVipsRuntime.h"

#include <algorithm>
#include <cmath>
#include <memory>

using vips::VImage;

namespace {

// Metadata is stripped for every libvips saver here. libvips allocates the buffer with GLib, so
// owner frees it with g_free after the copy into the string, even if that copy throws.
std::string saveToBuffer(const VImage& image, const char* suffix, vips::VOption* options) {
    void* data = nullptr;
    size_t size = 0;
    image.write_to_buffer(suffix, &data, &size, options->set("strip", true));
    const std::unique_ptr<void, decltype(&g_free)> owner(data, &g_free);
    return std::string(static_cast<const char*>(data), size);
}

std::string encodeBmp(const VImage& image) {
    size_t size = 0;
    // Renders the whole image as packed bytes; after TwNormaliseToSrgb these are three 8-bit bands
    // a pixel, the layout that TwEncodeBmp reads.
    void* pixels = image.write_to_memory(&size);
    const std::unique_ptr<void, decltype(&g_free)> owner(pixels, &g_free);
    return TwEncodeBmp(static_cast<const std::uint8_t*>(pixels), image.width(), image.height());
}

// Auto, and any value outside the enumerators, falls through to libvips' automatic mode.
VipsForeignSubsample subsampleMode(TwJpegChroma chroma) {
    switch (chroma) {
    case TwJpegChroma::Halved: return VIPS_FOREIGN_SUBSAMPLE_ON;
    case TwJpegChroma::Full: return VIPS_FOREIGN_SUBSAMPLE_OFF;
    case TwJpegChroma::Auto: break;
    }
    return VIPS_FOREIGN_SUBSAMPLE_AUTO;
}

std::string encode(const VImage& image, TwImageFileType type, const TwJpegOptions& jpeg, std::string& error) {
    switch (type) {
    case TwImageFileType::JPEG:
        return saveToBuffer(image, ".jpg",
                            VImage::option()
                                ->set("Q", TwJpegQuality(jpeg.factor))
                                ->set("interlace", jpeg.progressive)
                                ->set("optimize_coding", jpeg.progressive)
                                ->set("subsample_mode", subsampleMode(jpeg.chroma)));
    case TwImageFileType::PNG:
        return saveToBuffer(image, ".png", VImage::option()->set("compression", 6));
    case TwImageFileType::TIFF:
        return saveToBuffer(image, ".tif", VImage::option()->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE));
    case TwImageFileType::GIF:
        return saveToBuffer(image, ".gif", VImage::option());
    case TwImageFileType::BMP:
        return encodeBmp(image);
    case TwImageFileType::ICO: {
        // The icon holds a PNG of the image; a side over 256 makes the writer return none, and the
        // reason set here makes TwEncodeImage return none too.
        const std::string png = saveToBuffer(image, ".png", VImage::option());
        if (auto ico = TwEncodeIcoFromPng(png, image.width(), image.height())) return *ico;
        error = "an icon is at most 256 pixels on a side";
        return {};
    }
    }
    // Reached only for a value outside the enumerators, giving empty bytes and no reason.
    return {};
}

}  // namespace

std::optional<TwImageFileType> TwImageFileTypeFromExtension(std::string_view extension) {
    std::string ext(extension);
    // The leading dot is optional and case is ignored, so ".JPEG" and "jpeg" both give JPEG.
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "jpg" || ext == "jpeg") return TwImageFileType::JPEG;
    if (ext == "png") return TwImageFileType::PNG;
    if (ext == "gif") return TwImageFileType::GIF;
    if (ext == "bmp") return TwImageFileType::BMP;
    if (ext == "tif" || ext == "tiff") return TwImageFileType::TIFF;
    if (ext == "ico") return TwImageFileType::ICO;
    return std::nullopt;
}

int TwJpegQuality(double factor) {
    // NaN falls back to the default factor because std::clamp would pass it through. For example,
    // 0.856 gives round(85.6) = 86, 0 gives 0 and then clamps to 1, and 1.5 clamps to 1.0 and
    // gives 100.
    if (std::isnan(factor)) factor = kTwDefaultJpegFactor;
    return std::clamp(static_cast<int>(std::lround(100.0 * std::clamp(factor, 0.0, 1.0))), 1, 100);
}

std::optional<std::string> TwEncodeImage(const TwPlatformImage& image, TwImageFileType type, double jpegFactor,
                                         std::string* error) {
    // A bare factor takes the default progressive and chroma settings.
    return TwEncodeImage(image, type, TwJpegOptions{jpegFactor}, error);
}

std::optional<std::string> TwEncodeImage(const TwPlatformImage& image, TwImageFileType type, const TwJpegOptions& jpeg,
                                         std::string* error) {
    std::string why;
    std::optional<std::string> result;
    if (image.isNone() || !TwEnsureVips()) {
        why = "no image to encode";
    } else {
        try {
            std::string bytes = encode(TwNormaliseToSrgb(image.vipsImage()), type, jpeg, why);
            // encode reports its own failures through why without throwing, so the bytes are kept
            // only when why is still empty.
            if (why.empty()) result = std::move(bytes);
        } catch (const vips::VError& e) {
            why = e.what();
        }
    }
    // error is written on success too, as an empty string.
    if (error) *error = why;
    return result;
}

TwWriteResult TwWriteImageFile(const TwPlatformImage& image, const std::filesystem::path& target, TwImageFileType type,
                               double jpegFactor) {
    std::string error;
    const auto bytes = TwEncodeImage(image, type, jpegFactor, &error);
    // A failed render never touches the target; the write itself is left to TwWriteFileAtomically.
    if (!bytes) return TwWriteResult{false, "cannot render " + target.filename().string() + ": " + error};
    return TwWriteFileAtomically(target, *bytes);
}
