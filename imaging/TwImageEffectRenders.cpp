// The renders of TwImage with a named effect preset: they need the preset
// store, so they live apart from the image's own renders.
#include "TwEffectDictionary.h"
#include "TwImage.h"
#include "TwScopedPreset.h"

TwPlatformImage TwImage::getResultImageWithoutCachingWithEffect(const std::string& presetName) {
    return getResultImageWithoutCachingWithEffectWithSize(presetName, getSourceImageSizeAsCGSize());
}

TwPlatformImage TwImage::getResultImageWithoutCachingWithEffectWithSize(const std::string& presetName, TwSize size) {
    const auto preset = presetName.empty() ? std::nullopt : TwEffectDictionary::getDictionaryByTitle(presetName);
    if (!preset) return getResultImageWithoutCaching(size, false);
    const TwScopedPreset applied(*this, *preset);
    return getResultImageWithoutCaching(size, false);
}

TwDisplayableImage TwImage::getResultImageWithoutCachingWithEffectAsNSImage(const std::string& presetName) {
    return TwImageUtilities::newNSImageFromCIImage(getResultImageWithoutCachingWithEffect(presetName));
}

TwDisplayableImage TwImage::getResultImageWithoutCachingWithEffectWithSizeAsNSImage(const std::string& presetName,
                                                                                    TwSize size) {
    return TwImageUtilities::newNSImageFromCIImage(getResultImageWithoutCachingWithEffectWithSize(presetName, size));
}
