/*
 * Adds caching and change reporting on top of the filter chain. Each uncached render goes straight
 * to the inherited chain. getResultImage also keeps the render as the displayable image, bumps the
 * version and posts the change notification.
 */
#include "TwImage.h"

#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwRunIds.h"

std::unique_ptr<TwImage> TwImage::initWithFile(const std::string& path) {
    auto image = std::make_unique<TwImage>();
    image->loadImageFromFile(path);
    return image;
}

std::unique_ptr<TwImage> TwImage::initWithPlatformImage(const TwPlatformImage& source) {
    auto image = std::make_unique<TwImage>();
    image->loadImageFromPlatformImage(source);
    return image;
}

TwPlatformImage TwImage::getResultImage(TwSize size, bool aspect) {
    const TwPlatformImage result = getResultImageWithoutCaching(size, aspect);
    cachedImage = TwImageUtilities::newDisplayImageFromImage(result);
    ++imageVersion;
    postChangeNotification();
    return result;
}

TwPlatformImage TwImage::getResultImageWithoutCaching(TwSize size, bool aspect) {
    return TwImageTarnwickFilters::getResultImage(size, aspect);
}

TwDisplayableImage TwImage::getResultImageWithoutCachingAsDisplayImage(TwSize size, bool aspect) {
    return TwImageUtilities::newDisplayImageFromImage(getResultImageWithoutCaching(size, aspect));
}

TwDisplayableImage TwImage::newResultImageAsDisplayImage() {
    // Goes through getResultImage at the source size, so it also replaces the cache, bumps the
    // version and posts the notification.
    return TwImageUtilities::newDisplayImageFromImage(getResultImage(getSourceImageSize(), false));
}

TwDisplayableImage TwImage::newResultImageAsScaledDisplayImage(TwSize size) {
    return TwImageUtilities::newDisplayImageFromImage(getResultImage(size, false));
}

TwDisplayableImage TwImage::getCachedDisplayImage() {
    // An empty cache is filled by a full render at the source size before it is returned.
    if (cachedImage.isEmpty()) refreshImage();
    return cachedImage;
}

void TwImage::refreshImage() { getResultImage(getSourceImageSize(), false); }

void TwImage::postChangeNotification() const {
    TwNotificationCenter::defaultCenter().postObject(TW_IMAGE_CHANGED_NOTIFICATION, this, TwDelivery::Soon);
}

wxString TwImage::imageUID() {
    // The id is taken from getNewUID() on the first request and kept for later calls.
    if (m_imageUID.empty()) m_imageUID = getNewUID();
    return m_imageUID;
}
