// "CIPixellate": squares of round(inputScale) pixels, laid from the image's
// top-left corner, each filled with the mean colour of its pixels (partial
// squares at the right and bottom edges average what they hold).
// Default scale 8.
#pragma once

#include "TwPixelKernelFilter.h"

class TwPixellateFilter : public TwPixelKernelFilter {
public:
    TwPixellateFilter() { setDefaults(); }
    void setDefaults() override { inputScale = 8.0; }

    double inputScale;

    void apply(TwPixelBuffer& pixels) const override;
};
