// Several blends over one opaque background in a single pass over its
// pixels: the running colour of each pixel goes through every step in turn,
// so a chain of overlays costs one trip through memory instead of one
// composite per step.
//
// Each step gives exactly what a TwBlendFilter of its own would give (the
// composite modes follow libvips composite2's float arithmetic in sRGB,
// premultiplied upper colour, truncation to 8 bits after every step).
// Upper images are stretched to the background's size and fetched a strip
// of rows at a time, so no stretched overlay is held whole in memory.
#pragma once

#include "TwBlendFilter.h"

#include <vector>

struct TwBlendStep {
    TwBlendMode mode;
    TwPlatformImage upper;     // ignored when overItself
    bool overItself = false;   // blends the running image with itself
};

// None when the background or an upper image is none, or a step fails.
TwPlatformImage TwBlendChain(const TwPlatformImage& background, const std::vector<TwBlendStep>& steps);
