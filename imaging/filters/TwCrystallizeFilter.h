// "CICrystallize": polygonal cells (the Voronoi cells of TwVoronoiCells with
// a spacing of twice inputRadius), each filled with the photo's colour at
// the cell's seed. Default radius 20.
#pragma once

#include "TwPixelKernelFilter.h"

class TwCrystallizeFilter : public TwPixelKernelFilter {
public:
    TwCrystallizeFilter() { setDefaults(); }
    void setDefaults() override { inputRadius = 20.0; }

    double inputRadius;

    void apply(TwPixelBuffer& pixels) const override;
};
