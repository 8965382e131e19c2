/*
 * Wraps images into displayable images and scales them to a pixel size rounded from the requested
 * size.
 */
#include "TwImageUtilities.h"

TwDisplayableImage TwImageUtilities::newDisplayImageFromImage(const TwPlatformImage& image) {
    // Uses the image's own pixel size.
    return TwDisplayableImage{image, image.width(), image.height()};
}

TwDisplayableImage TwImageUtilities::newDisplayImageFromImageWithSize(const TwPlatformImage& image, TwSize size) {
    if (image.isNone()) return {};
    return TwDisplayableImage{image, TwRoundPixelSize(size.width), TwRoundPixelSize(size.height)};
}

TwPlatformImage TwImageUtilities::getScaledImage(const TwPlatformImage& image, TwSize size, bool aspect) {
    return TwScaleImage(image, TwRoundPixelSize(size.width), TwRoundPixelSize(size.height),
                        aspect ? TwScaleMode::Fill : TwScaleMode::Stretch);
}
