// The export settings dictionary, all values text: "name", "renamePrefix";
// numbers as "%f" ("jpgCompressionFactor", "customSizeWidth",
// "customSizeHeight", "customSizeWidthPercent", "customSizeHeightPercent");
// flags as "1"/"0" ("retainAspect", "doNotRenameFile", "onlyMakeSmaller");
// integers ("outputSizeOption", "outputFileType", "namingOption",
// "overwriteOption"); and "id". outputDir and effectName are not part of it.
// Numbers are written and read locale-independently. Reading ignores "id";
// a missing or unreadable value gives the field's default.
#pragma once

#include "TwImageExportSettings.h"
#include "TwPlist.h"

#include <filesystem>
#include <string>

class TwImageExportSettingsSerializer {
public:
    static TwPlistValue newDictionaryFromTwExportSettings(const TwImageExportSettings& settings);
    // XML property-list text (UTF-8); empty on a serialisation error (logged).
    static std::string newXMLTextFromTwExportSettings(const TwImageExportSettings& settings);

    // Sets every dictionary field of settings; outputDir and effectName stay.
    // False (settings unchanged) when the value is not a dictionary.
    static bool setTwExportSettingsFromDictionary(const TwPlistValue& dictionary, TwImageExportSettings& settings);
    static bool setTwExportSettingsFromXMLText(const std::string& xml, TwImageExportSettings& settings);

    // Written atomically; a failed write leaves the old file.
    static TwWriteResult saveTwExportSettingsAsFile(const TwImageExportSettings& settings,
                                                    const std::filesystem::path& file);
    static bool loadTwExportSettingsAsFile(TwImageExportSettings& settings, const std::filesystem::path& file);

    // A fresh record (defaults) with the dictionary loaded into it.
    static TwImageExportSettings settingsFromDictionary(const TwPlistValue& dictionary);
};
