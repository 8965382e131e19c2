#include "TwImage.h"

#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwRunIds.h"

std::unique_ptr<TwImage> TwImage::initWithFile(const std::string& path) {
    auto image = std::make_unique<TwImage>();
    image->loadImageFromFile(path);
    return image;
}

std::unique_ptr<TwImage> TwImage::initWithCIImage(const TwPlatformImage& source) {
    auto image = std::make_unique<TwImage>();
    image->loadImageFromCIImage(source);
    return image;
}

TwPlatformImage TwImage::getResultImage(TwSize size, bool aspect) {
    const TwPlatformImage result = getResultImageWithoutCaching(size, aspect);
    cachedImage = TwImageUtilities::newNSImageFromCIImage(result);
    ++imageVersion;
    postChangeNotification();
    return result;
}

TwPlatformImage TwImage::getResultImageWithoutCaching(TwSize size, bool aspect) {
    return TwImageTarnwickFilters::getResultImage(size, aspect);
}

TwDisplayableImage TwImage::getResultImageWithoutCachingAsNSImage(TwSize size, bool aspect) {
    return TwImageUtilities::newNSImageFromCIImage(getResultImageWithoutCaching(size, aspect));
}

TwDisplayableImage TwImage::newResultImageAsNSImage() {
    return TwImageUtilities::newNSImageFromCIImage(getResultImage(getSourceImageSizeAsCGSize(), false));
}

TwDisplayableImage TwImage::newResultImageAsScaledNSImage(TwSize size) {
    return TwImageUtilities::newNSImageFromCIImage(getResultImage(size, false));
}

TwDisplayableImage TwImage::getCachedNSImage() {
    if (cachedImage.isEmpty()) refreshImage();
    return cachedImage;
}

void TwImage::refreshImage() { getResultImage(getSourceImageSizeAsCGSize(), false); }

void TwImage::postChangeNotification() const {
    TwNotificationCenter::defaultCenter().postObject(TW_IMAGE_CHANGED_NOTIFICATION, this, TwDelivery::Soon);
}

wxString TwImage::imageUID() {
    if (m_imageUID.empty()) m_imageUID = getNewUID();
    return m_imageUID;
}
