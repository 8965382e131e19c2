// "CIPointillize": round dots of inputRadius pixels on a white ground. Dot
// centres are the Voronoi seeds (TwVoronoiCells) with a spacing of twice the
// radius; each dot takes the colour of the photo at its centre, and each
// pixel belongs to the nearest dot. Default radius 20.
#pragma once

#include "TwPixelKernelFilter.h"

class TwPointillizeFilter : public TwPixelKernelFilter {
public:
    TwPointillizeFilter() { setDefaults(); }
    void setDefaults() override { inputRadius = 20.0; }

    double inputRadius;

    void apply(TwPixelBuffer& pixels) const override;
};
