// The deterministic Voronoi routine behind pointillize and crystallize: one
// seed per square grid cell of the given spacing, jittered by an integer
// hash of the cell, so the same image always gives the same cells. For each
// pixel it finds the nearest seed among the 3×3 neighbouring cells.
#pragma once

#include "TwPixelBuffer.h"

#include <functional>

struct TwVoronoiSite {
    int seedX;        // seed position clamped into the image
    int seedY;
    double distance;  // from the pixel to the seed, in pixels
};

// Calls visit(x, y, site) for every pixel of a width × height image.
void TwForEachVoronoiPixel(int width, int height, double spacing,
                           const std::function<void(int x, int y, const TwVoronoiSite& site)>& visit);
