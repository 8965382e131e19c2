// Small building blocks shared by the filters: 3×3 colour matrices, 8-bit
// look-up tables and the return to 8-bit sRGB.
#pragma once

#include <vips/vips8>

#include <array>
#include <cstdint>
#include <functional>

using TwColorMatrix = std::array<double, 9>;  // row-major, out = M × (r, g, b)

inline constexpr TwColorMatrix kTwIdentityMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
// Rec. 709 luma weights.
inline constexpr double kTwLumaR = 0.2126, kTwLumaG = 0.7152, kTwLumaB = 0.0722;

TwColorMatrix TwMixMatrices(const TwColorMatrix& a, const TwColorMatrix& b, double t);  // a + (b - a) t
vips::VImage TwApplyColorMatrix(const vips::VImage& image, const TwColorMatrix& matrix);

// Maps every band through f: [0, 1] → [0, 1], tabulated for the 256 values.
vips::VImage TwApplyToneCurve(const vips::VImage& image, const std::function<double(double)>& f);
// The same table as TwApplyToneCurve uses, for kernels on pixels in memory.
std::array<std::uint8_t, 256> TwToneCurveTable(const std::function<double(double)>& f);

// Rounds, clamps to 0..255 and tags the result as 8-bit sRGB.
vips::VImage TwToRgb8(const vips::VImage& image);

// sRGB transfer function and its inverse, on [0, 1].
double TwSrgbToLinear(double v);
double TwLinearToSrgb(double v);
