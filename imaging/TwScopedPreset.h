// Applies an effect preset's settings dictionary to an image for one scope
// and then gives the image back its own settings and preset name:
//
//   { TwScopedPreset preset(image, *TwEffectDictionary::getDictionaryByTitle("Sepia"));
//     render = image.getResultImageWithoutCaching(size, false); }
#pragma once

#include "TwPlist.h"

#include <string>

class TwImage;

class TwScopedPreset {
public:
    TwScopedPreset(TwImage& image, const TwPlistValue& preset);
    ~TwScopedPreset();
    TwScopedPreset(const TwScopedPreset&) = delete;
    TwScopedPreset& operator=(const TwScopedPreset&) = delete;

private:
    TwImage& m_image;
    TwPlistValue m_savedSettings;
    std::string m_savedName;
};
