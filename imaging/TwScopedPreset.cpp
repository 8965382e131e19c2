/*
 * The constructor swaps an image's effect settings for a preset's, and the destructor restores the
 * saved settings and name.
 */
#include "TwScopedPreset.h"

#include "TwImage.h"
#include "TwImageSerializer.h"

TwScopedPreset::TwScopedPreset(TwImage& image, const TwPlistValue& preset)
    : m_image(image),
      m_savedSettings(TwImageSerializer::exactDictionaryFromTwImageEffect(image)),
      m_savedName(image.getEffectName()) {
    TwImageSerializer::setTwImageEffectFromDictionary(preset, image);
}

TwScopedPreset::~TwScopedPreset() {
    TwImageSerializer::setTwImageEffectFromDictionary(m_savedSettings, m_image);
    m_image.setEffectName(m_savedName);
}
