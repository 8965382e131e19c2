/*
 * Box blur done by libvips as one separable convolution over an edge-padded copy, then cropped
 * back to the input's size.
 */
#include "TwBoxBlurFilter.h"

#include "TwFilterMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

using vips::VImage;

VImage TwBoxBlurFilter::process(const VImage& input) const {
    // The radius is clamped to 0..500 and rounded, so 0.4 becomes 0 and the input comes back
    // unchanged.
    const int radius = static_cast<int>(std::lround(std::clamp(inputRadius, 0.0, 500.0)));
    if (radius < 1) return input;
    const int size = 2 * radius + 1;
    std::vector<double> ones(static_cast<std::size_t>(size), 1.0);
    VImage mask = VImage::new_matrix(size, 1, ones.data(), size);
    // A 1×size row of ones with scale size gives the mean; convsep applies the row across and then
    // down.
    mask.set("scale", static_cast<double>(size));
    // Repeat the edge so borders keep their brightness.
    const VImage padded = input.embed(radius, radius, input.width() + 2 * radius, input.height() + 2 * radius,
                                      VImage::option()->set("extend", VIPS_EXTEND_COPY));
    const VImage blurred = padded.convsep(mask, VImage::option()->set("precision", VIPS_PRECISION_INTEGER));
    // Cropping away the padding leaves exactly the input's width and height.
    return TwToRgb8(blurred.extract_area(radius, radius, input.width(), input.height()));
}
