// "CIComicEffect": a cartoon look. Colours are smoothed (box radius 1) and
// posterized to 5 levels per channel, then black outlines are drawn where
// the Sobel magnitude of the luma exceeds 120. No inputs.
#pragma once

#include "TwFilter.h"

class TwComicEffectFilter : public TwFilter {
public:
    void setDefaults() override {}

protected:
    vips::VImage process(const vips::VImage& input) const override;
};
