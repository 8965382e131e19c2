// Render a lazy image and encode it as BMP, GIF, JPEG, PNG, TIFF or ICO.
// Output carries no metadata (no EXIF, GPS or profile). JPEG quality is
// round(100 × compression factor); the factor is clamped to 0..1. Files are
// written atomically: a failed render or write leaves no partial file and the
// old file intact.
#pragma once

#include "TwAtomicFile.h"
#include "TwPlatformImage.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

enum class TwImageFileType { BMP, GIF, JPEG, PNG, TIFF, ICO };

inline constexpr double kTwDefaultJpegFactor = 0.9;

// "jpg"/"jpeg", "png", "gif", "bmp", "tif"/"tiff", "ico" (any case); nullopt otherwise.
std::optional<TwImageFileType> TwImageFileTypeFromExtension(std::string_view extension);

// JPEG quality for a compression factor.
int TwJpegQuality(double factor);

// Encoded bytes, or nullopt with the reason in error.
std::optional<std::string> TwEncodeImage(const TwPlatformImage& image, TwImageFileType type,
                                         double jpegFactor = kTwDefaultJpegFactor, std::string* error = nullptr);

TwWriteResult TwWriteImageFile(const TwPlatformImage& image, const std::filesystem::path& target,
                               TwImageFileType type, double jpegFactor = kTwDefaultJpegFactor);
