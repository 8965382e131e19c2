// "CISepiaTone": mixes each pixel with its sepia tint (the classic matrix
// rows 0.393 0.769 0.189 / 0.349 0.686 0.168 / 0.272 0.534 0.131) by
// inputIntensity (0 unchanged, 1 full sepia). Default intensity 1.
#pragma once

#include "TwFilter.h"

class TwSepiaToneFilter : public TwFilter {
public:
    TwSepiaToneFilter() { setDefaults(); }
    void setDefaults() override { inputIntensity = 1.0; }

    double inputIntensity;

protected:
    vips::VImage process(const vips::VImage& input) const override;
};
