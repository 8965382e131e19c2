#include "TwPointillizeFilter.h"

#include "TwPixelBuffer.h"
#include "TwVoronoiCells.h"

#include <algorithm>

vips::VImage TwPointillizeFilter::process(const vips::VImage& input) const {
    const double radius = std::clamp(inputRadius, 0.5, 1000.0);
    const TwPixelBuffer source = TwPixelBuffer::fromImage(input);
    TwPixelBuffer out(source.width(), source.height());
    TwForEachVoronoiPixel(source.width(), source.height(), radius * 2.0,
                          [&](int x, int y, const TwVoronoiSite& site) {
                              std::uint8_t* target = out.pixel(x, y);
                              if (site.distance <= radius) {
                                  const std::uint8_t* colour = source.pixel(site.seedX, site.seedY);
                                  std::copy(colour, colour + 3, target);
                              } else {
                                  std::fill(target, target + 3, 255);
                              }
                          });
    return out.toImage();
}
