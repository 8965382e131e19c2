// "CICrystallize": polygonal cells (the Voronoi cells of TwVoronoiCells with
// a spacing of twice inputRadius), each filled with the photo's colour at
// the cell's seed. Default radius 20.
#pragma once

#include "TwFilter.h"

class TwCrystallizeFilter : public TwFilter {
public:
    TwCrystallizeFilter() { setDefaults(); }
    void setDefaults() override { inputRadius = 20.0; }

    double inputRadius;

protected:
    vips::VImage process(const vips::VImage& input) const override;
};
