// Photo metadata in tests, through Debian's tools: exiv2 writes the fields
// of a fixture, exiftool reads back what a written file carries.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Applies exiv2 modify commands ("set Exif.Image.Artist Jane Doe") to a
// file; false when exiv2 fails.
bool writePhotoTags(const std::filesystem::path& file, const std::vector<std::string>& commands);

// Embeds <stem>-thumb.jpg, which the caller wrote beside the file, as the
// file's EXIF thumbnail; false when exiv2 fails.
bool insertPhotoThumbnail(const std::filesystem::path& file);

// Every tag exiftool finds in the file, one "[Group] Name : value" a line,
// unknown tags included.
std::string readPhotoTags(const std::filesystem::path& file);

}  // namespace testing_support
