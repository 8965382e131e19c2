// "CIComicEffect": a cartoon look. Colours are smoothed (box radius 1) and
// posterized to 5 levels per channel, then black outlines are drawn where
// the Sobel magnitude of the luma exceeds 120. No inputs.
#pragma once

#include "TwPixelKernelFilter.h"

class TwComicEffectFilter : public TwPixelKernelFilter {
public:
    void setDefaults() override {}
    void apply(TwPixelBuffer& pixels) const override;
};
