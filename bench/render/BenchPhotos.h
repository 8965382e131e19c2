// Photo-like test images for the benchmark: smooth colour fields with fine
// detail and sensor-like noise, so they compress like real photos.
#pragma once

#include <filesystem>
#include <vector>

std::vector<std::filesystem::path> makeBenchPhotos(const std::filesystem::path& folder, int count, int width,
                                                   int height);
