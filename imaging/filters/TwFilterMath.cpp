/*
 * Colour arithmetic shared by the filters: 3×3 matrices are mixed entry by entry and applied with
 * recomb, and tone curves become a 256-entry one-row table that maplut applies to each band.
 * Results pass through TwToRgb8 to come back as 8-bit sRGB, and the tone table can also be read
 * back as bytes.
 */
#include "TwFilterMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using vips::VImage;

TwColorMatrix TwMixMatrices(const TwColorMatrix& a, const TwColorMatrix& b, double t) {
    TwColorMatrix out{};
    // Linear interpolation per entry: t 0 gives a, t 1 gives b, and t 0.5 gives the midpoint.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = a[i] + (b[i] - a[i]) * t;
    return out;
}

VImage TwApplyColorMatrix(const VImage& image, const TwColorMatrix& matrix) {
    TwColorMatrix copy = matrix;
    // new_matrix takes a non-const pointer, hence the copy; recomb makes each output band the dot
    // product of one matrix row with the three input bands.
    const VImage m = VImage::new_matrix(3, 3, copy.data(), static_cast<int>(copy.size()));
    return TwToRgb8(image.recomb(m));
}

namespace {

VImage toneCurveLut(const std::function<double(double)>& f) {
    std::vector<double> table(256);
    // Example f(v) = v²: i 128 gives 0.502² × 255 ≈ 64.25, which TwToRgb8 rounds to 64.
    for (int i = 0; i < 256; ++i) table[i] = std::clamp(f(i / 255.0), 0.0, 1.0) * 255.0;
    return TwToRgb8(VImage::new_matrix(256, 1, table.data(), static_cast<int>(table.size())));
}

}  // namespace

VImage TwApplyToneCurve(const VImage& image, const std::function<double(double)>& f) {
    return image.maplut(toneCurveLut(f));
}

std::array<std::uint8_t, 256> TwToneCurveTable(const std::function<double(double)>& f) {
    // Read back from the look-up image itself, so both paths round alike.
    size_t size = 0;
    void* values = toneCurveLut(f).write_to_memory(&size);
    const std::unique_ptr<void, decltype(&g_free)> owner(values, &g_free);
    if (size != 256) throw vips::VError("unexpected look-up table size");
    std::array<std::uint8_t, 256> table{};
    std::memcpy(table.data(), values, table.size());
    return table;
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
