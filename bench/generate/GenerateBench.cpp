// Generating a 20-photo site from 12-megapixel JPEGs: the first run with no
// effect against vipsthumbnail making the same two sizes from the same
// photos, the first run with the heaviest preset, and an unchanged run again.
// Prints the times, "ratio generate/vipsthumbnail: X" (effect-free first
// run / peer) and "ratio regenerate/generate: X" (unchanged run / first run).
#include "TwDataFolder.h"
#include "TwEffectDictionary.h"
#include "TwGalleryExporter.h"
#include "TwGalleryThemeDictionary.h"
#include "TwImage.h"
#include "TwImageEncoder.h"
#include "TwResources.h"
#include "TwVipsRuntime.h"

#include <wx/init.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 20;
constexpr int kWidth = 4000, kHeight = 3000;  // 12 megapixels

void writePhoto(const fs::path& path, int index) {
    const vips::VImage xy = vips::VImage::xyz(kWidth, kHeight).cast(VIPS_FORMAT_FLOAT);
    const double phase = index * 0.7;
    const vips::VImage r = ((xy[0] * (6.28 / kWidth)) + phase).sin() * 60 + 130;
    const vips::VImage g = ((xy[1] * (6.28 / kHeight)) + phase).cos() * 50 + 110;
    const vips::VImage b = ((xy[0] + xy[1]) * (3.14 / (kWidth + kHeight))).sin() * 40 + 90;
    const vips::VImage grain = vips::VImage::gaussnoise(kWidth, kHeight, vips::VImage::option()->set("sigma", 6.0));
    (vips::VImage::bandjoin({r, g, b}) + grain).cast(VIPS_FORMAT_UCHAR).jpegsave(path.c_str());
}

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The preset whose render takes longest on one photo.
std::string heaviestPreset(const fs::path& photo) {
    std::string heaviest;
    double longest = -1;
    for (const std::string& name : TwEffectDictionary::getArrayOfEffectNames()) {
        auto image = TwImage::initWithFile(photo.string());
        const double t = seconds([&] {
            TwEncodeImage(image->getResultImageWithoutCachingWithEffectWithSize(name, {1024, 768}), TwImageFileType::JPEG);
        });
        if (t > longest) {
            longest = t;
            heaviest = name;
        }
    }
    return heaviest;
}

double generate(TwGallery& site, const std::vector<TwGalleryPhotoRef>& records) {
    return seconds([&] {
        TwGalleryExporter exporter(site, records);
        const TwGalleryExportResult result = exporter.exportGallery();
        if (!result.done()) std::fprintf(stderr, "generation failed: %s\n", result.reason.c_str());
        site.gallerySettings().saveInfo = exporter.savedFiles();
    });
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx(argc, argv);
    TwEnsureVips();
    const fs::path work = fs::temp_directory_path() / ("folioset-bench-generate-" + std::to_string(::getpid()));
    TwDataFolder::setLocation(work / "data");
    TwResources::setFolder(FOLIOSET_BENCH_RESOURCES);
    TwGalleryThemeDictionary::initializeDictionary();
    TwGalleryThemeDictionary::loadThemesFromDirectory(TwResources::path("themes"));
    TwEffectDictionary::loadFromMainBundle("defaulteffects.xml");

    fs::create_directories(work / "photos");
    std::vector<TwGalleryPhotoRef> records;
    for (int i = 0; i < kPhotos; ++i) {
        const fs::path photo = work / "photos" / ("photo" + std::to_string(i) + ".jpg");
        writePhoto(photo, i);
        records.push_back({wxString(photo.filename().string()), photo, {}});
    }

    TwGallery plain("Bench Plain");
    const double first = generate(plain, records);
    const double again = generate(plain, records);

    // The peer: vipsthumbnail makes the same two sizes (1024 × 768 box, 150 × 150 crop).
    std::string list;
    for (const auto& record : records) list += " '" + record.fullSizePath.string() + "'";
    fs::create_directories(work / "peer-full");
    fs::create_directories(work / "peer-thumbs");
    const double peer = seconds([&] {
        const std::string full = "vipsthumbnail --size 1024x768 -o '" + (work / "peer-full").string() +
                                 "/%s.jpg[Q=90,strip]'" + list;
        const std::string thumbs = "vipsthumbnail --size 150x150 --smartcrop centre -o '" +
                                   (work / "peer-thumbs").string() + "/%s.jpg[Q=90,strip]'" + list;
        if (std::system(full.c_str()) != 0 || std::system(thumbs.c_str()) != 0) std::fprintf(stderr, "vipsthumbnail failed\n");
    });

    const std::string preset = heaviestPreset(records.front().fullSizePath);
    TwGallery heavy("Bench Heavy");
    heavy.gallerySettings().imageEffect = wxString::FromUTF8(preset);
    const double heavyFirst = generate(heavy, records);
    const double heavyAgain = generate(heavy, records);

    std::printf("generate, no effect: %.3f s\n", first);
    std::printf("regenerate unchanged, no effect: %.3f s\n", again);
    std::printf("vipsthumbnail, both sizes: %.3f s\n", peer);
    std::printf("generate, effect \"%s\": %.3f s\n", preset.c_str(), heavyFirst);
    std::printf("regenerate unchanged, effect \"%s\": %.3f s\n", preset.c_str(), heavyAgain);
    std::printf("ratio generate/vipsthumbnail: %.3f\n", first / peer);
    std::printf("ratio regenerate/generate: %.3f\n", again / first);
    std::printf("ratio regenerate/generate (effect): %.3f\n", heavyAgain / heavyFirst);
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
