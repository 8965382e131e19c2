// "CIGammaAdjust": every channel value v in [0, 1] becomes v^inputPower
// (powers above 1 darken the mid-tones), through a look-up table. Default 1.
#pragma once

#include "TwFilter.h"

class TwGammaAdjustFilter : public TwFilter {
public:
    TwGammaAdjustFilter() { setDefaults(); }
    void setDefaults() override { inputPower = 1.0; }

    double inputPower;

protected:
    vips::VImage process(const vips::VImage& input) const override;
};
