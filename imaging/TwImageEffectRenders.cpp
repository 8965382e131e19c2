// The renders of TwImage with a named effect preset: they need the preset
// store, so they live apart from the image's own renders.
#include "TwEffectDictionary.h"
#include "TwImage.h"
#include "TwScopedPreset.h"

// Renders at the source image's own size. An empty or unknown preset name gives the plain render.
TwPlatformImage TwImage::getResultImageWithoutCachingWithEffect(const std::string& presetName) {
    return getResultImageWithoutCachingWithEffectWithSize(presetName, getSourceImageSize());
}

TwPlatformImage TwImage::getResultImageWithoutCachingWithEffectWithSize(const std::string& presetName, TwSize size) {
    // An empty name skips the dictionary lookup. A title the dictionary does not hold also gives
    // no preset, and both cases render the image as it stands.
    const auto preset = presetName.empty() ? std::nullopt : TwEffectDictionary::getDictionaryByTitle(presetName);
    if (!preset) return getResultImageWithoutCaching(size, false);
    // The preset is on the image only while applied lives. It is taken off again once the render
    // below has been returned.
    const TwScopedPreset applied(*this, *preset);
    return getResultImageWithoutCaching(size, false);
}

TwDisplayableImage TwImage::getResultImageWithoutCachingWithEffectAsDisplayImage(const std::string& presetName) {
    return TwImageUtilities::newDisplayImageFromImage(getResultImageWithoutCachingWithEffect(presetName));
}

TwDisplayableImage TwImage::getResultImageWithoutCachingWithEffectWithSizeAsDisplayImage(const std::string& presetName,
                                                                                    TwSize size) {
    return TwImageUtilities::newDisplayImageFromImage(getResultImageWithoutCachingWithEffectWithSize(presetName, size));
}
