/*
 * Paints each pixel with its nearest Voronoi seed's colour when it lies within the radius, and
 * white otherwise.
 */
#include "TwPointillizeFilter.h"

#include "TwParallelRows.h"
#include "TwVoronoiCells.h"

#include <algorithm>
#include <cmath>

void TwPointillizeFilter::apply(TwPixelBuffer& pixels) const {
    const double radius = std::clamp(inputRadius, 0.5, 1000.0);
    // Seed colours are read from this copy, since target pixels are overwritten while other cells
    // still need their centres.
    const TwPixelBuffer source = pixels;
    const TwVoronoiGrid grid(source.width(), source.height(), radius * 2.0);
    TwParallelRows(source.height(), source.width(), [&](int firstRow, int endRow) {
        grid.forEachPixel(firstRow, endRow, [&](int x, int y, const TwVoronoiSite& site) {
            std::uint8_t* target = pixels.pixel(x, y);
            if (std::sqrt(site.squaredDistance) <= radius) {
                const std::uint8_t* colour = source.pixel(site.seedX, site.seedY);
                std::copy(colour, colour + 3, target);
            } else {
                std::fill(target, target + 3, 255);
            }
        });
    });
}
