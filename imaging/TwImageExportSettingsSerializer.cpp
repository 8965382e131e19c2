/*
 * Converts TwImageExportSettings to and from a property-list dictionary whose values are all text.
 * Four tables of key and member pointer let writing and reading walk the same fields in the same
 * order. Writing stores each field as a string plus an identifier. Reading takes a default
 * record's values as fallbacks, used for each key that is missing, unreadable or out of range. The
 * XML and file helpers only put the property-list parser or writer around these two steps.
 */
#include "TwImageExportSettingsSerializer.h"

#include "TwNumbers.h"
#include "TwTraceLog.h"


#include <limits>

namespace {

// Pairs a dictionary key with a pointer to the member it fills, so one loop per kind serves both
// directions.
template <class T>
struct Field {
    const char* key;
    T TwImageExportSettings::*member;
};

// The dictionary's fields by kind, in the order they are written.
constexpr Field<std::string> kTexts[] = {{"name", &TwImageExportSettings::name},
                                         {"renamePrefix", &TwImageExportSettings::renamePrefix}};
// A field added to these tables is both written and read. sameDictionaryFields lists its fields
// separately, so a field missing there is ignored when runs are compared.
constexpr Field<float> kNumbers[] = {{"jpgCompressionFactor", &TwImageExportSettings::jpgCompressionFactor},
                                     {"customSizeWidth", &TwImageExportSettings::customSizeWidth},
                                     {"customSizeHeight", &TwImageExportSettings::customSizeHeight},
                                     {"customSizeWidthPercent", &TwImageExportSettings::customSizeWidthPercent},
                                     {"customSizeHeightPercent", &TwImageExportSettings::customSizeHeightPercent}};
constexpr Field<bool> kFlags[] = {{"retainAspect", &TwImageExportSettings::retainAspect},
                                  {"doNotRenameFile", &TwImageExportSettings::doNotRenameFile},
                                  {"onlyMakeSmaller", &TwImageExportSettings::onlyMakeSmaller}};
constexpr Field<int> kIntegers[] = {{"outputSizeOption", &TwImageExportSettings::outputSizeOption},
                                    {"outputFileType", &TwImageExportSettings::outputFileType},
                                    {"namingOption", &TwImageExportSettings::namingOption},
                                    {"overwriteOption", &TwImageExportSettings::overwriteOption}};

// A value asInteger cannot give, or one beyond int's range, yields the fallback instead of a
// wrapped number.
int readInt(const TwPlistValue& value, int fallback) {
    const auto number = value.asInteger();
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(*number);
}

// Values beyond float's finite range give the fallback, so the cast cannot overflow.
float readFloat(const TwPlistValue& value, float fallback) {
    const auto number = value.asDouble();
    if (!number || *number < -std::numeric_limits<float>::max() || *number > std::numeric_limits<float>::max())
        return fallback;
    return static_cast<float>(*number);
}

// A missing key gives the fallback. Any other value goes through asString with the same fallback.
std::string readText(const TwPlistValue& value, const std::string& fallback) {
    return value.isNone() ? fallback : value.asString(fallback);
}

}  // namespace

TwPlistValue TwImageExportSettingsSerializer::newDictionaryFromTwExportSettings(
    const TwImageExportSettings& settings) {
    TwPlistValue dictionary = TwPlistValue::dictionary();
    // Written on every save; reading never looks at it.
    dictionary.set("id", TW_EXPORT_SETTINGS_IDENTIFIER);
    for (const auto& field : kTexts)
        dictionary.set(field.key, TwPlistValue::string(TwPlistCleanString(settings.*field.member)));
    for (const auto& field : kNumbers)
        dictionary.set(field.key, TwPlistValue::string(TwFormatFixed(settings.*field.member, 6)));
    for (const auto& field : kFlags)
        dictionary.set(field.key, TwPlistValue::string(std::string(settings.*field.member ? "1" : "0")));
    for (const auto& field : kIntegers)
        dictionary.set(field.key, TwPlistValue::string(std::to_string(settings.*field.member)));
    return dictionary;
}

std::string TwImageExportSettingsSerializer::newXMLTextFromTwExportSettings(const TwImageExportSettings& settings) {
    // An empty string signals a writer failure; it is logged here and still returned.
    std::string xml = TwPlistToXml(newDictionaryFromTwExportSettings(settings));
    if (xml.empty())
        TS_LOG(TS_ERROR, "Error serializing TwImage in TwExportSettingsSerializer: the property list writer failed");
    return xml;
}

bool TwImageExportSettingsSerializer::setTwExportSettingsFromDictionary(const TwPlistValue& dictionary,
                                                                         TwImageExportSettings& settings) {
    if (!dictionary.isDictionary()) return false;
    // A default-constructed record supplies each field's fallback, so a dictionary without some
    // key still loads. For example, with no "namingOption" the field becomes 0.
    const TwImageExportSettings defaults;
    for (const auto& field : kTexts)
        settings.*field.member = readText(dictionary.get(field.key), defaults.*field.member);
    for (const auto& field : kNumbers)
        settings.*field.member = readFloat(dictionary.get(field.key), defaults.*field.member);
    for (const auto& field : kFlags)
        settings.*field.member = dictionary.get(field.key).asBool(defaults.*field.member);
    for (const auto& field : kIntegers)
        settings.*field.member = readInt(dictionary.get(field.key), defaults.*field.member);
    return true;
}

bool TwImageExportSettingsSerializer::setTwExportSettingsFromXMLText(const std::string& xml,
                                                                     TwImageExportSettings& settings) {
    const auto dictionary = TwPlistFromXml(xml);
    // Settings are left unchanged when the text does not parse or its root is not a dictionary.
    return dictionary && setTwExportSettingsFromDictionary(*dictionary, settings);
}

TwWriteResult TwImageExportSettingsSerializer::saveTwExportSettingsAsFile(const TwImageExportSettings& settings,
                                                                          const std::filesystem::path& file) {
    return TwPlistWriteFile(file, newDictionaryFromTwExportSettings(settings));
}

bool TwImageExportSettingsSerializer::loadTwExportSettingsAsFile(TwImageExportSettings& settings,
                                                                 const std::filesystem::path& file) {
    const auto dictionary = TwPlistReadFile(file);
    // As with XML text: an unreadable file or a non-dictionary root leaves settings untouched.
    return dictionary && setTwExportSettingsFromDictionary(*dictionary, settings);
}

TwImageExportSettings TwImageExportSettingsSerializer::settingsFromDictionary(const TwPlistValue& dictionary) {
    TwImageExportSettings settings;
    // The result is ignored: a value that is not a dictionary yields a record of plain defaults.
    setTwExportSettingsFromDictionary(dictionary, settings);
    return settings;
}
