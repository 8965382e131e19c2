// What the site benchmarks share: a work folder with the data folder,
// resources, themes and effect presets set up as the application does,
// photo-like 12-megapixel JPEGs, and a stopwatch.
#pragma once

#include "TwSite.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

constexpr int kSitePhotos = 20;

// Seconds that `work` takes.
double seconds(const std::function<void()>& work);

// A fresh work folder named after the benchmark and the process, with the
// data folder inside it, the source tree's resources, the themes and the
// effect presets loaded.
std::filesystem::path prepareRun(const std::string& name);

// `count` photos of 4000 × 3000 pixels in `work`/photos, as a site's photo
// records.
std::vector<TwSitePhotoRef> makePhotos(const std::filesystem::path& work, int count = kSitePhotos);

}  // namespace bench
