/*
 * Tests the export settings record and its serializer: the defaults, the dictionary of text values
 * it writes, text and file round trips under a comma-decimal locale, and the fallbacks for bad
 * input. unusualSettings gives a value that differs from the defaults in every stored field, so
 * each round trip can detect a field that was lost. outputDir and effectName are kept out of the
 * dictionary. That is why sameDictionaryFields ignores them while operator== does not.
 */
#include "ScopedLocale.h"
#include "TestSupport.h"
#include "TwImageExportSettingsSerializer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

using Serializer = TwImageExportSettingsSerializer;

// Every field stored in the dictionary differs from its default here, and the floats have
// fractions, so a lost or rounded field shows up.
TwImageExportSettings unusualSettings() {
    TwImageExportSettings s;
    s.outputSizeOption = 4;
    s.customSizeWidth = 333.5f;
    s.customSizeHeight = 120.25f;
    s.customSizeWidthPercent = 50.0f;
    s.customSizeHeightPercent = 12.5f;
    s.retainAspect = false;
    s.onlyMakeSmaller = false;
    s.outputFileType = 4;
    s.jpgCompressionFactor = 0.85f;
    s.doNotRenameFile = true;
    s.namingOption = 5;
    s.overwriteOption = 2;
    s.name = "Thumbnails";
    s.renamePrefix = "trip";
    return s;
}

}  // namespace

TEST(ExportSettings, DefaultsAreTheDocumentedOnes) {
    const TwImageExportSettings s;
    EXPECT_EQ(s.outputSizeOption, 2);
    EXPECT_EQ(s.customSizeWidth, 150.0f);
    EXPECT_EQ(s.customSizeHeight, 150.0f);
    EXPECT_EQ(s.customSizeWidthPercent, 100.0f);
    EXPECT_EQ(s.customSizeHeightPercent, 100.0f);
    EXPECT_TRUE(s.retainAspect);
    EXPECT_TRUE(s.onlyMakeSmaller);
    EXPECT_EQ(s.outputFileType, 0);
    EXPECT_EQ(s.jpgCompressionFactor, 1.0f);
    EXPECT_FALSE(s.doNotRenameFile);
    EXPECT_EQ(s.namingOption, 0);
    EXPECT_EQ(s.overwriteOption, 0);
    EXPECT_EQ(s.name, "Default");
    EXPECT_EQ(s.outputDir, "");
    EXPECT_EQ(s.renamePrefix, "image");
    EXPECT_EQ(s.effectName, "");
}

TEST(ExportSettings, DictionaryHoldsEveryKeyAsTextUnderAGermanLocale) {
    // Under a German locale, numbers must still be written with a point and six decimals.
    FOLIOSET_GERMAN_LOCALE(german);
    TwImageExportSettings s = unusualSettings();
    s.outputDir = "/somewhere";
    s.effectName = "Sepia";
    const TwPlistValue d = Serializer::newDictionaryFromTwExportSettings(s);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"id", "TW1829AFC990F"},
        {"name", "Thumbnails"},
        {"renamePrefix", "trip"},
        {"jpgCompressionFactor", "0.850000"},
        {"customSizeWidth", "333.500000"},
        {"customSizeHeight", "120.250000"},
        {"customSizeWidthPercent", "50.000000"},
        {"customSizeHeightPercent", "12.500000"},
        {"retainAspect", "0"},
        {"doNotRenameFile", "1"},
        {"onlyMakeSmaller", "0"},
        {"outputSizeOption", "4"},
        {"outputFileType", "4"},
        {"namingOption", "5"},
        {"overwriteOption", "2"},
    };
    // Fifteen entries: the two unstored fields, outputDir and effectName, never appear even when
    // set.
    ASSERT_EQ(d.entries().size(), expected.size());  // no outputDir, no effectName
    for (const auto& [key, text] : expected) {
        // Every value is stored as a string, the integers and booleans included.
        ASSERT_TRUE(d.get(key).isString()) << key;
        EXPECT_EQ(d.get(key).asString(), text) << key;
    }
}

TEST(ExportSettings, TextAndFileRoundTripUnderAGermanLocale) {
    FOLIOSET_GERMAN_LOCALE(german);
    const testing_support::TempDir dir;
    const TwImageExportSettings original = unusualSettings();

    TwImageExportSettings fromText;
    // These fields are set beforehand to show that reading the text leaves fields outside the
    // dictionary untouched.
    fromText.outputDir = "/kept";
    fromText.effectName = "Kept";
    ASSERT_TRUE(Serializer::setTwExportSettingsFromXMLText(Serializer::newXMLTextFromTwExportSettings(original),
                                                            fromText));
    EXPECT_TRUE(fromText.sameDictionaryFields(original));
    // 333.5 and 0.85 survive exactly because the six-decimal text rounds back to the same float.
    EXPECT_EQ(fromText.customSizeWidth, 333.5f);
    EXPECT_EQ(fromText.jpgCompressionFactor, 0.85f);
    EXPECT_EQ(fromText.outputDir, "/kept");  // not part of the dictionary
    EXPECT_EQ(fromText.effectName, "Kept");

    ASSERT_TRUE(Serializer::saveTwExportSettingsAsFile(original, dir / "export.xml"));
    TwImageExportSettings fromFile;
    ASSERT_TRUE(Serializer::loadTwExportSettingsAsFile(fromFile, dir / "export.xml"));
    EXPECT_TRUE(fromFile.sameDictionaryFields(original));
}

TEST(ExportSettings, MissingOrUnreadableValuesFallBackToDefaults) {
    TwPlistValue d = TwPlistValue::dictionary();
    // Only outputSizeOption is valid. The others are unparseable, beyond the range of an int, not
    // a boolean, or beyond the range of a float.
    d.set("outputSizeOption", "5");
    d.set("jpgCompressionFactor", "lots");
    d.set("namingOption", "99999999999999");
    d.set("retainAspect", "maybe");
    d.set("customSizeWidth", "1e300");
    // Each bad value takes its default rather than a partial parse, and absent keys take defaults
    // too.
    const TwImageExportSettings s = Serializer::settingsFromDictionary(d);
    TwImageExportSettings expected;
    expected.outputSizeOption = 5;
    EXPECT_EQ(s, expected);

    TwImageExportSettings untouched = unusualSettings();
    // An array, text that is no property list and a missing file all fail and leave the target
    // unchanged.
    EXPECT_FALSE(Serializer::setTwExportSettingsFromDictionary(TwPlistValue::array(), untouched));
    EXPECT_FALSE(Serializer::setTwExportSettingsFromXMLText("not a plist", untouched));
    EXPECT_FALSE(Serializer::loadTwExportSettingsAsFile(untouched, "/nonexistent/export.xml"));
    EXPECT_EQ(untouched, unusualSettings());
}

TEST(ExportSettings, SameDictionaryFieldsComparesEachStoredField) {
    using Change = std::function<void(TwImageExportSettings&)>;
    // One change per stored field; each must be detected by both sameDictionaryFields and ==.
    const std::vector<std::pair<const char*, Change>> stored{
        {"outputSizeOption", [](auto& s) { s.outputSizeOption = 1; }},
        {"customSizeWidth", [](auto& s) { s.customSizeWidth = 151; }},
        {"customSizeHeight", [](auto& s) { s.customSizeHeight = 149; }},
        {"customSizeWidthPercent", [](auto& s) { s.customSizeWidthPercent = 99.5f; }},
        {"customSizeHeightPercent", [](auto& s) { s.customSizeHeightPercent = 100.001f; }},
        {"retainAspect", [](auto& s) { s.retainAspect = false; }},
        {"onlyMakeSmaller", [](auto& s) { s.onlyMakeSmaller = false; }},
        {"outputFileType", [](auto& s) { s.outputFileType = 4; }},
        {"jpgCompressionFactor", [](auto& s) { s.jpgCompressionFactor = 0.9f; }},
        {"doNotRenameFile", [](auto& s) { s.doNotRenameFile = true; }},
        {"namingOption", [](auto& s) { s.namingOption = 2; }},
        {"overwriteOption", [](auto& s) { s.overwriteOption = 1; }},
        {"name", [](auto& s) { s.name = "Other"; }},
        {"renamePrefix", [](auto& s) { s.renamePrefix = "img"; }},
    };
    const TwImageExportSettings base;
    for (const auto& [field, change] : stored) {
        TwImageExportSettings changed = base;
        change(changed);
        EXPECT_FALSE(changed.sameDictionaryFields(base)) << field;
        EXPECT_FALSE(changed == base) << field;
    }
    TwImageExportSettings other = base;
    other.outputDir = "/elsewhere";
    other.effectName = "Sepia";
    // 0.99999994 prints as "1.000000" under six decimals, so it matches the default 1.0 in
    // dictionary terms while == still sees the difference.
    other.jpgCompressionFactor = 0.99999994f;  // beyond the six decimals kept
    // Differences in outputDir, effectName and beyond the sixth decimal are ignored here but not
    // by ==.
    EXPECT_TRUE(other.sameDictionaryFields(base));
    EXPECT_FALSE(other == base);
}
