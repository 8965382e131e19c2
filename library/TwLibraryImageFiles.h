// The image work of an import: the library's 300-pixel thumbnails, made
// with one reduced decode of the source, and the JPEG conversion of photos
// a browser cannot show.
#pragma once

#include <filesystem>
#include <string>

inline constexpr int kTwLibraryThumbnailSize = 300;

struct TwThumbnailSize {
    int width = 0;
    int height = 0;
};

// At most 300 pixels on the longer side, proportions kept (rounded down),
// never below 1 pixel on either side. Photos within 300×300 keep their size.
TwThumbnailSize TwLibraryThumbnailSize(int width, int height);

// Writes the thumbnail of source to destination atomically, encoded as the
// destination's extension names (png, gif, bmp, jpg/jpeg; JPEG for anything
// else). False with the reason in error.
bool TwWriteLibraryThumbnail(const std::filesystem::path& source, const std::filesystem::path& destination,
                             std::string& error);

// Whether source opens as an image (header only); false with the reason.
bool TwCanDecodeImage(const std::filesystem::path& source, std::string& error);

// Decodes source (upright: EXIF orientation applied) and writes it as a JPEG (default quality) to destination.
bool TwConvertToJpeg(const std::filesystem::path& source, const std::filesystem::path& destination,
                     std::string& error);
