#include "TwImageScaler.h"

#include "TwImageDecoder.h"
#include "TwImagingLog.h"
#include "TwVipsRuntime.h"

#include <algorithm>
#include <cmath>
#include <string>

using vips::VImage;

namespace {

// Resizes by independent factors and makes the result exactly width×height
// (vips rounds the output size, which may differ by one pixel).
VImage resizeExactly(const VImage& image, int width, int height) {
    const double hscale = static_cast<double>(width) / image.width();
    const double vscale = static_cast<double>(height) / image.height();
    VImage out = image.resize(hscale, VImage::option()->set("vscale", vscale)->set("kernel", VIPS_KERNEL_LANCZOS3));
    if (out.width() != width || out.height() != height) {
        out = out.gravity(VIPS_COMPASS_DIRECTION_NORTH_WEST, width, height,
                          VImage::option()->set("extend", VIPS_EXTEND_COPY));
    }
    return out;
}

VImage scaleInMemory(const VImage& image, int width, int height, TwScaleMode mode) {
    const double w = image.width();
    const double h = image.height();
    switch (mode) {
    case TwScaleMode::Stretch:
        return resizeExactly(image, width, height);
    case TwScaleMode::Fit: {
        const double scale = std::min(width / w, height / h);
        return resizeExactly(image, TwRoundPixelSize(w * scale), TwRoundPixelSize(h * scale));
    }
    case TwScaleMode::Fill: {
        const double scale = std::max(width / w, height / h);
        const double scaledW = std::max<double>(width, w * scale);
        const double scaledH = std::max<double>(height, h * scale);
        const VImage scaled = resizeExactly(image, TwRoundPixelSize(scaledW), TwRoundPixelSize(scaledH));
        return scaled.extract_area(TwCentredCropOrigin(scaled.width(), width),
                                   TwCentredCropOrigin(scaled.height(), height), width, height);
    }
    }
    return image;
}

// Shrink-on-load straight from the file: the decoder reduces by a power of
// two while decoding and Lanczos does the rest.
VImage scaleFromFile(const std::filesystem::path& file, int width, int height, TwScaleMode mode) {
    auto* options = VImage::option()
                        ->set("height", height)
                        ->set("option_string", "fail_on=truncated");
    if (mode == TwScaleMode::Stretch) options->set("size", VIPS_SIZE_FORCE);
    if (mode == TwScaleMode::Fill) options->set("crop", VIPS_INTERESTING_CENTRE);
    const VImage out = VImage::thumbnail_source(vips::VSource::new_from_file(file.c_str()), width, options);
    // A decoder reading a file in one pass can run only once; keep the small
    // result in memory so it can be encoded and drawn any number of times.
    return TwNormaliseToSrgb(out).copy_memory();
}

}  // namespace

int TwRoundPixelSize(double size) {
    if (!(size >= 1.0)) return 1;  // also NaN
    if (size > 1e9) return 1'000'000'000;
    return std::max(1, static_cast<int>(std::lround(size)));
}

int TwCentredCropOrigin(double scaledSize, int targetSize) {
    const long origin = std::lround((scaledSize - targetSize) * 0.5);
    return static_cast<int>(std::clamp<long>(origin, 0, std::max<long>(0, std::lround(scaledSize) - targetSize)));
}

TwPlatformImage TwScaleImage(const TwPlatformImage& image, int width, int height, TwScaleMode mode) {
    if (image.isNone() || width < 1 || height < 1) return {};
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kTwMaxSourcePixels) return {};
    if (mode != TwScaleMode::Fit && width == image.width() && height == image.height()) return image;
    try {
        const VImage scaled = image.originFile().empty()
                                  ? scaleInMemory(image.vipsImage(), width, height, mode)
                                  : scaleFromFile(image.originFile(), width, height, mode);
        return TwPlatformImage(scaled);
    } catch (const vips::VError& error) {
        TwLogImagingFailure("cannot scale image", error.what());
        return {};
    }
}
