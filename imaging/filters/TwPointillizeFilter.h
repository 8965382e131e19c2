// "CIPointillize": round dots of inputRadius pixels on a white ground. Dot
// centres are the Voronoi seeds (TwVoronoiCells) with a spacing of twice the
// radius; each dot takes the colour of the photo at its centre, and each
// pixel belongs to the nearest dot. Default radius 20.
#pragma once

#include "TwFilter.h"

class TwPointillizeFilter : public TwFilter {
public:
    TwPointillizeFilter() { setDefaults(); }
    void setDefaults() override { inputRadius = 20.0; }

    double inputRadius;

protected:
    vips::VImage process(const vips::VImage& input) const override;
};
