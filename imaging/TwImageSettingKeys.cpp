/*
 * Applies one text-valued setting to an image by its key, and lists every key. Number keys are
 * looked up first and their text is parsed. Any other key must carry exactly "0" or "1", and is
 * then either the comic flag or one of the overlay effects.
 */
#include "TwImageSettingKeys.h"

#include "TwImage.h"
#include "TwNumbers.h"

#include <functional>
#include <map>

namespace {

using NumberSetter = std::function<void(TwImage&, float)>;

// Each std::function wraps a member-function setter so it can be called with the image as its
// first argument; any range check happens inside the setter.
const std::map<std::string, NumberSetter>& numberSetters() {
    static const std::map<std::string, NumberSetter> setters{
        {"contrast", &TwImage::setContrast},
        {"blur", &TwImage::setBlur},
        {"gamma", &TwImage::setGamma},
        {"sharpeness", &TwImage::setSharpeness},
        {"noiseReductionLevel", &TwImage::setNoiseReductionLevel},
        {"noiseReductionSharpness", &TwImage::setNoiseReductionSharpness},
        {"exposure", &TwImage::setExposure},
        {"hue", &TwImage::setHue},
        {"saturation", &TwImage::setSaturation},
        {"brightness", &TwImage::setBrightness},
        {"posturize", &TwImage::setPosturize},
        {"glass", &TwImage::setGlass},
        {"crystalize", &TwImage::setCrystalize},
        {"edgeWork", &TwImage::setEdgeWork},
        {"pointillize", &TwImage::setPointillize},
        {"pixelate", &TwImage::setPixelate},
        {"sepia", &TwImage::setSepia},
    };
    return setters;
}

const std::map<std::string, TwOverlayEffect>& effectKeys() {
    static const std::map<std::string, TwOverlayEffect> keys{
        {"25Years", TwOverlayEffect::Years25},   {"75Years", TwOverlayEffect::Years75},
        {"50Years", TwOverlayEffect::Years50},   {"toyCamera", TwOverlayEffect::ToyCamera},
        {"lomography", TwOverlayEffect::Lomography},
    };
    return keys;
}

}  // namespace

// The numbers in the same order as the serializer's table, then "comic", then the five effects.
const std::vector<std::string>& TwImageSettingKeys() {
    static const std::vector<std::string> keys{
        "contrast", "blur", "gamma", "sharpeness", "noiseReductionLevel", "noiseReductionSharpness",
        "exposure", "hue", "saturation", "brightness", "posturize", "glass", "crystalize", "edgeWork",
        "pointillize", "pixelate", "sepia", "comic", "25Years", "75Years", "50Years", "toyCamera", "lomography"};
    return keys;
}

bool TwApplyImageSetting(TwImage& image, const std::string& key, const std::string& value) {
    if (const auto setter = numberSetters().find(key); setter != numberSetters().end()) {
        const auto number = TwParseDouble(value);
        // An unparsable number returns false and leaves the image as it was.
        if (!number) return false;
        // The parsed double is narrowed to float, the type the setter signature takes.
        setter->second(image, static_cast<float>(*number));
        return true;
    }
    // This check runs before the key is resolved, so "true" or "1.0" for a flag key returns false
    // with no change, and so does any unknown key.
    if (value != "0" && value != "1") return false;
    const bool on = value == "1";
    if (key == "comic") {
        image.setComic(on);
        return true;
    }
    const auto effect = effectKeys().find(key);
    if (effect == effectKeys().end()) return false;
    // Enabling one effect switches off any other, so applying "toyCamera"="1" after "50Years"="1"
    // leaves only toy camera on.
    if (on) image.enableEffect(effect->second);
    else image.disableEffect(effect->second);
    return true;
}
