// Every setting's default and range, the overlay-effect state machine and
// the image's identity.
#include "TestSupport.h"
#include "TwImage.h"
#include "TwImageSettingKeys.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwResourceImages.h"
#include "TwResources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// One row per float setting: a name for the trace, its setter and getter wrapped as callables that
// take the image first, and the closed range and default the header constants give.
struct SettingCase {
    const char* name;
    std::function<void(TwImage&, float)> set;
    std::function<float(const TwImage&)> get;
    float min, max, defaultValue;
};

const std::vector<SettingCase>& settingCases() {
    // Built once on first call; member function pointers convert to these std::function types
    // because the image is passed as the first argument.
    static const std::vector<SettingCase> cases{
        {"saturation", &TwImage::setSaturation, &TwImage::getSaturation, SATURATION_MIN, SATURATION_MAX, SATURATION_DEFAULT},
        {"brightness", &TwImage::setBrightness, &TwImage::getBrightness, BRIGHTNESS_MIN, BRIGHTNESS_MAX, BRIGHTNESS_DEFAULT},
        {"contrast", &TwImage::setContrast, &TwImage::getContrast, CONTRAST_MIN, CONTRAST_MAX, CONTRAST_DEFAULT},
        {"exposure", &TwImage::setExposure, &TwImage::getExposure, EXPOSURE_MIN, EXPOSURE_MAX, EXPOSURE_DEFAULT},
        {"hue", &TwImage::setHue, &TwImage::getHue, HUE_MIN, HUE_MAX, HUE_DEFAULT},
        {"noiseLevel", &TwImage::setNoiseReductionLevel, &TwImage::getNoiseReductionLevel, NR_INPUTNOISELEVEL_MIN, NR_INPUTNOISELEVEL_MAX, NR_INPUTNOISELEVEL_DEFAULT},
        {"noiseSharpness", &TwImage::setNoiseReductionSharpness, &TwImage::getNoiseReductionSharpness, NR_INPUTSHARPNESS_MIN, NR_INPUTSHARPNESS_MAX, NR_INPUTSHARPNESS_DEFAULT},
        {"sharpness", &TwImage::setSharpeness, &TwImage::getSharpeness, SL_INPUTSHARPNESS_MIN, SL_INPUTSHARPNESS_MAX, SL_INPUTSHARPNESS_DEFAULT},
        {"gamma", &TwImage::setGamma, &TwImage::getGamma, GA_INPUTPOWER_MIN, GA_INPUTPOWER_MAX, GA_INPUTPOWER_DEFAULT},
        {"blur", &TwImage::setBlur, &TwImage::getBlur, GB_INPUTRADIUS_MIN, GB_INPUTRADIUS_MAX, GB_INPUTRADIUS_DEFAULT},
        {"sepia", &TwImage::setSepia, &TwImage::getSepia, SEPIA_MIN, SEPIA_MAX, SEPIA_DEFAULT},
        {"pixelate", &TwImage::setPixelate, &TwImage::getPixelate, PIXELATE_MIN, PIXELATE_MAX, PIXELATE_DEFAULT},
        {"pointillize", &TwImage::setPointillize, &TwImage::getPointillize, POINTILLIZE_RADIUS_MIN, POINTILLIZE_RADIUS_MAX, POINTILLIZE_RADIUS_DEFAULT},
        {"edgeWork", &TwImage::setEdgeWork, &TwImage::getEdgeWork, EDGEWORKRADIUS_MIN, EDGEWORKRADIUS_MAX, EDGEWORKRADIUS_DEFAULT},
        {"crystalize", &TwImage::setCrystalize, &TwImage::getCrystalize, CRYSTALISE_MIN, CRYSTALISE_MAX, CRYSTALISE_DEFAULT},
        {"glass", &TwImage::setGlass, &TwImage::getGlass, GLASS_MIN, GLASS_MAX, GLASS_DEFAULT},
        {"posterize", &TwImage::setPosturize, &TwImage::getPosturize, POSTERIZE_MIN, POSTERIZE_MAX, POSTERIZE_DEFAULT},
    };
    return cases;
}

TEST(ImageSettings, DefaultsAndClosedRanges) {
    for (const SettingCase& c : settingCases()) {
        SCOPED_TRACE(c.name);
        TwImage image;
        // A freshly constructed image must hold each default.
        EXPECT_EQ(c.get(image), c.defaultValue);
        c.set(image, c.min);
        EXPECT_EQ(c.get(image), c.min);
        c.set(image, c.max);
        EXPECT_EQ(c.get(image), c.max);
        // After setting max, each out-of-range, NaN or infinite value must leave the getter at
        // max. A clamping setter would turn min − 0.05 into min, so this shows that refused values
        // keep the previous one.
        for (float bad : {c.min - 0.05f, c.max + 0.05f, std::nanf(""), INFINITY}) {
            c.set(image, bad);
            EXPECT_EQ(c.get(image), c.max);
        }
        // Reset must bring the setting back from max to its default.
        image.resetAllFiltersToDefaults();
        EXPECT_EQ(c.get(image), c.defaultValue);
    }
    TwImage image;
    // 0.2 is refused and the default 1.0 stays, while 0.25 is accepted, so the contrast minimum
    // lies between them.
    image.setContrast(0.2f);
    EXPECT_EQ(image.getContrast(), 1.0f);
    image.setContrast(0.25f);
    EXPECT_EQ(image.getContrast(), 0.25f);
    // A fresh image has comic off, no overlay effect and the effect name "Untitled".
    EXPECT_FALSE(image.getDoComic());
    EXPECT_FALSE(image.enabledEffect().has_value());
    EXPECT_EQ(image.getEffectName(), "Untitled");
    image.setEffectName("Old Times");
    EXPECT_EQ(image.getEffectName(), "Old Times");
}

TEST(ImageSettings, OneOverlayEffectAtATime) {
    TwImage image;
    // Effect 25 years fills layer slot 2 and not slot 3; 50 years then turns it off and fills slot
    // 4.
    image.enableEffect25Years();
    EXPECT_TRUE(image.get25YearsEnabled());
    EXPECT_FALSE(image.effectLayerImage(2).isNone());
    EXPECT_TRUE(image.effectLayerImage(3).isNone());
    image.enableEffect50Years();
    EXPECT_FALSE(image.get25YearsEnabled());
    EXPECT_TRUE(image.get50YearsEnabled());
    EXPECT_FALSE(image.effectLayerImage(4).isNone());
    // Enabling the effect that is already on must not load its overlay again.
    const int loads = image.overlayLoadCount();
    image.enableEffect50Years();
    EXPECT_EQ(image.overlayLoadCount(), loads);
    image.disableEffectToyCamera();  // not on: nothing changes
    EXPECT_TRUE(image.get50YearsEnabled());
    // Disabling the active effect clears every layer slot, 0 to 4.
    image.disableEffect50Years();
    EXPECT_FALSE(image.enabledEffect().has_value());
    for (int slot = 0; slot < 5; ++slot) EXPECT_TRUE(image.effectLayerImage(slot).isNone());
    image.enableEffectLomography();
    // Reset also turns off an enabled effect.
    image.resetAllFiltersToDefaults();
    EXPECT_FALSE(image.getLomographyEnabled());
}

TEST(ImageSettings, MissingOverlayLeavesTheSlotEmpty) {
    testing_support::TempDir empty;
    // Points resources at an empty folder and clears the resource cache, so overlays loaded by
    // earlier tests cannot fill the slot.
    TwResources::setFolder(empty.path());
    TwClearResourceImageCache();
    TwImage image;
    image.enableEffectToyCamera();
    // The effect still counts as enabled even though its overlay could not be found.
    EXPECT_TRUE(image.getToyCameraEnabled());
    EXPECT_TRUE(image.effectLayerImage(0).isNone());
    EXPECT_FALSE(image.hasGlassTexture());
    // Restores the default folder and clears the cache again so later tests load overlays
    // normally.
    TwResources::setFolder({});
    TwClearResourceImageCache();
}

TEST(ImageSettings, SettingKeysApplyThroughTheSetters) {
    TwImage image;
    // Keys use the setters' spellings, "sharpeness" and "posturize", and the value is parsed from
    // text.
    EXPECT_TRUE(TwApplyImageSetting(image, "sharpeness", "1.5"));
    EXPECT_EQ(image.getSharpeness(), 1.5f);
    EXPECT_TRUE(TwApplyImageSetting(image, "posturize", "7"));
    EXPECT_EQ(image.getPosturize(), 7.0f);
    EXPECT_TRUE(TwApplyImageSetting(image, "comic", "1"));
    EXPECT_TRUE(image.getDoComic());
    EXPECT_TRUE(TwApplyImageSetting(image, "toyCamera", "1"));
    EXPECT_TRUE(image.getToyCameraEnabled());
    // Text that is not a number, an unknown key, and "yes" for a boolean are each refused with
    // false.
    EXPECT_FALSE(TwApplyImageSetting(image, "brightness", "lots"));
    EXPECT_FALSE(TwApplyImageSetting(image, "nonsense", "1"));
    EXPECT_FALSE(TwApplyImageSetting(image, "lomography", "yes"));
    // The key table holds 23 entries.
    EXPECT_EQ(TwImageSettingKeys().size(), 23u);
}

TEST(ImageSettings, IdentityForImageBrowsers) {
    TwImage a, b;
    // A UID is stable for one image and differs between two; a new image starts at version 0.
    EXPECT_EQ(a.imageUID(), a.imageUID());
    EXPECT_NE(a.imageUID(), b.imageUID());
    EXPECT_EQ(a.imageVersionNumber(), 0);
}

}  // namespace
