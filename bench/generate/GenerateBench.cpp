// Generating a 20-photo site from 12-megapixel JPEGs: the first run with no
// effect against vipsthumbnail making the same two sizes from the same
// photos, the first run with the heaviest preset, and an unchanged run again.
// Prints the times, "ratio generate/vipsthumbnail: X" (effect-free first
// run / peer) and "ratio regenerate/generate: X" (unchanged run / first run).
#include "BenchSite.h"
#include "TwEffectDictionary.h"
#include "TwImage.h"
#include "TwImageEncoder.h"
#include "TwSiteGenerator.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::seconds;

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

double generate(TwSite& site, const std::vector<TwSitePhotoRef>& records) {
    return seconds([&] {
        TwSiteGenerator exporter(site, records);
        const TwSiteGenerationResult result = exporter.generate();
        if (!result.done()) std::fprintf(stderr, "generation failed: %s\n", result.reason.c_str());
        site.settings().saveInfo = exporter.savedFiles();
    });
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx(argc, argv);
    const fs::path work = bench::prepareRun("generate");
    const std::vector<TwSitePhotoRef> records = bench::makePhotos(work);

    TwSite plain("Bench Plain");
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
    TwSite heavy("Bench Heavy");
    heavy.settings().imageEffect = wxString::FromUTF8(preset);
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
