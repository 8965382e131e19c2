#include "TwBlendFilter.h"

#include "TwFilterMath.h"
#include "TwImagingLog.h"

#include <string>

using vips::VImage;

namespace {

VImage withAlpha(const VImage& image) {
    return image.bands() == 4 ? image : image.bandjoin_const({255.0});
}

VImage stretchTo(const VImage& image, int width, int height) {
    if (image.width() == width && image.height() == height) return image;
    const VImage out = image.resize(static_cast<double>(width) / image.width(),
                                    VImage::option()
                                        ->set("vscale", static_cast<double>(height) / image.height())
                                        ->set("kernel", VIPS_KERNEL_LINEAR));
    return out.gravity(VIPS_COMPASS_DIRECTION_NORTH_WEST, width, height, VImage::option()->set("extend", VIPS_EXTEND_COPY));
}

VipsBlendMode vipsMode(TwBlendMode mode) {
    switch (mode) {
    case TwBlendMode::Multiply: return VIPS_BLEND_MODE_MULTIPLY;
    case TwBlendMode::Lighten: return VIPS_BLEND_MODE_LIGHTEN;
    case TwBlendMode::ColorBurn: return VIPS_BLEND_MODE_COLOUR_BURN;
    case TwBlendMode::Difference: return VIPS_BLEND_MODE_DIFFERENCE;
    case TwBlendMode::HardLight: return VIPS_BLEND_MODE_HARD_LIGHT;
    case TwBlendMode::SourceOver:
    case TwBlendMode::Color: break;
    }
    return VIPS_BLEND_MODE_OVER;
}

VImage colorBlend(const VImage& background, const VImage& upper) {
    const VImage colour = upper.extract_band(0, VImage::option()->set("n", 3)).copy(
        VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    const VImage alpha = upper.extract_band(3).cast(VIPS_FORMAT_FLOAT) / 255.0;
    const VImage baseLch = background.colourspace(VIPS_INTERPRETATION_LCH);
    const VImage upperLch = colour.colourspace(VIPS_INTERPRETATION_LCH);
    const VImage mixedLch = baseLch.extract_band(0)
                                .bandjoin(upperLch.extract_band(1, VImage::option()->set("n", 2)))
                                .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_LCH));
    const VImage mixed = mixedLch.colourspace(VIPS_INTERPRETATION_sRGB).cast(VIPS_FORMAT_FLOAT);
    const VImage base = background.cast(VIPS_FORMAT_FLOAT);
    return TwToRgb8(base + (mixed - base) * alpha);
}

}  // namespace

TwPlatformImage TwBlendFilter::outputImage(const TwPlatformImage& background, const TwPlatformImage& image) const {
    if (background.isNone() || image.isNone()) return {};
    try {
        const VImage base = background.vipsImage();
        const VImage upper = withAlpha(stretchTo(image.vipsImage(), base.width(), base.height()));
        if (m_mode == TwBlendMode::Color) return TwPlatformImage(colorBlend(base, upper));
        const VImage blended = withAlpha(base).composite2(upper, vipsMode(m_mode));
        return TwPlatformImage(TwToRgb8(blended.extract_band(0, VImage::option()->set("n", 3))));
    } catch (const vips::VError& error) {
        TwLogImagingFailure("image blend failed", error.what());
        return {};
    }
}
