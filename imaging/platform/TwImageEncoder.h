// Render a lazy image and encode it as BMP, GIF, JPEG, PNG, TIFF or ICO.
// Output carries no metadata (no EXIF, GPS or profile). JPEG quality is
// round(100 × compression factor); the factor is clamped to 0..1. Files are
// written atomically: a failed render or write leaves no partial file and the
// old file intact. Published photos are written through TwPublishedMetadata.h.
#pragma once

#include "TwAtomicFile.h"
#include "TwPlatformImage.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

enum class TwImageFileType { BMP, GIF, JPEG, PNG, TIFF, ICO };

inline constexpr double kTwDefaultJpegFactor = 0.9;

// Colour detail in a JPEG. Auto is libvips' rule: halved (4:2:0) below
// quality 90, full (4:4:4) from 90 up.
enum class TwJpegChroma { Auto, Halved, Full };

struct TwJpegOptions {
    double factor = kTwDefaultJpegFactor;
    // Progressive scans with optimised Huffman tables: a smaller file with
    // the same pixels.
    bool progressive = false;
    TwJpegChroma chroma = TwJpegChroma::Auto;
};

// "jpg"/"jpeg", "png", "gif", "bmp", "tif"/"tiff", "ico" (any case); nullopt otherwise.
std::optional<TwImageFileType> TwImageFileTypeFromExtension(std::string_view extension);

// JPEG quality for a compression factor.
int TwJpegQuality(double factor);

// Encoded bytes, or nullopt with the reason in error.
std::optional<std::string> TwEncodeImage(const TwPlatformImage& image, TwImageFileType type,
                                         double jpegFactor = kTwDefaultJpegFactor, std::string* error = nullptr);
std::optional<std::string> TwEncodeImage(const TwPlatformImage& image, TwImageFileType type, const TwJpegOptions& jpeg,
                                         std::string* error = nullptr);

TwWriteResult TwWriteImageFile(const TwPlatformImage& image, const std::filesystem::path& target,
                               TwImageFileType type, double jpegFactor = kTwDefaultJpegFactor);
