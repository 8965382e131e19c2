// Decoding photos into images, by path or by bytes. Only the allowed
// decoders are used: libvips' photo loaders, our BMP reader and LibRaw for
// camera raw files (chosen by the file's extension, since most raw files
// look like TIFF files holding a small preview). Files over the pixel limit
// are refused from their header. The result is upright (orientation
// applied), 8-bit sRGB with three bands; transparency is flattened over
// white. Failure gives none, and says why when asked.
//
// libvips decodes lazily: a file cut off after its header decodes, and the
// failure shows when the pixels are read (encoding or scaling it fails).
#pragma once

#include "TwPlatformImage.h"

#include <filesystem>
#include <string>
#include <string_view>

enum class TwDecodeFailure {
    None,
    Unreadable,       // the file cannot be opened or read
    TooLarge,         // over kTwMaxSourcePixels
    Damaged,          // of a type we read, but damaged, cut off or not what its name says
    UnsupportedType,  // a kind of file this system has no decoder for
};

struct TwDecodeProblem {
    TwDecodeFailure failure = TwDecodeFailure::None;
    std::string detail;  // the decoder's own words, for the log
};

TwPlatformImage TwDecodeImageFile(const std::filesystem::path& path, TwDecodeProblem* problem = nullptr);
TwPlatformImage TwDecodeImageBytes(std::string_view bytes, TwDecodeProblem* problem = nullptr);

// The colour step of decoding on its own: embedded profile or CMYK to sRGB,
// grey and 16-bit to 8-bit sRGB, alpha flattened over white. Throws VError.
vips::VImage TwNormaliseToSrgb(vips::VImage image);

// Whether the loader header promises no more than kTwMaxSourcePixels.
bool TwWithinPixelLimit(const vips::VImage& header);
bool TwWithinPixelLimit(std::uint64_t width, std::uint64_t height);

// Decoded pixels (top row first, interleaved 8-bit bands, 1 to 4 bands) as
// an image that owns a copy of them. Throws VError.
vips::VImage TwImageFromPixels(const unsigned char* pixels, int width, int height, int bands);
