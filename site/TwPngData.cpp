/*
 * Turns pictures into PNG bytes. Image data that decodes is kept byte for byte when it is already
 * PNG and re-encoded otherwise. Icon data is read as a Windows icon directory and the entry with
 * the most pixels is picked. A PNG entry is handled like any image; a bitmap entry is converted to
 * RGBA with the mask's transparency and encoded through libvips. Each failure gives none rather
 * than an error.
 */
#include "TwPngData.h"

#include "TwAtomicFile.h"
#include "TwDataFolder.h"
#include "TwImageDecoder.h"
#include "TwImageEncoder.h"
#include "TwVipsRuntime.h"

#include <wx/log.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
// Upper bound for each side of a bitmap entry, which also bounds the RGBA buffer at 1024 x 1024 x
// 4 bytes.
constexpr std::size_t kMaxIconSide = 1024;


// Reads width bytes at at, least significant first, and the caller keeps them in range; bytes 34
// 12 with width 2 give 0x1234.
std::uint32_t readLE(std::string_view bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

struct IconEntry {
    std::size_t area = 0;
    unsigned bitCount = 0;
    std::string_view data;
};

// The entry with the most pixels (then the most colours); empty data when
// the directory is damaged.
IconEntry largestEntry(std::string_view bytes) {
    IconEntry best;
    // The header must have reserved 0 and type 1 (icon); short data or another type gives an entry
    // with empty data.
    if (bytes.size() < 6 || readLE(bytes, 0, 2) != 0 || readLE(bytes, 2, 2) != 1) return best;
    const std::size_t count = readLE(bytes, 4, 2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + 16 * i;
        // Entries are 16 bytes each after the 6-byte header; a directory that claims more entries
        // than the data holds stops at the last complete one.
        if (at + 16 > bytes.size()) break;
        // A stored side of 0 means 256 pixels.
        const std::size_t width = readLE(bytes, at, 1) ? readLE(bytes, at, 1) : 256;
        const std::size_t height = readLE(bytes, at + 1, 1) ? readLE(bytes, at + 1, 1) : 256;
        const unsigned bitCount = readLE(bytes, at + 6, 2);
        const std::size_t size = readLE(bytes, at + 8, 4);
        const std::size_t offset = readLE(bytes, at + 12, 4);
        // Entries that are empty or whose data would run past the end are skipped; size is
        // compared against the remaining bytes, so offset plus size cannot overflow.
        if (offset > bytes.size() || size > bytes.size() - offset || size == 0) continue;
        const std::size_t area = width * height;
        // Ties in area go to the higher bit count, and the first of fully equal entries is kept.
        if (area > best.area || (area == best.area && bitCount > best.bitCount))
            best = IconEntry{area, bitCount, bytes.substr(offset, size)};
    }
    return best;
}

TwPngData encodeRgba(const std::vector<std::uint8_t>& rgba, int width, int height) {
    if (!TwEnsureVips()) return std::nullopt;
    try {
        // The pixels are copied into the image as four unsigned-char bands per pixel, so rgba is
        // not needed after this call.
        VipsImage* raw = vips_image_new_from_memory_copy(rgba.data(), rgba.size(), width, height, 4, VIPS_FORMAT_UCHAR);
        // A null image is turned into the same exception as other libvips failures, handled below.
        if (!raw) throw vips::VError();
        const vips::VImage image =
            vips::VImage(raw).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        void* data = nullptr;
        size_t size = 0;
        // Metadata is stripped; libvips allocates the buffer, and owner releases it with g_free
        // after it is copied into the returned string.
        image.write_to_buffer(".png", &data, &size, vips::VImage::option()->set("strip", true));
        const std::unique_ptr<void, decltype(&g_free)> owner(data, &g_free);
        return std::string(static_cast<const char*>(data), size);
    } catch (const vips::VError& error) {
        wxLogWarning("Cannot encode an icon as PNG: %s", error.what());
        return std::nullopt;
    }
}

// A bitmap entry: BITMAPINFOHEADER, bottom-up BGR(A) rows, then the 1-bit
// transparency mask.
TwPngData decodeBitmapEntry(std::string_view dib) {
    if (dib.size() < 40) return std::nullopt;
    const std::size_t headerSize = readLE(dib, 0, 4);
    const auto width = static_cast<std::int32_t>(readLE(dib, 4, 4));
    // In an icon entry the header height covers both the colour rows and the mask, so it is twice
    // the picture's height.
    const auto doubledHeight = static_cast<std::int32_t>(readLE(dib, 8, 4));
    const unsigned bitCount = readLE(dib, 14, 2);
    const std::uint32_t compression = readLE(dib, 16, 4);
    // Only uncompressed headers of at least 40 bytes that fit inside the entry are read.
    if (headerSize < 40 || headerSize > dib.size() || compression != 0) return std::nullopt;
    if (bitCount != 24 && bitCount != 32) return std::nullopt;
    // Each side must be 1 to kMaxIconSide after halving the height; a stored height of 1 halves to
    // 0 and is rejected.
    if (width <= 0 || doubledHeight <= 0 || static_cast<std::size_t>(width) > kMaxIconSide ||
        static_cast<std::size_t>(doubledHeight / 2) > kMaxIconSide || doubledHeight / 2 == 0)
        return std::nullopt;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(doubledHeight / 2);
    const std::size_t bytesPerPixel = bitCount / 8;
    // Rows are padded to 4 bytes: a 10-pixel 24-bit row takes 30 bytes and is stored as 32.
    const std::size_t stride = (w * bytesPerPixel + 3) & ~std::size_t(3);
    // The mask has one bit per pixel with rows padded to 4 bytes: 10 pixels need 4 bytes, 33 need
    // 8.
    const std::size_t maskStride = ((w + 31) / 32) * 4;
    const std::size_t pixelsAt = headerSize;
    // pixelsAt is at most dib.size(), so the subtraction cannot wrap; all colour rows must be
    // present.
    if (dib.size() - pixelsAt < stride * h) return std::nullopt;
    // A missing or short mask is accepted, and then only the colour data sets alpha.
    const bool hasMask = dib.size() - pixelsAt >= stride * h + maskStride * h;

    std::vector<std::uint8_t> rgba(w * h * 4);
    bool anyAlpha = false;
    for (std::size_t y = 0; y < h; ++y) {
        // Rows are stored bottom-up, so output row y reads stored row h - 1 - y.
        const std::size_t row = pixelsAt + (h - 1 - y) * stride;
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t p = row + x * bytesPerPixel;
            std::uint8_t* out = &rgba[(y * w + x) * 4];
            // Stored order is blue, green, red, then alpha for 32-bit entries; output order is
            // red, green, blue, alpha, and 24-bit pixels are opaque.
            out[0] = static_cast<std::uint8_t>(dib[p + 2]);
            out[1] = static_cast<std::uint8_t>(dib[p + 1]);
            out[2] = static_cast<std::uint8_t>(dib[p]);
            out[3] = bytesPerPixel == 4 ? static_cast<std::uint8_t>(dib[p + 3]) : 255;
            // Records whether any 32-bit pixel has nonzero alpha, which decides below whether the
            // mask is applied.
            anyAlpha = anyAlpha || (bytesPerPixel == 4 && out[3] != 0);
        }
    }
    // Without an alpha channel (or with one left empty) the mask decides.
    if (hasMask && (bytesPerPixel == 3 || !anyAlpha)) {
        const std::size_t maskAt = pixelsAt + stride * h;
        for (std::size_t y = 0; y < h; ++y) {
            const std::size_t row = maskAt + (h - 1 - y) * maskStride;
            for (std::size_t x = 0; x < w; ++x) {
                // Bits are read most significant first; a set bit makes the pixel transparent and
                // a clear one opaque.
                const bool transparent = (static_cast<unsigned char>(dib[row + x / 8]) >> (7 - x % 8)) & 1;
                rgba[(y * w + x) * 4 + 3] = transparent ? 0 : 255;
            }
        }
    }
    return encodeRgba(rgba, static_cast<int>(w), static_cast<int>(h));
}

}  // namespace

TwPngData TwPngFromImageData(std::string_view bytes) {
    const TwPlatformImage image = TwDecodeImageBytes(bytes);
    // PNG bytes are returned unchanged only after they decode to a picture of positive size like
    // any other format.
    if (image.isNone() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    if (TwIsPng(bytes)) return std::string(bytes);
    return TwEncodeImage(image, TwImageFileType::PNG);
}

TwPngData TwPngFromIconData(std::string_view bytes) {
    const IconEntry entry = largestEntry(bytes);
    if (entry.data.empty()) return std::nullopt;
    // An embedded PNG goes through the same decode check as any image, while bitmap entries are
    // decoded here.
    if (TwIsPng(entry.data)) return TwPngFromImageData(entry.data);
    return decodeBitmapEntry(entry.data);
}

TwPngData TwPngFromIconFile(const std::filesystem::path& path) {
    std::string bytes;
    // A file that cannot be read gives none without a warning; only contents that cannot be
    // converted are logged.
    if (!TwReadFile(path, bytes)) return std::nullopt;
    TwPngData png = TwPngFromIconData(bytes);
    if (!png) wxLogWarning("Cannot read the icon %s", TwPathToString(path));
    return png;
}

bool TwIsPng(std::string_view bytes) { return bytes.substr(0, kPngSignature.size()) == kPngSignature; }

std::optional<std::pair<int, int>> TwPngDimensions(std::string_view bytes) {
    // The signature, then the IHDR chunk: length, type, width, height.
    if (bytes.size() < 24 || !TwIsPng(bytes)) return std::nullopt;
    // Reads four bytes most significant first, the byte order PNG uses for its integers.
    auto read32 = [bytes](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return std::make_pair(static_cast<int>(read32(16)), static_cast<int>(read32(20)));
}
