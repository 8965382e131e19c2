/*
 * Decodes a plain JPEG into a small RGB thumbnail. TwDecodeJpegThumbnail checks the file's first
 * bytes. decodeScaled reads the header, refuses anything that is not plain, picks a libjpeg scale
 * denominator and reads the scaled rows. boxShrink then averages those rows down to fit size ×
 * size. A libjpeg error jumps back through the setjmp in decodeScaled, so a damaged file ends as
 * nullopt and the process keeps running.
 */
#include "TwJpegThumbnail.h"

#include "TwVipsRuntime.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info) {
    // libjpeg's default error_exit ends the process, so this jumps back to decodeScaled's setjmp
    // instead. The cast is valid because base is ErrorManager's first member and info->err points
    // at it.
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void onMessage(j_common_ptr, int) {}  // warnings of damaged files stay quiet

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The orientation tag of an APP1 "Exif" marker: 1 (upright) when there is
// none; 0 when the marker cannot be read.
int exifOrientation(const jpeg_saved_marker_ptr markers) {
    for (jpeg_saved_marker_ptr m = markers; m; m = m->next) {
        // The 14-byte minimum covers the 6-byte "Exif" prefix plus the 8-byte TIFF header: a
        // byte-order mark (II or MM), a 16-bit value, and the 32-bit offset of the first IFD.
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 14 || std::memcmp(m->data, "Exif\0\0", 6) != 0) continue;
        const JOCTET* tiff = m->data + 6;
        const std::size_t length = m->data_length - 6;
        const bool little = tiff[0] == 'I' && tiff[1] == 'I';
        if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 0;
        const auto u16 = [&](std::size_t at) -> unsigned {
            return little ? tiff[at] | (tiff[at + 1] << 8) : (tiff[at] << 8) | tiff[at + 1];
        };
        const auto u32 = [&](std::size_t at) -> std::size_t {
            return little ? std::size_t(u16(at)) | (std::size_t(u16(at + 2)) << 16)
                          : (std::size_t(u16(at)) << 16) | std::size_t(u16(at + 2));
        };
        const std::size_t ifd = u32(4);
        // Each read is checked against the marker's length first. An IFD or entry that runs past
        // the end gives 0, which the caller treats as not upright, so the file goes to the full
        // decode.
        if (ifd + 2 > length) return 0;
        const unsigned entries = u16(ifd);
        for (unsigned i = 0; i < entries; ++i) {
            const std::size_t entry = ifd + 2 + std::size_t(i) * 12;
            if (entry + 12 > length) return 0;
            // Tag 0x0112 is EXIF Orientation. A 12-byte IFD entry holds tag (2 bytes), type (2),
            // count (4) and value (4), so the short value starts at offset 8.
            if (u16(entry) == 0x0112) return static_cast<int>(u16(entry + 8));
        }
    }
    // This is also reached when Exif markers exist but none carries an orientation tag; that
    // counts as upright.
    return 1;
}

bool hasColourProfile(const jpeg_saved_marker_ptr markers) {
    for (jpeg_saved_marker_ptr m = markers; m; m = m->next)
        if (m->marker == JPEG_APP0 + 2 && m->data_length >= 12 && std::memcmp(m->data, "ICC_PROFILE\0", 12) == 0)
            return true;
    return false;
}

// Averages the source pixels each output pixel covers (the source is at
// most twice the output's size after DCT scaling, so the boxes are small).
void boxShrink(const std::vector<unsigned char>& in, int inW, int inH, TwThumbPixels& out) {
    out.rgb.assign(static_cast<std::size_t>(out.width) * out.height * 3, 0);
    for (int y = 0; y < out.height; ++y) {
        // Each output pixel averages source rows y0 up to y1 and columns x0 up to x1, with at
        // least one of each. For example, 200 source rows into 64 give output row 0 the source
        // rows 0–2 (200/64 is 3) and row 1 the rows 3–5.
        const int y0 = y * inH / out.height;
        const int y1 = std::max(y0 + 1, (y + 1) * inH / out.height);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = x * inW / out.width;
            const int x1 = std::max(x0 + 1, (x + 1) * inW / out.width);
            unsigned sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const unsigned char* row = in.data() + (static_cast<std::size_t>(sy) * inW + x0) * 3;
                for (int sx = x0; sx < x1; ++sx, row += 3) {
                    sum[0] += row[0];
                    sum[1] += row[1];
                    sum[2] += row[2];
                }
            }
            const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            unsigned char* px = out.rgb.data() + (static_cast<std::size_t>(y) * out.width + x) * 3;
            // Adding count / 2 before dividing rounds the average to the nearest value instead of
            // down.
            for (int c = 0; c < 3; ++c) px[c] = static_cast<unsigned char>((sum[c] + count / 2) / count);
        }
    }
}

// The libjpeg part: no C++ object with a destructor may be created between
// setjmp and a longjmp back to it, so the buffers come from the caller.
bool decodeScaled(std::FILE* file, int size, std::vector<unsigned char>& pixels, int& width, int& height) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    // A non-zero return means onError jumped back from any libjpeg call below, including
    // jpeg_read_header and jpeg_read_scanlines. The decoder is destroyed and the caller falls
    // back.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    // Keeping APP1 and APP2 markers, up to 0xffff bytes each, lets the header check read the EXIF
    // orientation and look for an ICC profile.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xffff);
    jpeg_read_header(&info, TRUE);
    // The product is 64-bit so that a large width times height cannot overflow before it is
    // compared with kTwMaxSourcePixels.
    const std::uint64_t area = std::uint64_t(info.image_width) * info.image_height;
    const bool plain = info.image_width > 0 && info.image_height > 0 && area <= kTwMaxSourcePixels &&
                       (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB ||
                        info.jpeg_color_space == JCS_GRAYSCALE) &&
                       exifOrientation(info.marker_list) == 1 && !hasColourProfile(info.marker_list);
    if (!plain) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // The largest shrink that keeps the longer side at least size.
    const unsigned longer = std::max(info.image_width, info.image_height);
    unsigned denom = 1;
    while (denom < 8 && longer / (denom * 2) >= static_cast<unsigned>(size)) denom *= 2;
    info.scale_num = 1;
    info.scale_denom = denom;
    // Grayscale and YCbCr sources come out as three bytes per pixel, which the row stride here and
    // boxShrink both assume.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    pixels.resize(static_cast<std::size_t>(width) * height * 3);
    // Rows are read one at a time directly into pixels, at the row that output_scanline currently
    // points to.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + static_cast<std::size_t>(info.output_scanline) * width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

std::optional<TwThumbPixels> TwDecodeJpegThumbnail(const std::filesystem::path& path, int size) {
    // size must be at least 1, because it is both the box to fit and the lower bound in the
    // scaling loop.
    if (size < 1) return std::nullopt;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    unsigned char magic[3] = {};
    // A JPEG starts with the start-of-image marker followed by another marker's first byte.
    // Anything else is turned away before libjpeg sees it, and rewind puts the stream back at the
    // start for jpeg_stdio_src.
    if (std::fread(magic, 1, 3, file.get()) != 3 || magic[0] != 0xff || magic[1] != 0xd8 || magic[2] != 0xff)
        return std::nullopt;
    std::rewind(file.get());
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    if (!decodeScaled(file.get(), size, pixels, width, height)) return std::nullopt;
    TwThumbPixels out;
    // Fitted into size × size, never enlarged.
    const double scale = std::min(1.0, std::min(double(size) / width, double(size) / height));
    out.width = std::max(1, static_cast<int>(width * scale + 0.5));
    out.height = std::max(1, static_cast<int>(height * scale + 0.5));
    if (out.width == width && out.height == height) {
        out.rgb = std::move(pixels);
    } else {
        boxShrink(pixels, width, height, out);
    }
    return out;
}
