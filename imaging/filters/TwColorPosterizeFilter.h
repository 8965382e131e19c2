// "CIColorPosterize": each channel keeps only inputLevels evenly spaced
// values (v → round(v × (n − 1)) / (n − 1)); levels below 2 count as 2.
// Default 6 levels.
#pragma once

#include "TwFilter.h"

class TwColorPosterizeFilter : public TwFilter {
public:
    TwColorPosterizeFilter() { setDefaults(); }
    void setDefaults() override { inputLevels = 6.0; }

    double inputLevels;

    // The level count actually used.
    int effectiveLevels() const;

protected:
    vips::VImage process(const vips::VImage& input) const override;
};
