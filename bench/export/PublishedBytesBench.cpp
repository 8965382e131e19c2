// Bytes and fidelity of published photos: generated 12-megapixel photos
// published in a 1024-pixel box (and the shipped sample photos at their own
// size) by the image writer, against the same render encoded as before
// (quality 90, full chroma, baseline) and as gallery tools publish (quality
// 85, 4:2:0). PSNR is measured against the unencoded render.
// Prints "ratio published_bytes_vs_before: X" (at most 0.75 is the goal)
// and "ratio published_psnr_vs_q85_420: X" (above 1 is the goal).
#include "BenchInput.h"
#include "TwAtomicFile.h"
#include "TwImage.h"
#include "TwImageDecoder.h"
#include "TwImageEncoder.h"
#include "TwImageExporter.h"
#include "TwVipsRuntime.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using vips::VImage;

namespace {

struct Encoding {
    const char* name;
    std::vector<double> bytes, psnr;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double psnr(const VImage& reference, const VImage& encoded) {
    const VImage difference = reference.cast(VIPS_FORMAT_FLOAT) - encoded.cast(VIPS_FORMAT_FLOAT);
    const double mse = (difference * difference).avg();
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

void measure(Encoding& encoding, const VImage& render, const std::string& bytes) {
    const VImage decoded = VImage::new_from_buffer(bytes.data(), bytes.size(), "");
    encoding.bytes.push_back(static_cast<double>(bytes.size()));
    encoding.psnr.push_back(psnr(render, decoded));
}

void report(const char* group, const std::vector<Encoding>& encodings) {
    for (const Encoding& e : encodings)
        std::printf("%s %-26s median %8.0f bytes, PSNR %.2f dB\n", group, e.name, median(e.bytes), median(e.psnr));
}

// Publishes the photos as a site does and measures the written files against
// the two other encodings of the same render.
std::vector<Encoding> run(const std::vector<fs::path>& photos, const fs::path& out, int sizeOption) {
    std::vector<Encoding> encodings = {{"published", {}, {}}, {"before (Q90 4:4:4)", {}, {}},
                                       {"gallery tools (Q85 4:2:0)", {}, {}}};
    for (const fs::path& photo : photos) {
        auto image = TwImage::initWithFile(photo.string());
        TwImageExportSettings settings;
        settings.outputDir = out.string();
        settings.doNotRenameFile = true;
        settings.outputSizeOption = sizeOption;
        TwImageExporter exporter({image.get()}, settings);
        if (!exporter.exportImages() || exporter.writtenFiles() != 1) {
            std::fprintf(stderr, "cannot publish %s\n", photo.c_str());
            continue;
        }
        const TwPlatformImage rendered =
            image->getResultImageWithoutCaching(exporter.getScaledSizeFromSettings(*image), false);
        const VImage render = TwNormaliseToSrgb(rendered.vipsImage()).copy_memory();
        std::string written;
        TwReadFile(exporter.getSavedPaths().at(0), written);
        measure(encodings[0], render, written);
        measure(encodings[1], render, *TwEncodeImage(TwPlatformImage(render), TwImageFileType::JPEG, 0.9));
        measure(encodings[2], render,
                *TwEncodeImage(TwPlatformImage(render), TwImageFileType::JPEG,
                               TwJpegOptions{.factor = 0.85, .chroma = TwJpegChroma::Halved}));
    }
    return encodings;
}

}  // namespace

int main() {
    TwEnsureVips();
    const fs::path work = fs::temp_directory_path() / ("folioset-bench-published-" + std::to_string(::getpid()));
    const std::vector<fs::path> generated = makeInputPhotos(work / "photos", "photo", 7, 4000, 3000);
    std::vector<fs::path> samples;
    for (const auto& entry : fs::directory_iterator(fs::path(FOLIOSET_BENCH_SAMPLE_PHOTOS)))
        if (entry.path().extension() == ".jpg") samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());

    const auto big = run(generated, work / "fullsize", 2);
    const auto own = run(samples, work / "samples", 6);
    report("12 MP photos, 1024 px:", big);
    report("sample photos, own size:", own);
    std::printf("ratio published_bytes_vs_before: %.4f\n", median(big[0].bytes) / median(big[1].bytes));
    std::printf("ratio published_psnr_vs_q85_420: %.4f\n", median(big[0].psnr) / median(big[2].psnr));
    std::printf("ratio sample_bytes_vs_before: %.4f\n", median(own[0].bytes) / median(own[1].bytes));
    std::printf("ratio sample_psnr_vs_q85_420: %.4f\n", median(own[0].psnr) / median(own[2].psnr));
    std::error_code ec;
    fs::remove_all(work, ec);
    const bool met = median(big[0].bytes) <= 0.75 * median(big[1].bytes) && median(big[0].psnr) > median(big[2].psnr);
    return met ? 0 : 1;
}
