// Re-exporting an unchanged 20-photo site: the image writer's second run
// (same settings, same preset, files present) against its first run on the
// same photos. Prints "ratio reexport_vs_first_export: X" (second / first).
#include "TwEffectDictionary.h"
#include "TwImage.h"
#include "TwImageExporter.h"
#include "TwImageExportSettingsSerializer.h"
#include "TwVipsRuntime.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A photo-like picture: smooth colour fields and grain.
void writePhoto(const fs::path& path, int index) {
    // Every photo has the same size and differs only by its phase of index × 0.7 radians, so photo
    // 3 is shifted by 2.1.
    const int w = 2400, h = 1600;
    const vips::VImage xy = vips::VImage::xyz(w, h).cast(VIPS_FORMAT_FLOAT);
    const double phase = index * 0.7;
    // Red makes one sine period across the width, ranging from 70 to 190 before the grain is
    // added.
    const vips::VImage r = ((xy[0] * (6.28 / w)) + phase).sin() * 60 + 130;
    const vips::VImage g = ((xy[1] * (6.28 / h)) + phase).cos() * 50 + 110;
    // Blue makes half a period along the diagonal and ranges from 50 to 130.
    const vips::VImage b = ((xy[0] + xy[1]) * (3.14 / (w + h))).sin() * 40 + 90;
    // Gaussian grain with sigma 6 keeps the pictures from being perfectly smooth.
    const vips::VImage grain = vips::VImage::gaussnoise(w, h, vips::VImage::option()->set("sigma", 6.0));
    (vips::VImage::bandjoin({r, g, b}) + grain).cast(VIPS_FORMAT_UCHAR).jpegsave(path.c_str());
}

// Wall time of `work` on the steady clock, in seconds.
double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    TwEnsureVips();
    // The process id in the folder name keeps runs that happen at the same time apart.
    const fs::path work = fs::temp_directory_path() / ("folioset-bench-export-" + std::to_string(::getpid()));
    fs::create_directories(work / "photos");
    // `images` owns the photos and `list` holds raw pointers for the exporters, which stay valid
    // while `images` lives.
    std::vector<std::unique_ptr<TwImage>> images;
    std::vector<TwImage*> list;
    for (int i = 0; i < 20; ++i) {
        const fs::path photo = work / "photos" / ("photo" + std::to_string(i) + ".jpg");
        writePhoto(photo, i);
        images.push_back(TwImage::initWithFile(photo.string()));
        list.push_back(images.back().get());
    }
    // The effect presets are loaded before any export names one.
    TwEffectDictionary::loadFromMainBundle("defaulteffects.xml");
    TwImageExportSettings settings;
    settings.outputDir = (work / "fullsize").string();
    settings.outputFileType = 4;
    settings.jpgCompressionFactor = 0.9f;
    settings.effectName = "Punchy";

    TwImageExporter first(list, settings);
    const double firstTime = seconds([&] { first.exportImages(); });

    TwImageExporter second(list, settings);
    // The second exporter is told the first run's settings, effect and recorded paths as its
    // previous export. With nothing changed, it is expected to write no files.
    second.previousExportSettings = TwImageExportSettingsSerializer::newDictionaryFromTwExportSettings(settings);
    second.previousEffect = settings.effectName;
    second.previouslyExportedFiles = first.getRecordedPaths();
    const double secondTime = seconds([&] { second.exportImages(); });

    std::printf("first export: %.3f s, %d files written\n", firstTime, first.writtenFiles());
    std::printf("re-export: %.4f s, %d files written\n", secondTime, second.writtenFiles());
    // Second time over first time: 0.05 s against 5 s prints 0.0100.
    std::printf("ratio reexport_vs_first_export: %.4f\n", secondTime / firstTime);
    std::error_code ec;
    // The error_code overload makes a failed cleanup silent instead of throwing.
    fs::remove_all(work, ec);
    // The run passes only if the first export wrote all 20 files and the re-export wrote none.
    return second.writtenFiles() == 0 && first.writtenFiles() == 20 ? 0 : 1;
}
