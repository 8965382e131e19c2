// Windows bitmaps (BMP), read by our own decoder: libvips reads them only
// through ImageMagick, which stays blocked. Takes the core and info headers
// up to version 5; 1, 4 and 8 bits with a palette (also RLE4 and RLE8),
// 16, 24 and 32 bits (also with bit masks, alpha from an alpha mask).
// BMP files holding a JPEG or PNG are a type we do not read.
#pragma once

#include "TwImageDecoder.h"

#include <vips/vips8>

#include <optional>
#include <string_view>

// The bitmap upright, 3 bands (4 with alpha); none with the reason in problem.
// Refuses files over the pixel limit before allocating any pixel.
std::optional<vips::VImage> TwDecodeBmp(std::string_view bytes, TwDecodeProblem& problem);
