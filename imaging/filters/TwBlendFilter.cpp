#include "TwBlendFilter.h"

#include "TwFilterMath.h"
#include "TwImagingLog.h"
#include "TwParallelRows.h"
#include "TwPixelBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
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

// CIE Lab of an 8-bit sRGB colour, through libvips' own colour functions.
void srgbToLab(const std::uint8_t* rgb, float& L, float& a, float& b) {
    float R, G, B, X, Y, Z;
    vips_col_sRGB2scRGB_8(rgb[0], rgb[1], rgb[2], &R, &G, &B);
    vips_col_scRGB2XYZ(R, G, B, &X, &Y, &Z);
    vips_col_XYZ2Lab(X, Y, Z, &L, &a, &b);
}

// Colour blending keeps the background's lightness and takes the upper
// image's chroma and hue. Same hue and chroma in LCh means the same a and b
// in Lab, so the mix is done in Lab: the result is the sRGB of (L of the
// background, a and b of the upper colour), mixed in by the upper alpha.
// One pass over both images in memory, split by rows.
VImage colorBlend(const VImage& background, const VImage& upper) {
    const TwPixelBuffer base = TwPixelBuffer::fromImage(background);
    const int width = base.width(), height = base.height();
    const VImage upper8 = upper.format() == VIPS_FORMAT_UCHAR ? upper : upper.rint().cast(VIPS_FORMAT_UCHAR);
    size_t size = 0;
    void* upperPixels = upper8.write_to_memory(&size);
    const std::unique_ptr<void, decltype(&g_free)> owner(upperPixels, &g_free);
    if (upper8.bands() != 4 || size != static_cast<std::size_t>(width) * height * 4)
        throw vips::VError("colour blend: unexpected overlay layout");
    const auto* rgba = static_cast<const std::uint8_t*>(upperPixels);
    TwPixelBuffer out(width, height);
    TwParallelRows(height, width, [&](int firstRow, int endRow) {
        // Overlays are mostly flat colour: remember the last one converted.
        std::uint8_t lastUpper[3] = {0, 0, 0};
        float upperA = 0, upperB = 0, unusedL = 0;
        srgbToLab(lastUpper, unusedL, upperA, upperB);
        for (int y = firstRow; y < endRow; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* below = base.pixel(x, y);
                const std::uint8_t* above = rgba + (static_cast<std::size_t>(y) * width + x) * 4;
                if (!std::equal(above, above + 3, lastUpper)) {
                    std::copy(above, above + 3, lastUpper);
                    srgbToLab(lastUpper, unusedL, upperA, upperB);
                }
                float L, a, b, X, Y, Z, R, G, B;
                srgbToLab(below, L, a, b);
                vips_col_Lab2XYZ(L, upperA, upperB, &X, &Y, &Z);
                vips_col_XYZ2scRGB(X, Y, Z, &R, &G, &B);
                int mixed[3], outOfGamut = 0;
                vips_col_scRGB2sRGB_8(R, G, B, &mixed[0], &mixed[1], &mixed[2], &outOfGamut);
                const float alpha = above[3] / 255.0f;
                std::uint8_t* target = out.pixel(x, y);
                for (int c = 0; c < 3; ++c) {
                    const float v = std::rint(below[c] + (mixed[c] - below[c]) * alpha);
                    target[c] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
                }
            }
    });
    return out.toImage();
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
