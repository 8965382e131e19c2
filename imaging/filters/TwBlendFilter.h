// The blend modes of the overlay effects: inputImage (upper, may carry
// alpha) over inputBackgroundImage (lower, opaque). The result has the
// background's size; an upper image of another size is stretched to it.
//
// Multiply, lighten, colour burn, difference, hard light and source-over
// give libvips composite2's result in sRGB. "Color" is our own: the lightness of the
// background with the chroma and hue of the upper image (in LCh), mixed in
// by the upper image's alpha. One blend is a TwBlendChain of one step.
#pragma once

#include "TwPlatformImage.h"

enum class TwBlendMode { Multiply, Lighten, ColorBurn, Color, Difference, HardLight, SourceOver };

class TwBlendFilter {
public:
    explicit TwBlendFilter(TwBlendMode mode) : m_mode(mode) {}
    // None when either image is none or the blend fails.
    TwPlatformImage outputImage(const TwPlatformImage& background, const TwPlatformImage& image) const;

private:
    TwBlendMode m_mode;
};
