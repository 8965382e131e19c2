// The settings dictionary of an image, the preset store and renders with a
// preset.
#include "ImagingFixtures.h"
#include "ScopedLocale.h"
#include "TestSupport.h"
#include "TwEffectDictionary.h"
#include "TwImage.h"
#include "TwImageSerializer.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwScopedPreset.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Getter = std::function<float(const TwImage&)>;

// One numeric setting: its dictionary key, member-function setter and getter, a test value, and
// the exact text expected for it.
struct NumberCase {
    const char* key;
    std::function<void(TwImage&, float)> set;
    Getter get;
    float value;       // in range, not the default
    // The texts have six decimals, as "%f" gives, with a point even under a comma locale.
    const char* text;  // how the dictionary keeps it
};

const std::vector<NumberCase>& numberCases() {
    // A function-local static, so the table is built once on first use and shared by every test.
    static const std::vector<NumberCase> cases{
        {"contrast", &TwImage::setContrast, &TwImage::getContrast, 1.5f, "1.500000"},
        {"blur", &TwImage::setBlur, &TwImage::getBlur, 2.25f, "2.250000"},
        {"gamma", &TwImage::setGamma, &TwImage::getGamma, 0.8f, "0.800000"},
        {"sharpeness", &TwImage::setSharpeness, &TwImage::getSharpeness, 0.6f, "0.600000"},
        {"noiseReductionLevel", &TwImage::setNoiseReductionLevel, &TwImage::getNoiseReductionLevel, 0.05f, "0.050000"},
        {"noiseReductionSharpness", &TwImage::setNoiseReductionSharpness, &TwImage::getNoiseReductionSharpness, 0.4f,
         "0.400000"},
        {"exposure", &TwImage::setExposure, &TwImage::getExposure, -0.5f, "-0.500000"},
        {"hue", &TwImage::setHue, &TwImage::getHue, -3.14f, "-3.140000"},
        {"saturation", &TwImage::setSaturation, &TwImage::getSaturation, 1.3f, "1.300000"},
        {"brightness", &TwImage::setBrightness, &TwImage::getBrightness, 0.1f, "0.100000"},
        {"posturize", &TwImage::setPosturize, &TwImage::getPosturize, 6.0f, "6.000000"},
        {"glass", &TwImage::setGlass, &TwImage::getGlass, 120.0f, "120.000000"},
        {"crystalize", &TwImage::setCrystalize, &TwImage::getCrystalize, 7.0f, "7.000000"},
        {"edgeWork", &TwImage::setEdgeWork, &TwImage::getEdgeWork, 1.25f, "1.250000"},
        {"pointillize", &TwImage::setPointillize, &TwImage::getPointillize, 4.0f, "4.000000"},
        {"pixelate", &TwImage::setPixelate, &TwImage::getPixelate, 8.0f, "8.000000"},
        {"sepia", &TwImage::setSepia, &TwImage::getSepia, 0.75f, "0.750000"},
    };
    return cases;
}

struct FlagReadings {
    bool comic, years25, years75, years50, toy, lomo;
    std::string name;
};

FlagReadings flagsOf(const TwImage& image) {
    return {image.getDoComic(),        image.get25YearsEnabled(),     image.get75YearsEnabled(),
            image.get50YearsEnabled(), image.getToyCameraEnabled(), image.getLomographyEnabled(),
            image.getEffectName()};
}

void expectSameSettings(const TwImage& a, const TwImage& b) {
    // The float getters are compared for exact equality, so any loss of precision in a round trip
    // fails here.
    for (const NumberCase& c : numberCases()) EXPECT_EQ(c.get(a), c.get(b)) << c.key;
    const FlagReadings fa = flagsOf(a), fb = flagsOf(b);
    EXPECT_EQ(fa.comic, fb.comic);
    EXPECT_EQ(fa.years25, fb.years25);
    EXPECT_EQ(fa.years75, fb.years75);
    EXPECT_EQ(fa.years50, fb.years50);
    EXPECT_EQ(fa.toy, fb.toy);
    EXPECT_EQ(fa.lomo, fb.lomo);
    EXPECT_EQ(fa.name, fb.name);
}

// Every value is stored as a string, as the serializer writes them. The "effectname" key is set
// only for a non-empty name, so passing "" builds a preset without one.
TwPlistValue preset(const std::string& name, std::initializer_list<std::pair<const char*, const char*>> values) {
    TwPlistValue d = TwPlistValue::dictionary();
    for (const auto& [key, value] : values) d.set(key, value);
    if (!name.empty()) d.set("effectname", TwPlistValue::string(name));
    return d;
}

// Counts "EFFECT_DICTIONARY_CHANGE_NOTIFICATION" deliveries.
class ChangeCounter {
public:
    // The observer is registered under this object's address, which the destructor uses to remove
    // it, so the counter must not outlive the test that reads it.
    ChangeCounter() {
        TwNotificationCenter::defaultCenter().addObserver(this, TW_EFFECT_DICTIONARY_CHANGE_NOTIFICATION,
                                                          [this](const TwNotification&) { ++count; });
    }
    ~ChangeCounter() { TwNotificationCenter::defaultCenter().removeObserver(this); }
    // count is cumulative over the counter's life, so waitFor(2) means at least two deliveries
    // since construction.
    bool waitFor(int n) { return testing_support::runUntil([&] { return count >= n; }); }
    int count = 0;
};

class EffectStore : public ::testing::Test {
protected:
    void SetUp() override {
        TwEffectDictionary::initializeDictionary();
        // Delivers anything left pending from setup, so a ChangeCounter created by the test only
        // sees the test's own changes.
        TwNotificationCenter::defaultCenter().deliverPending();
    }
    void TearDown() override { TwEffectDictionary::destroyDictionary(); }
};

}  // namespace

TEST(ImageSerializer, DictionaryKeepsEverySettingAsTextAndRoundTripsUnderAGermanLocale) {
    // Under a German locale the decimal separator is a comma, yet stored numbers must still use a
    // point and read back the same.
    FOLIOSET_GERMAN_LOCALE(german);
    const testing_support::TempDir dir;
    TwImage image;
    for (const NumberCase& c : numberCases()) c.set(image, c.value);
    image.setComic(true);
    image.enableEffect50Years();
    image.setEffectName("Dusk");
    image.setSourceFileName("/photos/Beach Day.jpg");

    const TwPlistValue d = TwImageSerializer::newDictionaryFromTwImageEffect(image);
    // Entries are id and imageName, one per numeric setting (17), six effect flags, and the effect
    // name: 26 in all.
    EXPECT_EQ(d.entries().size(), 2u + numberCases().size() + 6u + 1u);
    EXPECT_EQ(d.get("id").asString(), "TW182987AB09DD0F");
    // imageName is only the last path component of the source file name.
    EXPECT_EQ(d.get("imageName").asString(), "Beach Day.jpg");
    for (const NumberCase& c : numberCases()) EXPECT_EQ(d.get(c.key).asString(), c.text) << c.key;
    for (const auto& [key, text] : std::vector<std::pair<const char*, const char*>>{
             {"comic", "1"}, {"25Years", "0"}, {"75Years", "0"}, {"50Years", "1"}, {"toyCamera", "0"},
             {"lomography", "0"}, {"effectname", "Dusk"}})
        EXPECT_EQ(d.get(key).asString(), text) << key;

    TwImage fromText;
    ASSERT_TRUE(TwImageSerializer::setTwImageEffectFromXMLText(TwImageSerializer::newXMLTextFromTwImageEffect(image),
                                                                fromText));
    expectSameSettings(fromText, image);
    ASSERT_TRUE(TwImageSerializer::saveTwImageEffectAsFile(image, dir / "look.xml"));
    TwImage fromFile;
    ASSERT_TRUE(TwImageSerializer::loadTwImageEffectAsFile(fromFile, dir / "look.xml"));
    expectSameSettings(fromFile, image);
}

TEST(ImageSerializer, FreshImageRoundTripsAsUntitled) {
    const TwImage fresh;
    TwImage other;
    other.setSaturation(2.0f);
    other.enableEffectToyCamera();
    ASSERT_TRUE(TwImageSerializer::setTwImageEffectFromDictionary(
        TwImageSerializer::newDictionaryFromTwImageEffect(fresh), other));
    // Applying a fresh image's dictionary resets every setting changed on the other image, toy
    // camera included; the default effect name is "Untitled".
    expectSameSettings(other, fresh);
    EXPECT_EQ(other.getEffectName(), "Untitled");
}

TEST(ImageSerializer, ApplyingUsesRangesDefaultsAndTheLastEffect) {
    TwImage image;
    image.setContrast(2.0f);
    image.setBrightness(0.5f);
    image.setGamma(2.0f);
    image.setPixelate(5.0f);
    image.setEffectName("Mine");
    // contrast and brightness absent, gamma not a number, pixelate below its
    // minimum, both 25 years and lomography on, comic as a non-zero integer.
    ASSERT_TRUE(TwImageSerializer::setTwImageEffectFromDictionary(
        preset("", {{"gamma", "bright"}, {"pixelate", "0.000000"}, {"sepia", ""}, {"25Years", "1"},
                    {"lomography", "1"}, {"comic", "2"}}),
        image));
    // Absent keys do not keep the old values: contrast and brightness fall back to their defaults.
    EXPECT_EQ(image.getContrast(), 1.0f);
    EXPECT_EQ(image.getBrightness(), 0.0f);
    // An unparseable gamma and an empty sepia give the defaults, while an out-of-range pixelate is
    // skipped and the previous 5 survives.
    EXPECT_EQ(image.getGamma(), 1.0f);
    EXPECT_EQ(image.getPixelate(), 5.0f);  // out of range: ignored
    EXPECT_EQ(image.getSepia(), 0.0f);
    // Any non-zero integer text turns a flag on. With both 25 years and lomography set, only
    // lomography stays on.
    EXPECT_TRUE(image.getDoComic());
    EXPECT_FALSE(image.get25YearsEnabled());
    EXPECT_TRUE(image.getLomographyEnabled());
    EXPECT_EQ(image.getEffectName(), "Mine");  // no "effectname": unchanged

    TwImageSerializer::setTwImageEffectFromDictionary(preset("Big", {{"pixelate", "20.000000"}}), image);
    EXPECT_EQ(image.getPixelate(), 20.0f);
    // Lomography is absent from this preset, so applying it turns lomography off again.
    EXPECT_FALSE(image.getLomographyEnabled());
    EXPECT_EQ(image.getEffectName(), "Big");

    // A non-dictionary value, truncated XML and a missing file all fail and leave the image as it
    // was, so pixelate stays 20.
    EXPECT_FALSE(TwImageSerializer::setTwImageEffectFromDictionary(TwPlistValue::string(std::string("x")), image));
    EXPECT_FALSE(TwImageSerializer::setTwImageEffectFromXMLText("<plist", image));
    EXPECT_FALSE(TwImageSerializer::loadTwImageEffectAsFile(image, "/nonexistent.xml"));
    EXPECT_EQ(image.getPixelate(), 20.0f);
}

TEST(ImageSerializer, ScopedPresetRestoresTheImagesOwnSettings) {
    TwImage image;
    image.setSaturation(1.7f);
    image.setHue(0.1234567f);  // more digits than the dictionary's "%f" keeps
    image.enableEffect75Years();
    image.setEffectName("Own");
    TwImage before;
    TwImageSerializer::setTwImageEffectFromDictionary(TwImageSerializer::newDictionaryFromTwImageEffect(image),
                                                        before);
    {
        // While the preset is in force, settings it does not mention take their defaults, as
        // saturation 1.0 shows.
        const TwScopedPreset applied(image, preset("Sepia", {{"sepia", "1.0"}, {"toyCamera", "1"}}));
        EXPECT_EQ(image.getSepia(), 1.0f);
        EXPECT_EQ(image.getSaturation(), 1.0f);
        EXPECT_TRUE(image.getToyCameraEnabled());
        EXPECT_EQ(image.getEffectName(), "Sepia");
    }
    // After the scope ends, the hue comes back with all its digits, not the rounded dictionary
    // value.
    EXPECT_EQ(image.getHue(), 0.1234567f);
    before.setHue(0.1234567f);
    expectSameSettings(image, before);
}

TEST_F(EffectStore, LoadsValidEntriesInFileOrderAndPostsChanges) {
    const testing_support::TempDir dir;
    TwPlistValue root = TwPlistValue::dictionary();
    root.set("Zeta", preset("Zeta", {{"sepia", "0.5"}}));
    // Two invalid entries: "Broken" is a string, not a dictionary, and "Alpha" carries a different
    // effect name and an unparseable saturation.
    root.set("Broken", TwPlistValue::string(std::string("not a preset")));
    root.set("Alpha", preset("Wrong name", {{"saturation", "abc"}}));
    ASSERT_TRUE(TwPlistWriteFile(dir / "presets.xml", root));

    ChangeCounter changes;
    EXPECT_TRUE(TwEffectDictionary::loadFromFile(dir / "presets.xml"));
    // Names follow file order, not alphabetical order. The invalid "Broken" entry is dropped, but
    // "Alpha" is kept.
    EXPECT_EQ(TwEffectDictionary::getArrayOfEffectNames(), (std::vector<std::string>{"Zeta", "Alpha"}));
    // A stored entry's effect name is replaced by its key in the file.
    EXPECT_EQ(TwEffectDictionary::getDictionaryByTitle("Alpha")->get("effectname").asString(), "Alpha");
    EXPECT_FALSE(TwEffectDictionary::getDictionaryByTitle("Broken"));
    EXPECT_TRUE(changes.waitFor(1));

    EXPECT_TRUE(TwEffectDictionary::addToDictionary(preset("Mid", {{"sepia", "0.1"}})));
    // Adding an existing name replaces that entry in place. A preset with no name is refused.
    EXPECT_TRUE(TwEffectDictionary::addToDictionary(preset("Mid", {{"sepia", "0.2"}})));
    EXPECT_FALSE(TwEffectDictionary::addToDictionary(preset("", {{"sepia", "0.3"}})));
    EXPECT_EQ(TwEffectDictionary::getDictionaryByTitle("Mid")->get("sepia").asString(), "0.2");
    TwEffectDictionary::removeFromDictionary("Zeta");
    // Removing "Zeta" leaves the rest in order, with "Mid" at the end where it was added.
    EXPECT_EQ(TwEffectDictionary::getArrayOfEffectNames(), (std::vector<std::string>{"Alpha", "Mid"}));
    EXPECT_TRUE(changes.waitFor(2));

    ASSERT_TRUE(TwEffectDictionary::saveToFile(dir / "saved.xml"));
    TwEffectDictionary::destroyDictionary();
    EXPECT_TRUE(TwEffectDictionary::loadFromFile(dir / "saved.xml"));
    EXPECT_EQ(TwEffectDictionary::getArrayOfEffectNames(), (std::vector<std::string>{"Alpha", "Mid"}));
}

TEST_F(EffectStore, MissingOrCorruptFileGivesAnEmptyStoreAndStillPosts) {
    const testing_support::TempDir dir;
    testing_support::writeFile(dir / "garbage.xml", "this is no property list");
    testing_support::writeFile(dir / "array.xml", TwPlistToXml(TwPlistValue::array()));
    for (const char* name : {"missing.xml", "garbage.xml", "array.xml"}) {
        // Each pass first makes the store non-empty and flushes the resulting notification, so the
        // counter created next only counts the failed load's own post.
        TwEffectDictionary::addToDictionary(preset("Old", {}));
        TwNotificationCenter::defaultCenter().deliverPending();
        ChangeCounter changes;
        EXPECT_FALSE(TwEffectDictionary::loadFromFile(dir / name)) << name;
        EXPECT_TRUE(TwEffectDictionary::getArrayOfEffectNames().empty()) << name;
        EXPECT_TRUE(changes.waitFor(1)) << name;
    }
}

TEST_F(EffectStore, RenderWithPresetLeavesTheImageAsItWas) {
    TwImage image;
    image.loadImageFromPlatformImage(TwPlatformImage(imaging_fixtures::muted(60, 40)));
    image.setBrightness(0.2f);
    TwEffectDictionary::addToDictionary(preset("Grey", {{"saturation", "0.0"}}));

    // A render at the image's own settings, with brightness 0.2 and normal saturation, for
    // comparison.
    const TwPlatformImage own = image.getResultImageWithoutCaching({60, 40}, false);
    const TwPlatformImage grey = image.getResultImageWithoutCachingWithEffect("Grey");
    ASSERT_EQ(grey.width(), 60);
    // A saturation of 0 leaves almost no spread between channels, while the own render keeps its
    // colour.
    EXPECT_LT(imaging_fixtures::channelSpread(grey), 1.0);
    EXPECT_GT(imaging_fixtures::channelSpread(own), 10.0);
    EXPECT_EQ(image.getBrightness(), 0.2f);
    EXPECT_EQ(image.getSaturation(), 1.0f);
    // Rendering with a preset leaves every setting, including the name, as before.
    EXPECT_EQ(image.getEffectName(), "Untitled");

    const TwPlatformImage unknown = image.getResultImageWithoutCachingWithEffectWithSize("No such", {30, 20});
    // A preset name not in the store renders with the image's own settings, identical pixel for
    // pixel.
    EXPECT_EQ(imaging_fixtures::maxDifference(unknown, image.getResultImageWithoutCaching({30, 20}, false)), 0);
    EXPECT_EQ(image.getResultImageWithoutCachingWithEffectWithSizeAsDisplayImage("Grey", {30, 20}).width, 30);
}

TEST_F(EffectStore, ShippedPresetsAreCompleteAndInRange) {
    ASSERT_TRUE(TwEffectDictionary::loadFromMainBundle("defaulteffects.xml"));
    // The shipped file must hold exactly these twelve presets in this order.
    const std::vector<std::string> iconNames{"25 Years Old", "50 Years Old", "75 Years Old", "Sharpen",
                                             "Punchy",       "Zombie-ize",   "Saturate",     "Toy Camera",
                                             "Lomography",   "Sepia",        "Pixelate",     "Brighten"};
    EXPECT_EQ(TwEffectDictionary::getArrayOfEffectNames(), iconNames);
    for (const std::string& name : iconNames) {
        const auto stored = TwEffectDictionary::getDictionaryByTitle(name);
        ASSERT_TRUE(stored) << name;
        TwImage image;
        TwImageSerializer::setTwImageEffectFromDictionary(*stored, image);
        // Applied and written again, every value reads back as stored: all
        // keys present, every number in its setter's range.
        const TwPlistValue applied = TwImageSerializer::newDictionaryFromTwImageEffect(image);
        for (const auto& [key, value] : applied.entries()) {
            // imageName is skipped because the freshly made image has no source file.
            if (key == "imageName") continue;
            ASSERT_TRUE(stored->find(key)) << name << " lacks " << key;
            // Every key written from the image must be stored in the preset with the same text. A
            // missing key or an out-of-range number would come back as a default and differ.
            EXPECT_EQ(stored->get(key).asString(), value.asString()) << name << " " << key;
        }
    }
}
