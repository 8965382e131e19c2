/*
 * Maps a file extension to its photo type through one fixed table, which also lists every
 * extension for file choosers and scans. The lookup strips one leading dot and lower-cases the
 * rest, so "JPG", ".jpg" and "jpg" all find the same entry, while the table's own extensions are
 * already lower case and dotless.
 */
#include "TwPhotoFileTypes.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// Each entry gives the extension, the decoder that reads it and whether the file is kept
// unchanged; the order here is the order TwPhotoFileExtensions returns.
constexpr std::array kTypes = {
    TwPhotoFileType{"jpg", TwPhotoDecoder::Vips, true},   TwPhotoFileType{"jpeg", TwPhotoDecoder::Vips, true},
    TwPhotoFileType{"png", TwPhotoDecoder::Vips, true},   TwPhotoFileType{"gif", TwPhotoDecoder::Vips, true},
    TwPhotoFileType{"tif", TwPhotoDecoder::Vips, false},  TwPhotoFileType{"tiff", TwPhotoDecoder::Vips, false},
    TwPhotoFileType{"heic", TwPhotoDecoder::Vips, false}, TwPhotoFileType{"heif", TwPhotoDecoder::Vips, false},
    TwPhotoFileType{"avif", TwPhotoDecoder::Vips, false}, TwPhotoFileType{"webp", TwPhotoDecoder::Vips, false},
    TwPhotoFileType{"jxl", TwPhotoDecoder::Vips, false},  TwPhotoFileType{"bmp", TwPhotoDecoder::Bmp, false},
    TwPhotoFileType{"dng", TwPhotoDecoder::Raw, false},   TwPhotoFileType{"cr2", TwPhotoDecoder::Raw, false},
    TwPhotoFileType{"cr3", TwPhotoDecoder::Raw, false},   TwPhotoFileType{"nef", TwPhotoDecoder::Raw, false},
    TwPhotoFileType{"arw", TwPhotoDecoder::Raw, false},   TwPhotoFileType{"srf", TwPhotoDecoder::Raw, false},
    TwPhotoFileType{"orf", TwPhotoDecoder::Raw, false},   TwPhotoFileType{"raf", TwPhotoDecoder::Raw, false},
    TwPhotoFileType{"rw2", TwPhotoDecoder::Raw, false},   TwPhotoFileType{"raw", TwPhotoDecoder::Raw, false},
    TwPhotoFileType{"pef", TwPhotoDecoder::Raw, false},   TwPhotoFileType{"srw", TwPhotoDecoder::Raw, false},
};

}  // namespace

std::optional<TwPhotoFileType> TwPhotoFileTypeOfExtension(std::string_view extension) {
    // Only one dot is removed, so an empty or ".." input finds nothing rather than matching.
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    std::string lower(extension);
    // The cast to unsigned char keeps std::tolower defined for bytes above 127; such bytes never
    // match any table entry.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Exact comparison after lower-casing, so "jpe" or "jpeg2" match nothing and return none.
    const auto it = std::find_if(kTypes.begin(), kTypes.end(),
                                 [&lower](const TwPhotoFileType& type) { return type.extension == lower; });
    if (it == kTypes.end()) return std::nullopt;
    return *it;
}

std::optional<TwPhotoFileType> TwPhotoFileTypeOf(const std::filesystem::path& file) {
    // path::extension includes the dot ("photo.NEF" gives ".NEF"), which the lookup strips; a file
    // without an extension gives an empty string and so none.
    return TwPhotoFileTypeOfExtension(file.extension().string());
}

std::vector<std::string> TwPhotoFileExtensions() {
    std::vector<std::string> extensions;
    // The string_views point into the constexpr table, so they are turned into owned strings here.
    for (const TwPhotoFileType& type : kTypes) extensions.emplace_back(type.extension);
    return extensions;
}
