// Lanczos scaling to an exact pixel size, with shrink-on-load whenever the
// image is still the plain decode of a file (the JPEG or WebP decoder then
// reduces while decoding, so a 12-megapixel photo never lives in memory at
// full size for a thumbnail).
//
//   Stretch: exactly W×H, proportions ignored.
//   Fill:    cover scale (the larger of W/w and H/h), then a centred crop to
//            exactly W×H that never leaves the scaled image.
//   Fit:     the largest size within W×H with the image's proportions.
#pragma once

#include "TwPlatformImage.h"

enum class TwScaleMode { Stretch, Fill, Fit };

// Fractional sizes round to the nearest pixel, at least 1.
int TwRoundPixelSize(double size);

// None for none, for a target over the pixel limit, or when scaling fails.
TwPlatformImage TwScaleImage(const TwPlatformImage& image, int width, int height, TwScaleMode mode);

// The crop origin that centres a W×H window in a scaledW×scaledH image,
// rounded to the nearest pixel and kept inside the image.
int TwCentredCropOrigin(double scaledSize, int targetSize);

