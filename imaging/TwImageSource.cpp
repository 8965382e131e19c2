/*
 * Holds the source photo with its path and name, and produces the bottom render that the filter
 * layers build on.
 */
#include "TwImageSource.h"

#include "platform/TwImageDecoder.h"
#include "TwText.h"

bool TwImageSource::loadImageFromFile(const std::string& path) {
    // Clearing before decoding means a failed load leaves no source, while path and name are
    // replaced only on success.
    clearSourceImage();
    TwPlatformImage decoded = TwDecodeImageFile(path);
    if (decoded.isNone()) return false;
    sourceImage = std::move(decoded);
    sourceFilePath = path;
    sourceFileName = TwLastPathComponent(path);
    return true;
}

void TwImageSource::loadImageFromPlatformImage(const TwPlatformImage& image) {
    clearSourceImage();
    // Path and name are left as they were.
    sourceImage = image;
}

void TwImageSource::clearSourceImage() { sourceImage = TwPlatformImage(); }

TwDisplayableImage TwImageSource::newSourceImageAsDisplayImage() const {
    if (!hasSourceImage()) return {};
    return TwImageUtilities::newDisplayImageFromImage(sourceImage);
}

void TwImageSource::setSourceFileName(const std::string& name) { sourceFileName = TwLastPathComponent(name); }

TwPlatformImage TwImageSource::getResultImage(TwSize size, bool aspect) {
    if (!hasSourceImage()) return {};
    // For example, a 4000×3000 source asked for 4000.4×3000 without aspect rounds to its own size
    // and takes the fresh-decode path; with aspect set, it is always scaled.
    const bool ownSize = !aspect && TwRoundPixelSize(size.width) == sourceImage.width() &&
                         TwRoundPixelSize(size.height) == sourceImage.height();
    // A fresh decode for a full-size render, so the kept source never holds
    // a full-resolution decode after the render is gone.
    if (ownSize && !sourceImage.originFile().empty()) return TwDecodeImageFile(sourceImage.originFile());
    return TwImageUtilities::getScaledImage(sourceImage, size, aspect);
}
