// Scaling of lazy images for the image model and wrappers into displayable
// images. Class operations only.
//
//   getScaledImage(image, W, H, aspect=false): exactly W×H (stretched); the
//     image itself when it already has that size.
//   getScaledImage(image, W, H, aspect=true): cover scale and a centred crop,
//     exactly W×H.
// Fractional sizes round to the nearest pixel, at least 1. A file decode is
// reduced while decoding (shrink-on-load).
#pragma once

#include "platform/TwImageScaler.h"
#include "TwDisplayableImage.h"

struct TwSize {
    float width = 0;
    float height = 0;
};

class TwImageUtilities {
public:
    static TwDisplayableImage newDisplayImageFromImage(const TwPlatformImage& image);
    static TwDisplayableImage newDisplayImageFromImageWithSize(const TwPlatformImage& image, TwSize size);
    static TwPlatformImage getScaledImage(const TwPlatformImage& image, TwSize size, bool aspect);
};
