// The settings dictionary of an image: every adjustment, stylising filter,
// the comic flag, the overlay effect and the preset name, all as text:
//   "id" (TW_EFFECT_IDENTIFIER, never read), "imageName" (source file name,
//   never read), numbers as "%f" ("contrast", "blur", "gamma", "sharpeness",
//   "noiseReductionLevel", "noiseReductionSharpness", "exposure", "hue",
//   "saturation", "brightness", "posturize", "glass", "crystalize",
//   "edgeWork", "pointillize", "pixelate", "sepia"), flags as "1"/"0"
//   ("comic", "25Years", "75Years", "50Years", "toyCamera", "lomography")
//   and "effectname" (the preset name, "Untitled" when none).
// The keys are stored words of our files: spellings such as "sharpeness"
// and "posturize" stay. Numbers are written and read locale-independently.
#pragma once

#include "TwPlist.h"

#include <filesystem>
#include <string>

class TwImage;

inline constexpr const char* TW_EFFECT_IDENTIFIER = "TW182987AB09DD0F";

class TwImageSerializer {
public:
    static TwPlistValue newDictionaryFromTwImageEffect(const TwImage& image);
    // The same dictionary with every number at full precision (the shortest
    // text that reads back equal), for giving an image back its exact settings.
    static TwPlistValue exactDictionaryFromTwImageEffect(const TwImage& image);
    // XML property-list text (UTF-8); empty on a serialisation error (logged).
    static std::string newXMLTextFromTwImageEffect(const TwImage& image);

    // Applies a settings dictionary: each number through its setter (whose
    // range check applies: a value outside leaves the setting as it was; an
    // absent, empty or non-numeric value gives the setting's default), then
    // "comic", then the overlay effect (the last true of "25Years",
    // "75Years", "50Years", "toyCamera", "lomography"), then the preset name
    // from "effectname" (unchanged when the key is absent). Nothing happens
    // when the value is not a dictionary; returns whether it was one.
    static bool setTwImageEffectFromDictionary(const TwPlistValue& dictionary, TwImage& image);
    static bool setTwImageEffectFromXMLText(const std::string& xml, TwImage& image);

    static TwWriteResult saveTwImageEffectAsFile(const TwImage& image, const std::filesystem::path& file);
    static bool loadTwImageEffectAsFile(TwImage& image, const std::filesystem::path& file);

private:
    static TwPlistValue dictionaryFromImage(const TwImage& image, bool exact);
};
