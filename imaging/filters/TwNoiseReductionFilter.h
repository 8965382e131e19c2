// "CINoiseReduction": detail smaller than inputNoiseLevel × 255 around a
// Gaussian-smoothed copy (sigma 1) is dropped, larger detail is kept; then
// the result is sharpened by inputSharpness (unsharp mask, sigma 1).
// Defaults: noise level 0.02, sharpness 0.4.
#pragma once

#include "TwFilter.h"

class TwNoiseReductionFilter : public TwFilter {
public:
    TwNoiseReductionFilter() { setDefaults(); }
    void setDefaults() override { inputNoiseLevel = 0.02; inputSharpness = 0.4; }

    double inputNoiseLevel;
    double inputSharpness;

protected:
    vips::VImage process(const vips::VImage& input) const override;
};
