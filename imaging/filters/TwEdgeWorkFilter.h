// "CIEdgeWork": a black-and-white woodcut: black ink wherever the Sobel
// magnitude of the luma (after a box smoothing of round(inputRadius) + 1
// pixels) exceeds 100, white elsewhere. Default radius 3.
#pragma once

#include "TwPixelKernelFilter.h"

class TwEdgeWorkFilter : public TwPixelKernelFilter {
public:
    TwEdgeWorkFilter() { setDefaults(); }
    void setDefaults() override { inputRadius = 3.0; }

    double inputRadius;

    void apply(TwPixelBuffer& pixels) const override;
};
