#include "TwImageExportSettingsSerializer.h"

#include "TraceSystem.h"
#include "TwNumbers.h"

#include <wx/thread.h>

#include <limits>

namespace {

std::string flagText(bool on) { return on ? "1" : "0"; }

int readInt(const TwPlistValue& dictionary, const char* key, int fallback) {
    const auto value = dictionary.get(key).asInteger();
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(*value);
}

float readFloat(const TwPlistValue& dictionary, const char* key, float fallback) {
    const auto value = dictionary.get(key).asDouble();
    if (!value || *value < -std::numeric_limits<float>::max() || *value > std::numeric_limits<float>::max())
        return fallback;
    return static_cast<float>(*value);
}

bool readFlag(const TwPlistValue& dictionary, const char* key, bool fallback) {
    return dictionary.get(key).asBool(fallback);
}

std::string readText(const TwPlistValue& dictionary, const char* key, const std::string& fallback) {
    const TwPlistValue& value = dictionary.get(key);
    return value.isNone() ? fallback : value.asString(fallback);
}

}  // namespace

TwPlistValue TwImageExportSettingsSerializer::newNSMutableDictionaryFromTwExportSettings(
    const TwImageExportSettings& settings) {
    TwPlistValue dictionary = TwPlistValue::dictionary();
    dictionary.set("id", TW_EXPORT_SETTINGS_IDENTIFIER);
    dictionary.set("name", TwPlistValue::string(TwPlistCleanString(settings.name)));
    dictionary.set("renamePrefix", TwPlistValue::string(TwPlistCleanString(settings.renamePrefix)));
    dictionary.set("jpgCompressionFactor", TwPlistValue::string(TwFormatFixed(settings.jpgCompressionFactor, 6)));
    dictionary.set("customSizeWidth", TwPlistValue::string(TwFormatFixed(settings.customSizeWidth, 6)));
    dictionary.set("customSizeHeight", TwPlistValue::string(TwFormatFixed(settings.customSizeHeight, 6)));
    dictionary.set("customSizeWidthPercent", TwPlistValue::string(TwFormatFixed(settings.customSizeWidthPercent, 6)));
    dictionary.set("customSizeHeightPercent",
                   TwPlistValue::string(TwFormatFixed(settings.customSizeHeightPercent, 6)));
    dictionary.set("retainAspect", TwPlistValue::string(flagText(settings.retainAspect)));
    dictionary.set("doNotRenameFile", TwPlistValue::string(flagText(settings.doNotRenameFile)));
    dictionary.set("onlyMakeSmaller", TwPlistValue::string(flagText(settings.onlyMakeSmaller)));
    dictionary.set("outputSizeOption", TwPlistValue::string(std::to_string(settings.outputSizeOption)));
    dictionary.set("outputFileType", TwPlistValue::string(std::to_string(settings.outputFileType)));
    dictionary.set("namingOption", TwPlistValue::string(std::to_string(settings.namingOption)));
    dictionary.set("overwriteOption", TwPlistValue::string(std::to_string(settings.overwriteOption)));
    return dictionary;
}

std::string TwImageExportSettingsSerializer::newNSStringFromTwExportSettings(const TwImageExportSettings& settings) {
    std::string xml = TwPlistToXml(newNSMutableDictionaryFromTwExportSettings(settings));
    if (xml.empty())
        TS_LOG(TS_ERROR, "Error serializing TwImage in TwExportSettingsSerializer: the property list writer failed");
    return xml;
}

bool TwImageExportSettingsSerializer::setTwExportSettingsFromNSDictionary(const TwPlistValue& dictionary,
                                                                         TwImageExportSettings& settings) {
    if (!dictionary.isDictionary()) return false;
    const TwImageExportSettings defaults;
    settings.name = readText(dictionary, "name", defaults.name);
    settings.renamePrefix = readText(dictionary, "renamePrefix", defaults.renamePrefix);
    settings.jpgCompressionFactor = readFloat(dictionary, "jpgCompressionFactor", defaults.jpgCompressionFactor);
    settings.customSizeWidth = readFloat(dictionary, "customSizeWidth", defaults.customSizeWidth);
    settings.customSizeHeight = readFloat(dictionary, "customSizeHeight", defaults.customSizeHeight);
    settings.customSizeWidthPercent = readFloat(dictionary, "customSizeWidthPercent", defaults.customSizeWidthPercent);
    settings.customSizeHeightPercent =
        readFloat(dictionary, "customSizeHeightPercent", defaults.customSizeHeightPercent);
    settings.retainAspect = readFlag(dictionary, "retainAspect", defaults.retainAspect);
    settings.doNotRenameFile = readFlag(dictionary, "doNotRenameFile", defaults.doNotRenameFile);
    settings.onlyMakeSmaller = readFlag(dictionary, "onlyMakeSmaller", defaults.onlyMakeSmaller);
    settings.outputSizeOption = readInt(dictionary, "outputSizeOption", defaults.outputSizeOption);
    settings.outputFileType = readInt(dictionary, "outputFileType", defaults.outputFileType);
    settings.namingOption = readInt(dictionary, "namingOption", defaults.namingOption);
    settings.overwriteOption = readInt(dictionary, "overwriteOption", defaults.overwriteOption);
    return true;
}

bool TwImageExportSettingsSerializer::setTwExportSettingsFromNSString(const std::string& xml,
                                                                     TwImageExportSettings& settings) {
    const auto dictionary = TwPlistFromXml(xml);
    return dictionary && setTwExportSettingsFromNSDictionary(*dictionary, settings);
}

TwWriteResult TwImageExportSettingsSerializer::saveTwExportSettingsAsFile(const TwImageExportSettings& settings,
                                                                         const std::filesystem::path& file) {
    return TwPlistWriteFile(file, newNSMutableDictionaryFromTwExportSettings(settings));
}

bool TwImageExportSettingsSerializer::loadTwExportSettingsAsFile(TwImageExportSettings& settings,
                                                                const std::filesystem::path& file) {
    const auto dictionary = TwPlistReadFile(file);
    return dictionary && setTwExportSettingsFromNSDictionary(*dictionary, settings);
}

TwImageExportSettings TwImageExportSettingsSerializer::settingsFromDictionary(const TwPlistValue& dictionary) {
    TwImageExportSettings settings;
    setTwExportSettingsFromNSDictionary(dictionary, settings);
    return settings;
}
