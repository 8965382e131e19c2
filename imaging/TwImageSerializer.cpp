/*
 * Converts an image's settings to and from a property-list dictionary, XML text or a file. Writing
 * walks two fixed tables, one of number keys with their getters and defaults and one of
 * overlay-effect keys, and stores every value as text. Reading walks the same tables in the same
 * order and hands each number to TwApplyImageSetting, so the setters' own range checks decide what
 * is kept. The XML and file routines only convert or read, then reuse the dictionary routines.
 */
#include "TwImageSerializer.h"

#include "TwImage.h"
#include "TwImageSettingKeys.h"
#include "TwNumbers.h"
#include "TwTraceLog.h"


#include <array>

namespace {

// Pairs a stored key with the getter used when writing and the default used when reading a missing
// or non-numeric value.
struct NumberKey {
    const char* key;
    float (TwImage::*get)() const;
    float defaultValue;
};

// In the order they are applied.
const std::array<NumberKey, 17>& numberKeys() {
    // Built once on first call. This order is also the order in which values reach their setters
    // when a dictionary is read.
    static const std::array<NumberKey, 17> keys{{
        {"contrast", &TwImage::getContrast, CONTRAST_DEFAULT},
        {"blur", &TwImage::getBlur, GB_INPUTRADIUS_DEFAULT},
        {"gamma", &TwImage::getGamma, GA_INPUTPOWER_DEFAULT},
        {"sharpeness", &TwImage::getSharpeness, SL_INPUTSHARPNESS_DEFAULT},
        {"noiseReductionLevel", &TwImage::getNoiseReductionLevel, NR_INPUTNOISELEVEL_DEFAULT},
        {"noiseReductionSharpness", &TwImage::getNoiseReductionSharpness, NR_INPUTSHARPNESS_DEFAULT},
        {"exposure", &TwImage::getExposure, EXPOSURE_DEFAULT},
        {"hue", &TwImage::getHue, HUE_DEFAULT},
        {"saturation", &TwImage::getSaturation, SATURATION_DEFAULT},
        {"brightness", &TwImage::getBrightness, BRIGHTNESS_DEFAULT},
        {"posturize", &TwImage::getPosturize, POSTERIZE_DEFAULT},
        {"glass", &TwImage::getGlass, GLASS_DEFAULT},
        {"crystalize", &TwImage::getCrystalize, CRYSTALISE_DEFAULT},
        {"edgeWork", &TwImage::getEdgeWork, EDGEWORKRADIUS_DEFAULT},
        {"pointillize", &TwImage::getPointillize, POINTILLIZE_RADIUS_DEFAULT},
        {"pixelate", &TwImage::getPixelate, PIXELATE_DEFAULT},
        {"sepia", &TwImage::getSepia, SEPIA_DEFAULT},
    }};
    return keys;
}

struct EffectKey {
    const char* key;
    TwOverlayEffect effect;
};

// In the order they are applied: the last true one wins.
constexpr std::array<EffectKey, 5> kEffectKeys{{
    {"25Years", TwOverlayEffect::Years25},
    {"75Years", TwOverlayEffect::Years75},
    {"50Years", TwOverlayEffect::Years50},
    {"toyCamera", TwOverlayEffect::ToyCamera},
    {"lomography", TwOverlayEffect::Lomography},
}};

// Every value goes into the dictionary as a string, numbers and flags included.
TwPlistValue text(const std::string& value) { return TwPlistValue::string(value); }
TwPlistValue flag(bool on) { return text(on ? "1" : "0"); }

// An integer counts as on when nonzero, so 2 reads as true; any other value falls back to its
// boolean reading, with false as the fallback.
bool readFlag(const TwPlistValue& value) {
    if (const auto number = value.asInteger()) return *number != 0;
    return value.asBool(false);
}

}  // namespace

TwPlistValue TwImageSerializer::newDictionaryFromTwImageEffect(const TwImage& image) {
    return dictionaryFromImage(image, false);
}

TwPlistValue TwImageSerializer::exactDictionaryFromTwImageEffect(const TwImage& image) {
    return dictionaryFromImage(image, true);
}

// When exact is set, numbers use TwFormatDouble; otherwise they get six fixed decimals, so 1.0f is
// written as "1.000000" and 0.1234567 as "0.123457".
TwPlistValue TwImageSerializer::dictionaryFromImage(const TwImage& image, bool exact) {
    TwPlistValue dictionary = TwPlistValue::dictionary();
    dictionary.set("id", TW_EFFECT_IDENTIFIER);
    // The name goes through TwPlistCleanString before it is stored; reading never looks at this
    // key.
    dictionary.set("imageName", text(TwPlistCleanString(image.getSourceFileName())));
    for (const NumberKey& number : numberKeys()) {
        const float value = (image.*number.get)();
        dictionary.set(number.key, text(exact ? TwFormatDouble(value) : TwFormatFixed(value, 6)));
    }
    dictionary.set("comic", flag(image.getDoComic()));
    // Each of the five effect keys is written, on or off.
    for (const EffectKey& effect : kEffectKeys) dictionary.set(effect.key, flag(image.isEffectEnabled(effect.effect)));
    dictionary.set("effectname", text(TwPlistCleanString(image.getEffectName())));
    return dictionary;
}

std::string TwImageSerializer::newXMLTextFromTwImageEffect(const TwImage& image) {
    std::string xml = TwPlistToXml(newDictionaryFromTwImageEffect(image));
    // An empty result is taken as the writer's failure; it is logged and the empty text is still
    // returned.
    if (xml.empty()) TS_LOG(TS_ERROR, "Error serializing TwImage in TwImageSerializer: the property list writer failed");
    return xml;
}

bool TwImageSerializer::setTwImageEffectFromDictionary(const TwPlistValue& dictionary, TwImage& image) {
    // A non-dictionary leaves the image untouched.
    if (!dictionary.isDictionary()) return false;
    for (const NumberKey& number : numberKeys()) {
        // A missing key or a non-numeric value yields the table's default, which is then applied
        // like any value read from the dictionary.
        const double value = dictionary.get(number.key).asDouble(number.defaultValue);
        // The double is turned back into text because TwApplyImageSetting takes text; it parses
        // the text again and narrows it to float.
        TwApplyImageSetting(image, number.key, TwFormatDouble(value));
    }
    image.setComic(readFlag(dictionary.get("comic")));
    // Clearing first makes the result depend only on the dictionary: with every effect key false
    // or absent, no effect stays on. Because enableEffect switches off the others, the last true
    // key in table order wins; for example, "25Years" and "lomography" both true leaves
    // lomography.
    image.disableAllEffects();
    for (const EffectKey& effect : kEffectKeys)
        if (readFlag(dictionary.get(effect.key))) image.enableEffect(effect.effect);
    // find rather than get, so an absent key keeps the current name while a present one is always
    // applied.
    if (const TwPlistValue* name = dictionary.find("effectname")) image.setEffectName(name->asString());
    return true;
}

bool TwImageSerializer::setTwImageEffectFromXMLText(const std::string& xml, TwImage& image) {
    const auto dictionary = TwPlistFromXml(xml);
    // A parse failure returns false before anything is applied.
    return dictionary && setTwImageEffectFromDictionary(*dictionary, image);
}

TwWriteResult TwImageSerializer::saveTwImageEffectAsFile(const TwImage& image, const std::filesystem::path& file) {
    // Files are written in the six-decimal form, not the exact one.
    return TwPlistWriteFile(file, newDictionaryFromTwImageEffect(image));
}

bool TwImageSerializer::loadTwImageEffectAsFile(TwImage& image, const std::filesystem::path& file) {
    const auto dictionary = TwPlistReadFile(file);
    // An unreadable file leaves the image untouched and returns false.
    return dictionary && setTwImageEffectFromDictionary(*dictionary, image);
}
