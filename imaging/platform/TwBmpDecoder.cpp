/*
 * Decodes an in-memory BMP file into a libvips image. readHeader fills a Header from either the
 * 12-byte core header or an info header of 40 bytes or more, including any bit masks. TwDecodeBmp
 * then checks compression, bit depth, size and data length before reading any pixel. Palette
 * images look up a colour table, run-length data is first expanded into palette indexes, and 16-,
 * 24- and 32-bit pixels are unpacked per channel, all into RGBA rows, top row first. Alpha is kept
 * only when a mask exists and some pixel sets it, and every failure fills problem and returns
 * nullopt.
 */
#include "TwBmpDecoder.h"

#include "TwVipsRuntime.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5, kAlphaBitFields = 6 };

class Bytes {
public:
    explicit Bytes(std::string_view bytes) : m_bytes(bytes) {}
    // Compares count with the bytes left after at, so at + count is never computed and cannot
    // overflow.
    bool has(std::uint64_t at, std::uint64_t count) const { return at <= m_bytes.size() && count <= m_bytes.size() - at; }
    std::uint8_t u8(std::uint64_t at) const { return static_cast<std::uint8_t>(m_bytes[at]); }
    // Little-endian, as BMP stores all its fields.
    std::uint16_t u16(std::uint64_t at) const { return static_cast<std::uint16_t>(u8(at) | u8(at + 1) << 8); }
    std::uint32_t u32(std::uint64_t at) const {
        return static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
    }
    std::int32_t i32(std::uint64_t at) const { return static_cast<std::int32_t>(u32(at)); }
    std::uint64_t size() const { return m_bytes.size(); }

private:
    std::string_view m_bytes;
};

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// One colour channel under a bit mask, scaled to 8 bits.
class Channel {
public:
    explicit Channel(std::uint32_t mask) : m_mask(mask) {
        if (mask == 0) return;
        // Example: mask 0x7C00 gives shift 10 and 5 bits.
        m_shift = std::countr_zero(mask);
        m_bits = std::min(32, std::popcount(mask >> m_shift));
    }
    bool present() const { return m_mask != 0; }
    std::uint8_t value(std::uint32_t pixel, std::uint8_t absent) const {
        if (m_mask == 0) return absent;
        const std::uint64_t v = (pixel & m_mask) >> m_shift;
        // Wide channels keep their top 8 bits, so a 10-bit 1023 becomes 255.
        if (m_bits >= 8) return static_cast<std::uint8_t>(v >> (m_bits - 8));
        // Narrow channels scale to full range: a 5-bit 31 gives 255 and 16 gives 131.
        return static_cast<std::uint8_t>(v * 255 / ((1u << m_bits) - 1));
    }

private:
    std::uint32_t m_mask = 0;
    int m_shift = 0;
    int m_bits = 0;
};

struct Header {
    std::uint32_t dataOffset = 0;
    std::uint32_t infoSize = 0;
    std::int64_t width = 0;
    // Stored as 64 bits so that negating any 32-bit height cannot overflow.
    std::int64_t height = 0;  // negative: rows top first
    std::uint16_t bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t colorsUsed = 0;
    std::uint32_t masks[4] = {};  // red, green, blue, alpha
    std::uint64_t paletteOffset = 0;
    // Bytes per colour-table entry: 4, or 3 under the core header.
    int paletteEntry = 4;
};

bool fail(TwDecodeProblem& problem, TwDecodeFailure failure, std::string detail) {
    problem = {failure, "BMP: " + std::move(detail)};
    return false;
}

bool readHeader(const Bytes& in, Header& header, TwDecodeProblem& problem) {
    if (!in.has(0, 18)) return fail(problem, TwDecodeFailure::Damaged, "the file ends inside its header");
    header.dataOffset = in.u32(10);
    header.infoSize = in.u32(14);
    if (header.infoSize == 12) {  // the old core header: 16-bit sizes, 3-byte palette entries
        if (!in.has(14, 12)) return fail(problem, TwDecodeFailure::Damaged, "the file ends inside its header");
        // Core sizes are unsigned, so a core image is always stored bottom row first.
        header.width = in.u16(18);
        header.height = in.u16(20);
        header.bits = in.u16(24);
        header.paletteEntry = 3;
        header.paletteOffset = 26;
        return true;
    }
    // Sizes under 40 other than 12, and headers running past the end of the file, are refused.
    if (header.infoSize < 40 || !in.has(14, header.infoSize))
        return fail(problem, TwDecodeFailure::Damaged, "no usable info header");
    header.width = in.i32(18);
    header.height = in.i32(22);
    header.bits = in.u16(28);
    header.compression = in.u32(30);
    header.colorsUsed = in.u32(46);
    // 14 is the size of the file header; the palette follows the info header.
    header.paletteOffset = 14 + static_cast<std::uint64_t>(header.infoSize);
    const bool maskedCompression = header.compression == kBitFields || header.compression == kAlphaBitFields;
    if (maskedCompression) {
        // Version 1 headers keep their masks right after the header.
        const std::uint64_t at = header.infoSize >= 52 ? 54 : header.paletteOffset;
        // Alpha-bitfield files and headers of 56 bytes or more carry an alpha mask as the fourth.
        const int count = header.compression == kAlphaBitFields || header.infoSize >= 56 ? 4 : 3;
        if (!in.has(at, 4u * count)) return fail(problem, TwDecodeFailure::Damaged, "the file ends inside its bit masks");
        for (int i = 0; i < count; ++i) header.masks[i] = in.u32(at + 4u * i);
        // Masks stored after the header push the palette back by 12 or 16 bytes.
        if (header.infoSize < 52) header.paletteOffset += 4u * count;
    }
    return true;
}

// The colour table; entries beyond it read as black.
std::vector<Rgba> readPalette(const Bytes& in, const Header& header) {
    // A colorsUsed of 0 means the full 2^bits table; either count is capped at 256.
    std::uint64_t count = header.colorsUsed ? header.colorsUsed : (1u << header.bits);
    count = std::min<std::uint64_t>(count, 256);
    std::vector<Rgba> palette;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = header.paletteOffset + i * header.paletteEntry;
        // Stops at the end of the file or where an entry would run into the pixel data.
        if (!in.has(at, 3) || at + 3 > header.dataOffset) break;
        // Entries are stored blue, green, red.
        palette.push_back({in.u8(at + 2), in.u8(at + 1), in.u8(at), 255});
    }
    // Padding to 256 keeps every index a byte can hold inside the vector.
    palette.resize(256);
    return palette;
}

// Run-length coded rows (bottom row first) into palette indexes; pixels the
// runs skip keep index 0. False when the data ends before its end marker.
bool decodeRunLengths(const Bytes& in, const Header& header, std::uint32_t width, std::uint32_t height,
                      std::vector<std::uint8_t>& indexes) {
    const bool four = header.compression == kRle4;
    std::uint64_t at = header.dataOffset;
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    auto put = [&](std::uint8_t index) {
        // Pixels that fall outside the image, from long runs or deltas, are dropped but still
        // advance x.
        if (x < width && y < height) indexes[y * width + x] = index;
        ++x;
    };
    while (y < height) {
        if (!in.has(at, 2)) return false;
        const std::uint8_t count = in.u8(at);
        const std::uint8_t value = in.u8(at + 1);
        at += 2;
        if (count > 0) {
            // In 4-bit runs the two nibbles of value alternate, high first: count 5 with value
            // 0x12 gives 1 2 1 2 1.
            for (int i = 0; i < count; ++i) put(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // move right and up
            if (!in.has(at, 2)) return false;
            x += in.u8(at);
            y += in.u8(at + 1);
            at += 2;
        } else {  // a literal run, padded to a 16-bit boundary
            // Example: a 4-bit literal of 5 pixels takes 3 bytes, plus 1 byte of padding.
            const std::uint64_t bytes = four ? (value + 1u) / 2 : value;
            if (!in.has(at, bytes)) return false;
            for (int i = 0; i < value; ++i) {
                const std::uint8_t byte = in.u8(at + (four ? i / 2 : i));
                put(four ? (i % 2 ? byte & 0x0F : byte >> 4) : byte);
            }
            at += bytes + (bytes % 2);
        }
    }
    // Reaching the last row without an end-of-bitmap marker still counts as success.
    return true;
}

}  // namespace

std::optional<vips::VImage> TwDecodeBmp(std::string_view bytes, TwDecodeProblem& problem) {
    const Bytes in(bytes);
    Header header;
    if (!readHeader(in, header, problem)) return std::nullopt;
    // Embedded JPEG or PNG is reported as unsupported rather than damaged.
    if (header.compression == kJpeg || header.compression == kPng) {
        fail(problem, TwDecodeFailure::UnsupportedType, "holds a JPEG or PNG image");
        return std::nullopt;
    }
    const bool runLengths = header.compression == kRle8 || header.compression == kRle4;
    const bool masked = header.compression == kBitFields || header.compression == kAlphaBitFields;
    // Run lengths need their own bit depth and masks need 16 or 32 bits; any other combination, or
    // a code above 6, counts as damage.
    if (header.compression > kAlphaBitFields || (header.compression == kRle8 && header.bits != 8) ||
        (header.compression == kRle4 && header.bits != 4) || (masked && header.bits != 16 && header.bits != 32)) {
        fail(problem, TwDecodeFailure::Damaged, "unknown compression " + std::to_string(header.compression));
        return std::nullopt;
    }
    // Depths such as 2 or 64 are unsupported rather than damaged.
    if (header.bits != 1 && header.bits != 4 && header.bits != 8 && header.bits != 16 && header.bits != 24 &&
        header.bits != 32) {
        fail(problem, TwDecodeFailure::UnsupportedType, std::to_string(header.bits) + " bits per pixel");
        return std::nullopt;
    }
    const bool topDown = header.height < 0;
    // A negative width becomes 0 and is refused below.
    const std::uint64_t width = header.width > 0 ? static_cast<std::uint64_t>(header.width) : 0;
    const std::uint64_t height = static_cast<std::uint64_t>(topDown ? -header.height : header.height);
    // Run-length data may not be stored top row first.
    if (width == 0 || height == 0 || (topDown && runLengths)) {
        fail(problem, TwDecodeFailure::Damaged, "no usable size");
        return std::nullopt;
    }
    if (!TwWithinPixelLimit(width, height)) {
        fail(problem, TwDecodeFailure::TooLarge, std::to_string(width) + " × " + std::to_string(height) + " pixels");
        return std::nullopt;
    }
    // Rows are padded to whole 32-bit words: 24 bits × width 5 is 15 bytes, stored as 16.
    const std::uint64_t rowBytes = (header.bits * width + 31) / 32 * 4;
    // Run-length data has no fixed length, so only its first code pair is checked here and
    // decodeRunLengths checks the rest.
    if (!in.has(header.dataOffset, runLengths ? 2 : rowBytes * height)) {
        fail(problem, TwDecodeFailure::Damaged, "the file is cut off before the end of its pixels");
        return std::nullopt;
    }

    // Only depths of 8 bits or fewer use a colour table.
    const std::vector<Rgba> palette = header.bits <= 8 ? readPalette(in, header) : std::vector<Rgba>();
    std::vector<std::uint8_t> indexes;
    if (runLengths) {
        indexes.assign(width * height, 0);
        if (!decodeRunLengths(in, header, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                              indexes)) {
            fail(problem, TwDecodeFailure::Damaged, "the file is cut off before the end of its pixels");
            return std::nullopt;
        }
    }
    // Without bit-field masks, 16-bit pixels use 5-5-5 red, green and blue, and 32-bit pixels use
    // 8-bit channels with no alpha.
    const bool defaultMasks = !masked;
    const Channel red(defaultMasks ? (header.bits == 16 ? 0x7C00u : 0x00FF0000u) : header.masks[0]);
    const Channel green(defaultMasks ? (header.bits == 16 ? 0x03E0u : 0x0000FF00u) : header.masks[1]);
    const Channel blue(defaultMasks ? (header.bits == 16 ? 0x001Fu : 0x000000FFu) : header.masks[2]);
    const Channel alpha(masked ? header.masks[3] : 0u);

    std::vector<std::uint8_t> pixels(width * height * 4);
    bool anyAlpha = false;
    for (std::uint64_t row = 0; row < height; ++row) {
        const std::uint64_t storedRow = topDown ? row : height - 1 - row;  // rows in the file, bottom first
        const std::uint64_t rowStart = header.dataOffset + storedRow * rowBytes;
        std::uint8_t* out = pixels.data() + row * width * 4;
        for (std::uint64_t x = 0; x < width; ++x, out += 4) {
            Rgba colour;
            if (runLengths) {
                // Run-length indexes are kept in file row order, hence storedRow.
                colour = palette[indexes[storedRow * width + x]];
            } else if (header.bits <= 8) {
                const std::uint64_t bit = x * header.bits;
                const std::uint8_t byte = in.u8(rowStart + bit / 8);
                // Pixels sit most significant bits first: at 4 bits, x 2 takes the high nibble of
                // byte 1 (shift 4) and x 3 the low one (shift 0).
                const int shift = 8 - header.bits - static_cast<int>(bit % 8);
                colour = palette[(byte >> shift) & ((1u << header.bits) - 1)];
            } else if (header.bits == 24) {
                const std::uint64_t at = rowStart + x * 3;
                // 24-bit pixels are stored blue, green, red and are always opaque.
                colour = {in.u8(at + 2), in.u8(at + 1), in.u8(at), 255};
            } else {
                const std::uint32_t value = header.bits == 16 ? in.u16(rowStart + x * 2) : in.u32(rowStart + x * 4);
                // Missing colour channels read 0 and a missing alpha reads 255.
                colour = {red.value(value, 0), green.value(value, 0), blue.value(value, 0), alpha.value(value, 255)};
            }
            out[0] = colour.r;
            out[1] = colour.g;
            out[2] = colour.b;
            out[3] = colour.a;
            anyAlpha = anyAlpha || colour.a != 0;
        }
    }
    // An alpha mask over data that never sets it means an opaque picture.
    const bool keepAlpha = alpha.present() && anyAlpha;
    // Squeezes RGBA to RGB in place; the write index never passes the read index, so no unread
    // byte is overwritten.
    if (!keepAlpha) {
        std::size_t to = 0;
        for (std::size_t from = 0; from < pixels.size(); from += 4) {
            pixels[to++] = pixels[from];
            pixels[to++] = pixels[from + 1];
            pixels[to++] = pixels[from + 2];
        }
        pixels.resize(to);
    }
    try {
        // Errors from building the image are reported as damage.
        return TwImageFromPixels(pixels.data(), static_cast<int>(width), static_cast<int>(height), keepAlpha ? 4 : 3);
    } catch (const vips::VError& error) {
        fail(problem, TwDecodeFailure::Damaged, error.what());
        return std::nullopt;
    }
}
