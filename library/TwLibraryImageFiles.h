// The image work of an import: reading a photo with a reason for every
// refusal, the library's 300-pixel thumbnails, and the files written into
// the library folders (without a sync each: the batch syncs once before
// library.xml names them).
#pragma once

#include "TwImageDecoder.h"
#include "TwPlatformImage.h"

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

// The thumbnail of a decoded photo with every pixel computed, so a photo cut
// off after its header fails here (Damaged) rather than giving grey rows.
TwPlatformImage TwMakeLibraryThumbnail(const TwPlatformImage& photo, TwDecodeProblem& problem);

// The photo read from source as a JPEG (default quality), with the credit
// and profile its published files keep (TwPublishedMetadata.h); reads every
// pixel, so a damaged photo fails here. False with the reason.
bool TwEncodeLibraryJpeg(const TwPlatformImage& photo, const std::filesystem::path& source, std::string& bytes,
                         TwDecodeProblem& problem);

// Writes a thumbnail to destination (replacing what is there), encoded as
// the destination's extension names (png, gif, bmp, jpg/jpeg; JPEG for
// anything else). False with the reason in error.
bool TwWriteLibraryThumbnail(const TwPlatformImage& thumbnail, const std::filesystem::path& destination,
                             std::string& error);

// Writes bytes as a new file at destination; fails when something is there.
bool TwWriteNewLibraryFile(const std::filesystem::path& destination, const std::string& bytes, std::string& error);
