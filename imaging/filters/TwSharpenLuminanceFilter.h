// "CISharpenLuminance": unsharp mask on lightness only (libvips sharpen in
// LabS, sigma 1), slope inputSharpness × 1.5 in flat areas and × 3 on edges,
// so colours do not fringe. Default sharpness 0.4.
#pragma once

#include "TwFilter.h"

class TwSharpenLuminanceFilter : public TwFilter {
public:
    TwSharpenLuminanceFilter() { setDefaults(); }
    void setDefaults() override { inputSharpness = 0.4; }

    double inputSharpness;

protected:
    vips::VImage process(const vips::VImage& input) const override;
};
