// "CIHueAdjust": rotates every colour about the grey axis of RGB space by
// inputAngle radians (greys stay grey). Default angle 0.
#pragma once

#include "TwFilter.h"

class TwHueAdjustFilter : public TwFilter {
public:
    TwHueAdjustFilter() { setDefaults(); }
    void setDefaults() override { inputAngle = 0.0; }

    double inputAngle;

protected:
    vips::VImage process(const vips::VImage& input) const override;
};
