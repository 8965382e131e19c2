// "CIColorPosterize": each channel keeps only inputLevels evenly spaced
// values (v → round(v × (n − 1)) / (n − 1)); levels below 2 count as 2.
// Default 6 levels.
#pragma once

#include "TwPixelKernelFilter.h"

class TwColorPosterizeFilter : public TwPixelKernelFilter {
public:
    TwColorPosterizeFilter() { setDefaults(); }
    void setDefaults() override { inputLevels = 6.0; }

    double inputLevels;

    // The level count actually used.
    int effectiveLevels() const;

    // The same look-up on pixels in memory, for a run of pixel kernels.
    void apply(TwPixelBuffer& pixels) const override;

protected:
    // On its own it stays a lazy libvips look-up.
    vips::VImage process(const vips::VImage& input) const override;
};
