// The benchmark's input: a Pictures folder of small photo files and a
// large photo-library catalogue whose entries look like the real ones.
#pragma once

#include <cstddef>
#include <filesystem>

// count files: a quarter at the top, the rest in sub-folders of 1,000.
void writePicturesFolder(const std::filesystem::path& folder, std::size_t count);

// An AlbumData.xml of about targetBytes; returns the number of photos.
std::size_t writeCatalogue(const std::filesystem::path& file, std::size_t targetBytes);
