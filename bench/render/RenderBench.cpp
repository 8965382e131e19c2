// bench_render [WORK_FOLDER]
//
// Renders a 300-pixel thumbnail and a 1024-pixel image of each of 20
// generated 12-megapixel photos: through the image model without effect,
// with the heaviest chain, with vipsthumbnail and with ImageMagick (with its
// JPEG size hint). Every render is its own child process, so times include
// start-up for all four and peak memory is per render. Prints the ratios
// (ours / peer) and the peak memory of each.
//
// Child modes: "bench_render --one IN OUT SIZE plain|heavy" is the image
// model's render; "bench_render --make-photos DIR" makes the photos.
#include "BenchPhotos.h"
#include "ChildProcess.h"

#include "TwImage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 20;
constexpr int kSizes[] = {300, 1024};

// Every filter and the overlay effect with the most layers.
void applyHeaviestChain(TwImage& image) {
    image.setNoiseReductionLevel(0.05f);
    image.setNoiseReductionSharpness(0.5f);
    image.setGamma(1.2f);
    image.setSharpeness(0.8f);
    image.setBlur(1.0f);
    image.setExposure(0.3f);
    image.setSaturation(1.3f);
    image.setHue(0.2f);
    image.setSepia(0.4f);
    image.setPixelate(2.0f);
    image.setPointillize(2.0f);
    image.setCrystalize(3.0f);
    image.setPosturize(12.0f);
    image.setEdgeWork(0.5f);
    image.setComic(true);
    image.setGlass(150.0f);
    image.enableEffect75Years();
}

int renderOne(const std::string& in, const std::string& out, int size, bool heavy) {
    TwImage image;
    if (!image.loadImageFromFile(in)) return 1;
    if (heavy) applyHeaviestChain(image);
    const double scale = std::min(static_cast<double>(size) / image.getSourceImageWidthAsInt(),
                                  static_cast<double>(size) / image.getSourceImageHeightAsInt());
    const TwSize target{static_cast<float>(image.getSourceImageWidthAsInt() * scale),
                        static_cast<float>(image.getSourceImageHeightAsInt() * scale)};
    const TwPlatformImage result = image.getResultImageWithoutCaching(target, false);
    return TwWriteImageFile(result, out, TwImageFileType::JPEG, 0.9) ? 0 : 1;
}

struct Totals {
    double seconds = 0;
    long peakKiB = 0;
    int failures = 0;
};

using Command = std::function<std::vector<std::string>(const fs::path&, const fs::path&, int)>;

// Runs every tool on every photo and size, the tools taking turns on each
// photo so that caches and clock changes fall on all of them alike.
std::vector<Totals> runAll(const std::vector<fs::path>& photos, const fs::path& work,
                           const std::vector<std::pair<std::string, Command>>& tools) {
    std::vector<Totals> totals(tools.size());
    for (const auto& tool : tools) fs::create_directories(work / tool.first);
    for (int size : kSizes)
        for (const fs::path& photo : photos)
            for (std::size_t t = 0; t < tools.size(); ++t) {
                const fs::path out = work / tools[t].first / (photo.stem().string() + "_" + std::to_string(size) + ".jpg");
                fs::remove(out);
                const ChildRun run = runChild(tools[t].second(photo, out, size));
                totals[t].seconds += run.seconds;
                totals[t].peakKiB = std::max(totals[t].peakKiB, run.peakKiB);
                if (!run.ok || !fs::exists(out)) ++totals[t].failures;
            }
    return totals;
}

std::string selfPath() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--one")
        return renderOne(argv[2], argv[3], std::atoi(argv[4]), std::string(argv[5]) == "heavy");

    if (argc == 3 && std::string(argv[1]) == "--make-photos") {
        makeBenchPhotos(argv[2], kPhotos, 4000, 3000);
        return 0;
    }

    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "folioset-bench-render";
    fs::create_directories(work / "photos");
    std::printf("making %d photos of 4000x3000 in %s\n", kPhotos, work.c_str());
    std::fflush(stdout);
    const std::string self = selfPath();
    // Made in a child, so this process stays small: a spawned child's peak
    // memory counts the parent's pages until it runs its program.
    if (!runChild({self, "--make-photos", (work / "photos").string()}).ok) return 1;
    std::vector<fs::path> photos;
    for (int i = 0; i < kPhotos; ++i) photos.push_back(work / "photos" / ("photo" + std::to_string(i) + ".jpg"));

    const std::vector<std::pair<std::string, Command>> tools{
        {"plain", [&](const fs::path& in, const fs::path& out, int size) {
             return std::vector<std::string>{self, "--one", in, out, std::to_string(size), "plain"};
         }},
        {"heavy", [&](const fs::path& in, const fs::path& out, int size) {
             return std::vector<std::string>{self, "--one", in, out, std::to_string(size), "heavy"};
         }},
        {"vips", [](const fs::path& in, const fs::path& out, int size) {
             const std::string s = std::to_string(size);
             return std::vector<std::string>{"/usr/bin/vipsthumbnail", in, "-s", s + "x" + s, "-o",
                                             out.string() + "[Q=90,strip]"};
         }},
        {"magick", [](const fs::path& in, const fs::path& out, int size) {
             const std::string s = std::to_string(size), hint = std::to_string(size * 2);
             return std::vector<std::string>{"/usr/bin/convert", "-define", "jpeg:size=" + hint + "x" + hint, in,
                                             "-thumbnail", s + "x" + s, "-quality", "90", "-strip", out};
         }},
    };
    const std::vector<Totals> totals = runAll(photos, work, tools);
    const Totals& plain = totals[0];
    const Totals& heavy = totals[1];
    const Totals& vips = totals[2];
    const Totals& magick = totals[3];

    auto line = [](const char* name, const Totals& t) {
        std::printf("%-22s %8.3f s  peak %7.1f MiB  failures %d\n", name, t.seconds, t.peakKiB / 1024.0, t.failures);
    };
    line("render", plain);
    line("render-heaviest", heavy);
    line("vipsthumbnail", vips);
    line("imagemagick", magick);
    std::printf("ratio render/vipsthumbnail: %.3f\n", plain.seconds / vips.seconds);
    std::printf("ratio render-heaviest/vipsthumbnail: %.3f\n", heavy.seconds / vips.seconds);
    std::printf("ratio render/imagemagick: %.3f\n", plain.seconds / magick.seconds);
    std::printf("ratio vipsthumbnail/imagemagick: %.3f\n", vips.seconds / magick.seconds);
    std::printf("ratio memory render/vipsthumbnail: %.3f\n", static_cast<double>(plain.peakKiB) / vips.peakKiB);
    std::printf("ratio memory render-heaviest/vipsthumbnail: %.3f\n", static_cast<double>(heavy.peakKiB) / vips.peakKiB);
    const bool failed = plain.failures || heavy.failures || vips.failures || magick.failures;
    return failed ? 1 : 0;
}
