// Sobel gradient magnitude of the luma of an image after a box smoothing of
// the given radius (0 for none), shared by edge work and the comic effect.
#pragma once

#include "TwPixelBuffer.h"

#include <vector>

// One value per pixel, row-major, 0 for flat areas; a step from black to
// white gives about 1020.
std::vector<float> TwSobelMagnitude(const TwPixelBuffer& pixels, int smoothRadius);
