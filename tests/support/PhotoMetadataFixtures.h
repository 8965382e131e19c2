// Small photos carrying metadata, written with exiv2 as a camera or a photo
// manager would have left them.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace metadata_fixtures {

// exiv2 key and value as exiv2 reads it from text: "Exif.Image.Make" →
// "FUJIFILM", "Exif.Photo.FNumber" → "2/1", "Xmp.dc.title" → "lang=x-default A
// title", "Exif.Image.XPTitle" → byte values ("72 0 105 0"). Text values are
// written as the bytes given, so legacy encodings stay as they are.
using Fields = std::vector<std::pair<std::string, std::string>>;

// A grey width×height JPEG at path holding the fields (none: no metadata
// at all, not even an empty EXIF block).
void writeJpegWithMetadata(const std::filesystem::path& path, const Fields& fields, int width = 24, int height = 16);

// "Hi" → "72 0 105 0": the UTF-16LE bytes Windows writes into its XP tags.
std::string xpTagBytes(const std::u16string& text);

}  // namespace metadata_fixtures
