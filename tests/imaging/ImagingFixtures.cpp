/*
 * Builds small synthetic test images with libvips and measures rendered ones. Every generator
 * first calls TwEnsureVips, composes float or integer bands, and passes the result through srgb8,
 * so all of them come out as 8-bit images tagged sRGB. The measuring helpers reach the pixels
 * through TwPlatformImage::vipsImage and reduce them with libvips statistics or copy them into a
 * byte vector.
 */
#include "ImagingFixtures.h"

#include "TwVipsRuntime.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

using vips::VImage;

namespace imaging_fixtures {

namespace {

// Shared final step of every generator, so each fixture has the same 8-bit sRGB form whatever its
// arithmetic produced.
VImage srgb8(const VImage& image) {
    return image.cast(VIPS_FORMAT_UCHAR).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

}  // namespace

VImage solid(int w, int h, double r, double g, double b) {
    TwEnsureVips();
    // black() gives one band; new_from_image makes a constant image of the same size with one band
    // per listed value, here three.
    return srgb8(VImage::black(w, h).new_from_image(std::vector<double>{r, g, b}));
}

VImage horizontalRamp(int w, int h) {
    TwEnsureVips();
    // Band 0 of xyz() is the x coordinate; scaling by 255/(w − 1) maps x = 0 to 0 and x = w − 1 to
    // 255, e.g. 255/399 per column for w = 400; max(1, …) keeps w = 1 from dividing by zero.
    const VImage x = VImage::xyz(w, h).extract_band(0).cast(VIPS_FORMAT_FLOAT) * (255.0 / std::max(1, w - 1));
    return srgb8(VImage::bandjoin({x, x, x}));
}

VImage muted(int w, int h) {
    TwEnsureVips();
    const VImage xy = VImage::xyz(w, h).cast(VIPS_FORMAT_FLOAT);
    // Each channel is a sine or cosine of amplitude 40 spanning about one period across the image,
    // centred on 140, 120 and 100.
    const VImage r = (xy[0] * (6.28 / w)).sin() * 40 + 140;
    const VImage g = (xy[1] * (6.28 / h)).cos() * 40 + 120;
    const VImage b = ((xy[0] + xy[1]) * (3.14 / (w + h))).sin() * 40 + 100;
    // The noise has sigma 4 and is random, so two calls with the same size give slightly different
    // pixels.
    const VImage noise = VImage::gaussnoise(w, h, VImage::option()->set("sigma", 4.0)->set("mean", 0.0));
    return srgb8(VImage::bandjoin({r, g, b}) + noise);
}

VImage step(int w, int h) {
    TwEnsureVips();
    const VImage x = VImage::xyz(w, h).extract_band(0);
    // Integer division puts the edge at w/2: for w = 5, columns 2 to 4 are white.
    const VImage v = (x >= w / 2).ifthenelse(255, 0);
    return srgb8(VImage::bandjoin({v, v, v}));
}

VImage noisyGrey(int w, int h, double sigma) {
    TwEnsureVips();
    // One noise band copied to all three channels keeps every pixel grey.
    const VImage n = VImage::gaussnoise(w, h, VImage::option()->set("sigma", sigma)->set("mean", 128.0));
    return srgb8(VImage::bandjoin({n, n, n}));
}

void save(const VImage& image, const std::filesystem::path& path, const std::string& options) {
    // Options are appended to the file name in libvips' bracket syntax, e.g. "[Q=95]".
    image.write_to_file((path.string() + options).c_str());
}

std::vector<unsigned char> pixels(const VImage& image) {
    size_t size = 0;
    void* data = image.write_to_memory(&size);
    // write_to_memory returns a buffer the caller must free with g_free; the unique_ptr does so
    // even if building the vector throws.
    const std::unique_ptr<void, decltype(&g_free)> owner(data, &g_free);
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

std::vector<unsigned char> pixels(const TwPlatformImage& image) {
    // Throws rather than reading from an empty image.
    if (image.isNone()) throw std::runtime_error("no image");
    return pixels(image.vipsImage());
}

double mean(const TwPlatformImage& image) { return image.vipsImage().avg(); }

double deviation(const TwPlatformImage& image) { return image.vipsImage().deviate(); }

double channelMean(const TwPlatformImage& image, int band) { return image.vipsImage()[band].avg(); }

double channelSpread(const TwPlatformImage& image) {
    // Converted to float so max − min cannot wrap; the nested ifthenelse calls pick the per-pixel
    // largest and smallest of the three bands.
    const VImage in = image.vipsImage().cast(VIPS_FORMAT_FLOAT);
    const VImage hi = (in[0] > in[1]).ifthenelse(in[0], in[1]);
    const VImage max = (hi > in[2]).ifthenelse(hi, in[2]);
    const VImage lo = (in[0] < in[1]).ifthenelse(in[0], in[1]);
    const VImage min = (lo < in[2]).ifthenelse(lo, in[2]);
    return (max - min).avg();
}

std::vector<int> pixelAt(const TwPlatformImage& image, int x, int y) {
    const std::vector<double> p = image.vipsImage().getpoint(x, y);
    // Values are truncated to int and only the first three bands are returned.
    return {static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2])};
}

int maxDifference(const TwPlatformImage& a, const TwPlatformImage& b) {
    // Both images are cast to signed int before subtracting, so a negative difference becomes its
    // absolute value instead of wrapping; max() then takes the largest over every pixel and band.
    const VImage d = (a.vipsImage().cast(VIPS_FORMAT_INT) - b.vipsImage().cast(VIPS_FORMAT_INT)).abs();
    return static_cast<int>(d.max());
}

}  // namespace imaging_fixtures
