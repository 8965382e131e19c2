/*
 * Writes two file formats byte by byte into a std::string: a 24-bit bottom-up BMP from packed
 * top-down RGB pixels, and an ICO that wraps one ready-made PNG. Every multi-byte header field
 * goes through putLE, with its width in bytes given at each call.
 */
#include "TwBmpIcoWriter.h"

namespace {

// Appends the low `bytes` bytes of value, least significant first; e.g. value 54 with bytes 4
// appends 36 00 00 00 in hex.
void putLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

std::string TwEncodeBmp(const std::uint8_t* rgb, int width, int height) {
    // Rounds each row up to a multiple of four bytes: width 5 gives 15 bytes, and (15 + 3) & ~3
    // gives 16, so one zero byte of padding follows.
    const std::uint32_t rowSize = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = rowSize * static_cast<std::uint32_t>(height);
    constexpr std::uint32_t headerBytes = 14 + 40;
    std::string out;
    out.reserve(headerBytes + pixelBytes);
    out += "BM";
    putLE(out, headerBytes + pixelBytes, 4);
    putLE(out, 0, 4);
    putLE(out, headerBytes, 4);
    putLE(out, 40, 4);  // BITMAPINFOHEADER
    putLE(out, static_cast<std::uint32_t>(width), 4);
    putLE(out, static_cast<std::uint32_t>(height), 4);
    putLE(out, 1, 2);   // planes
    putLE(out, 24, 2);  // bits per pixel
    putLE(out, 0, 4);   // BI_RGB
    putLE(out, pixelBytes, 4);
    putLE(out, 2835, 4);  // 72 dpi
    putLE(out, 2835, 4);
    putLE(out, 0, 4);
    putLE(out, 0, 4);
    const std::string padding(rowSize - static_cast<std::uint32_t>(width) * 3, '\0');
    // Rows go out last row first, since a positive height marks a bottom-up bitmap, and each
    // pixel's channels are written in B, G, R order.
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = rgb + static_cast<std::size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            out.push_back(static_cast<char>(row[x * 3 + 2]));
            out.push_back(static_cast<char>(row[x * 3 + 1]));
            out.push_back(static_cast<char>(row[x * 3]));
        }
        out += padding;
    }
    return out;
}

std::optional<std::string> TwEncodeIcoFromPng(std::string_view png, int width, int height) {
    // An ICO directory entry holds each side in one byte, with 0 standing for 256, so larger sides
    // cannot be written and give none.
    if (width < 1 || height < 1 || width > 256 || height > 256) return std::nullopt;
    std::string out;
    putLE(out, 0, 2);  // reserved
    putLE(out, 1, 2);  // icon
    putLE(out, 1, 2);  // one image
    out.push_back(static_cast<char>(width == 256 ? 0 : width));
    out.push_back(static_cast<char>(height == 256 ? 0 : height));
    out.push_back(0);  // no palette
    out.push_back(0);
    putLE(out, 1, 2);   // colour planes
    putLE(out, 32, 2);  // bits per pixel
    putLE(out, static_cast<std::uint32_t>(png.size()), 4);
    // The PNG data starts after the 6-byte file header and the single 16-byte directory entry.
    putLE(out, 6 + 16, 4);
    out.append(png);
    return out;
}
