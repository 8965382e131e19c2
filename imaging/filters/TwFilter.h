// The common shape of an image filter object: it holds its input values,
// setDefaults() restores the filter's own defaults, and outputImage() strings
// the filter onto a lazy image (none for none, or when the filter fails).
// Filters take and give 8-bit sRGB images with three bands.
#pragma once

#include "TwPlatformImage.h"

class TwFilter {
public:
    virtual ~TwFilter() = default;
    virtual void setDefaults() = 0;
    TwPlatformImage outputImage(const TwPlatformImage& input) const;

protected:
    // May throw vips::VError; outputImage() turns that into none.
    virtual vips::VImage process(const vips::VImage& input) const = 0;
};
