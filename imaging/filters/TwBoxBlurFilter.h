// "CIBoxBlur": the mean of a (2r + 1)-pixel square around each pixel, with
// r = round(inputRadius), as one separable convolution; edges repeat.
// Radius below 0.5 leaves the image unchanged. Default radius 10.
#pragma once

#include "TwFilter.h"

class TwBoxBlurFilter : public TwFilter {
public:
    TwBoxBlurFilter() { setDefaults(); }
    void setDefaults() override { inputRadius = 10.0; }

    double inputRadius;

protected:
    vips::VImage process(const vips::VImage& input) const override;
};
