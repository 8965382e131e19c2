/*
 * Shared setup for the site benchmarks. prepareRun points the data folder at a per-process temp
 * folder and loads resources, themes and effect presets; makePhotos writes synthetic JPEGs through
 * vips; seconds times a callable with the steady clock.
 */
#include "BenchSite.h"

#include "TwDataFolder.h"
#include "TwEffectDictionary.h"
#include "TwResources.h"
#include "TwThemeDictionary.h"
#include "TwVipsRuntime.h"

#include <vips/vips8>

#include <unistd.h>

#include <chrono>

namespace fs = std::filesystem;

namespace bench {

namespace {

constexpr int kWidth = 4000, kHeight = 3000;  // 12 megapixels

// Smooth colour fields with sensor-like grain: they compress like photos.
void writePhoto(const fs::path& path, int index) {
    // xyz gives each pixel its x and y as bands, cast to float for the trigonometry.
    const vips::VImage xy = vips::VImage::xyz(kWidth, kHeight).cast(VIPS_FORMAT_FLOAT);
    // The phase shifts with the index, so each photo's colours differ.
    const double phase = index * 0.7;
    const vips::VImage r = ((xy[0] * (6.28 / kWidth)) + phase).sin() * 60 + 130;
    const vips::VImage g = ((xy[1] * (6.28 / kHeight)) + phase).cos() * 50 + 110;
    const vips::VImage b = ((xy[0] + xy[1]) * (3.14 / (kWidth + kHeight))).sin() * 40 + 90;
    // Gaussian noise with sigma 6 adds the grain on all three bands.
    const vips::VImage grain = vips::VImage::gaussnoise(kWidth, kHeight, vips::VImage::option()->set("sigma", 6.0));
    (vips::VImage::bandjoin({r, g, b}) + grain).cast(VIPS_FORMAT_UCHAR).jpegsave(path.c_str());
}

}  // namespace

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

fs::path prepareRun(const std::string& name) {
    // vips is set up first, since makePhotos depends on it.
    TwEnsureVips();
    // The process id keeps concurrent runs of the same benchmark apart.
    const fs::path work = fs::temp_directory_path() / ("folioset-bench-" + name + "-" + std::to_string(::getpid()));
    TwDataFolder::setLocation(work / "data");
    TwResources::setFolder(FOLIOSET_BENCH_RESOURCES);
    TwThemeDictionary::initializeDictionary();
    TwThemeDictionary::loadThemesFromDirectory(TwResources::path("themes"));
    TwEffectDictionary::loadFromMainBundle("defaulteffects.xml");
    return work;
}

std::vector<TwSitePhotoRef> makePhotos(const fs::path& work, int count) {
    fs::create_directories(work / "photos");
    std::vector<TwSitePhotoRef> records;
    for (int i = 0; i < count; ++i) {
        const fs::path photo = work / "photos" / ("photo" + std::to_string(i) + ".jpg");
        writePhoto(photo, i);
        // The record's name is the file name alone; the path is kept in full.
        records.push_back({wxString(photo.filename().string()), photo, {}});
    }
    return records;
}

}  // namespace bench
