#include "TwImageUtilities.h"

TwDisplayableImage TwImageUtilities::newNSImageFromCIImage(const TwPlatformImage& image) {
    return TwDisplayableImage{image, image.width(), image.height()};
}

TwDisplayableImage TwImageUtilities::newNSImageFromCIImageWithSize(const TwPlatformImage& image, TwSize size) {
    if (image.isNone()) return {};
    return TwDisplayableImage{image, TwRoundPixelSize(size.width), TwRoundPixelSize(size.height)};
}

TwPlatformImage TwImageUtilities::getScaledImage(const TwPlatformImage& image, TwSize size, bool aspect) {
    return TwScaleImage(image, TwRoundPixelSize(size.width), TwRoundPixelSize(size.height),
                        aspect ? TwScaleMode::Fill : TwScaleMode::Stretch);
}

TwPlatformImage TwImageUtilities::getFittedImage(const TwPlatformImage& image, TwSize size) {
    return TwScaleImage(image, TwRoundPixelSize(size.width), TwRoundPixelSize(size.height), TwScaleMode::Fit);
}
