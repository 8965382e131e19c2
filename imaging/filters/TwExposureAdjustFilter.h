// "CIExposureAdjust": multiplies linear light by 2^inputEV (one stop per
// unit), through a look-up table on the sRGB values. Default EV 0.
#pragma once

#include "TwFilter.h"

class TwExposureAdjustFilter : public TwFilter {
public:
    TwExposureAdjustFilter() { setDefaults(); }
    void setDefaults() override { inputEV = 0.0; }

    double inputEV;

protected:
    vips::VImage process(const vips::VImage& input) const override;
};
