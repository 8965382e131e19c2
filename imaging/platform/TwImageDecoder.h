// Decoding photos into lazy images, by path or by bytes. Only the allowed
// photo loaders are used; files over the pixel limit are refused from their
// header. The result is upright (EXIF orientation applied), 8-bit sRGB with
// three bands; transparency is flattened over white. Failure gives none.
#pragma once

#include "TwPlatformImage.h"

#include <filesystem>
#include <string_view>

TwPlatformImage TwDecodeImageFile(const std::filesystem::path& path);
TwPlatformImage TwDecodeImageBytes(std::string_view bytes);

// The colour step of decoding on its own: embedded profile or CMYK to sRGB,
// grey and 16-bit to 8-bit sRGB, alpha flattened over white. Throws VError.
vips::VImage TwNormaliseToSrgb(vips::VImage image);

// Whether the loader header promises no more than kTwMaxSourcePixels.
bool TwWithinPixelLimit(const vips::VImage& header);
