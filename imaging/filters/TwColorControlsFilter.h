// "CIColorControls": saturation mixes each pixel with its Rec. 709 luma
// (0 grey, 1 unchanged, 2 twice as vivid); brightness adds brightness × 255;
// contrast scales the distance from mid-grey (127.5) by the contrast.
// Applied in that order. Defaults: saturation 1, brightness 0, contrast 1.
#pragma once

#include "TwFilter.h"

class TwColorControlsFilter : public TwFilter {
public:
    TwColorControlsFilter() { setDefaults(); }
    void setDefaults() override { inputSaturation = 1.0; inputBrightness = 0.0; inputContrast = 1.0; }

    double inputSaturation;
    double inputBrightness;
    double inputContrast;

protected:
    vips::VImage process(const vips::VImage& input) const override;
};
