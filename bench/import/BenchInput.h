// The benchmark's input: photo-like JPEGs with smooth colour, fine texture
// and sensor-like noise, so they compress (and decode) like real photos.
// Made once per work folder and reused by later runs.
#pragma once

#include <filesystem>
#include <vector>

std::vector<std::filesystem::path> makeInputPhotos(const std::filesystem::path& folder, const char* prefix,
                                                   int count, int width, int height);
