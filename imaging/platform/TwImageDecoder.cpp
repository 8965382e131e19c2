#include "TwImageDecoder.h"

#include "TwImagingLog.h"
#include "TwVipsRuntime.h"

#include <string>

using vips::VImage;

namespace {

// A truncated or corrupt file makes the decode fail instead of rendering
// grey where the data ends.
VImage openFromSource(vips::VSource source) {
    return VImage::new_from_source(source, "",
                                   VImage::option()->set("access", VIPS_ACCESS_RANDOM)->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
}

TwPlatformImage finishDecode(VImage header, std::filesystem::path origin) {
    if (!TwWithinPixelLimit(header)) {
        TwLogImagingFailure("image refused", "over the pixel limit");
        return {};
    }
    return TwPlatformImage(TwNormaliseToSrgb(header.autorot()), std::move(origin));
}

}  // namespace

bool TwWithinPixelLimit(const VImage& header) {
    const auto pixels = static_cast<std::uint64_t>(header.width()) * static_cast<std::uint64_t>(header.height());
    return header.width() > 0 && header.height() > 0 && pixels <= kTwMaxSourcePixels;
}

VImage TwNormaliseToSrgb(VImage image) {
    const bool hasProfile = image.get_typeof(VIPS_META_ICC_NAME) != 0;
    const bool isCmyk = image.interpretation() == VIPS_INTERPRETATION_CMYK;
    if (isCmyk || (hasProfile && image.bands() >= 3)) {
        auto* options = VImage::option()->set("embedded", true)->set("depth", 8);
        if (isCmyk && !hasProfile) options->set("input_profile", "cmyk");
        else if (!hasProfile) options->set("input_profile", "srgb");
        image = image.icc_transform("srgb", options);
    } else if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR) {
        if (image.bands() <= 2 && image.interpretation() != VIPS_INTERPRETATION_GREY16)
            image = image.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    }
    if (image.has_alpha()) image = image.flatten(VImage::option()->set("background", std::vector<double>{255.0}));
    if (image.bands() > 3) image = image.extract_band(0, VImage::option()->set("n", 3));
    if (image.bands() == 1) image = VImage::bandjoin({image, image, image});
    if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
    return image.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

TwPlatformImage TwDecodeImageFile(const std::filesystem::path& path) {
    if (!TwEnsureVips()) return {};
    try {
        return finishDecode(openFromSource(vips::VSource::new_from_file(path.c_str())), path);
    } catch (const vips::VError& error) {
        TwLogImagingFailure("cannot decode image", error.what());
        return {};
    }
}

TwPlatformImage TwDecodeImageBytes(std::string_view bytes) {
    if (!TwEnsureVips() || bytes.empty()) return {};
    try {
        // The blob owns a copy, so the lazy image outlives the caller's bytes.
        VipsBlob* blob = vips_blob_copy(bytes.data(), bytes.size());
        VipsSource* raw = vips_source_new_from_blob(blob);
        vips_area_unref(VIPS_AREA(blob));
        if (!raw) throw vips::VError();
        const vips::VSource source(raw);
        return finishDecode(openFromSource(source), {});
    } catch (const vips::VError& error) {
        TwLogImagingFailure("cannot decode image bytes", error.what());
        return {};
    }
}
