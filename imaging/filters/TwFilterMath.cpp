#include "TwFilterMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

using vips::VImage;

TwColorMatrix TwMixMatrices(const TwColorMatrix& a, const TwColorMatrix& b, double t) {
    TwColorMatrix out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = a[i] + (b[i] - a[i]) * t;
    return out;
}

VImage TwApplyColorMatrix(const VImage& image, const TwColorMatrix& matrix) {
    TwColorMatrix copy = matrix;
    const VImage m = VImage::new_matrix(3, 3, copy.data(), static_cast<int>(copy.size()));
    return TwToRgb8(image.recomb(m));
}

VImage TwApplyToneCurve(const VImage& image, const std::function<double(double)>& f) {
    std::vector<double> table(256);
    for (int i = 0; i < 256; ++i) table[i] = std::clamp(f(i / 255.0), 0.0, 1.0) * 255.0;
    const VImage lut = TwToRgb8(VImage::new_matrix(256, 1, table.data(), static_cast<int>(table.size())));
    return image.maplut(lut);
}

VImage TwToRgb8(const VImage& image) {
    VImage out = image;
    if (out.format() != VIPS_FORMAT_UCHAR) out = out.rint().cast(VIPS_FORMAT_UCHAR);
    return out.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

double TwSrgbToLinear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double TwLinearToSrgb(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}
