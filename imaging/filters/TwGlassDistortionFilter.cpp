/*
 * Displaces each photo pixel by the texture's luma gradient. The two-band gradient is resized onto
 * the photo, scaled into photo pixels, added to each pixel's own coordinates, clamped to the
 * photo, and then used as a mapim index with bilinear sampling.
 */
#include "TwGlassDistortionFilter.h"

#include "TwFilterMath.h"

#include <vector>

using vips::VImage;

namespace {

constexpr double kStrength = 1.0;

VImage gradient(const VImage& grey) {
    std::vector<double> taps{-0.5, 0.0, 0.5};
    const VImage horizontal = VImage::new_matrix(3, 1, taps.data(), 3);
    const VImage vertical = VImage::new_matrix(1, 3, taps.data(), 3);
    const VImage gx = grey.conv(horizontal, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
    const VImage gy = grey.conv(vertical, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
    return gx.bandjoin(gy);
}

// Both bands at once: each relational and choice covers the two bands.
VImage clampIndex(const VImage& positions, int width, int height) {
    const std::vector<double> high{static_cast<double>(width - 1), static_cast<double>(height - 1)};
    const VImage low = (positions < 0.0).ifthenelse(0.0, positions);
    return (low > high).ifthenelse(high, low);
}

}  // namespace

VImage TwGlassDistortionFilter::process(const VImage& input) const {
    if (inputTexture.isNone() || inputScale == 0.0) return input;
    const int w = input.width(), h = input.height();
    const VImage texture = inputTexture.vipsImage();
    // Grey, first band only, divided by 255, so gradients are in units of 0..1 luma per texture
    // pixel.
    const VImage grey = texture.colourspace(VIPS_INTERPRETATION_B_W).extract_band(0).cast(VIPS_FORMAT_FLOAT) / 255.0;
    const double hscale = static_cast<double>(w) / texture.width();
    const double vscale = static_cast<double>(h) / texture.height();
    VImage offsets = gradient(grey)
                         .resize(hscale, VImage::option()->set("vscale", vscale)->set("kernel", VIPS_KERNEL_LINEAR));
    // Pads or crops the resized offsets to exactly w × h, repeating edge pixels, since the resized
    // size may not match the photo exactly.
    offsets = offsets.gravity(VIPS_COMPASS_DIRECTION_NORTH_WEST, w, h, VImage::option()->set("extend", VIPS_EXTEND_COPY));
    const double gain = inputScale * kStrength;
    // Example: a texture 100 wide on a photo 400 wide (hscale 4) with gradient 0.1 and scale 200
    // moves x by 0.1 × 200 × 4 = 80 pixels.
    const VImage positions = VImage::xyz(w, h).cast(VIPS_FORMAT_FLOAT) + offsets * std::vector<double>{gain * hscale, gain * vscale};
    const VImage index = clampIndex(positions, w, h);
    return TwToRgb8(input.mapim(index, VImage::option()->set("interpolate", vips::VInterpolate::new_from_name("bilinear"))));
}
