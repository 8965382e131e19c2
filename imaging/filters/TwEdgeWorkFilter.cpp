#include "TwEdgeWorkFilter.h"

#include "TwEdgeMap.h"

#include <algorithm>
#include <cmath>

vips::VImage TwEdgeWorkFilter::process(const vips::VImage& input) const {
    constexpr float kInkThreshold = 100.0f;
    const TwPixelBuffer source = TwPixelBuffer::fromImage(input);
    const int radius = static_cast<int>(std::lround(std::clamp(inputRadius, 0.0, 50.0)));
    const std::vector<float> magnitude = TwSobelMagnitude(source, radius + 1);
    TwPixelBuffer out(source.width(), source.height());
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const bool ink = magnitude[static_cast<std::size_t>(y) * out.width() + x] > kInkThreshold;
            std::fill(out.pixel(x, y), out.pixel(x, y) + 3, ink ? 0 : 255);
        }
    return out.toImage();
}
