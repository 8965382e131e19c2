// The quick way to a grid thumbnail for plain JPEG files (the library's own
// thumbnails, most camera photos): libjpeg on the calling thread, shrunk
// while decoding (DCT scaling) and then box-averaged to size. No thread
// pool per image as libvips would start, so a grid page of small files
// decodes in a fraction of the time. Files that need more than that (not
// JPEG, CMYK, an embedded colour profile, an EXIF orientation other than
// upright, over the pixel limit, damaged) give none: the caller decodes
// them the full way.
#pragma once

#include "TwThumbnailLoader.h"

#include <filesystem>
#include <optional>

std::optional<TwThumbPixels> TwDecodeJpegThumbnail(const std::filesystem::path& path, int size);
