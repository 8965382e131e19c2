// Each filter moves a small generated fixture in the direction its name
// promises.
#include "ImagingFixtures.h"

#include "TwBlendFilter.h"
#include "TwBoxBlurFilter.h"
#include "TwColorControlsFilter.h"
#include "TwColorPosterizeFilter.h"
#include "TwComicEffectFilter.h"
#include "TwCrystallizeFilter.h"
#include "TwEdgeWorkFilter.h"
#include "TwExposureAdjustFilter.h"
#include "TwGammaAdjustFilter.h"
#include "TwGlassDistortionFilter.h"
#include "TwHueAdjustFilter.h"
#include "TwNoiseReductionFilter.h"
#include "TwPixellateFilter.h"
#include "TwPointillizeFilter.h"
#include "TwResourceImages.h"
#include "TwSepiaToneFilter.h"
#include "TwSharpenLuminanceFilter.h"

#include <gtest/gtest.h>

#include <set>

using namespace imaging_fixtures;

namespace {

TwPlatformImage img(const vips::VImage& image) { return TwPlatformImage(image); }

TEST(FilterDirection, ColourControlsMoveSpreadMeanAndContrast) {
    // The muted fixture has channels close together, so saturation changes show up clearly in
    // channelSpread.
    const TwPlatformImage in = img(muted(64, 48));
    TwColorControlsFilter filter;
    filter.inputSaturation = 2.0;
    EXPECT_GT(channelSpread(filter.outputImage(in)), channelSpread(in) * 1.5);
    filter.inputSaturation = 0.0;
    EXPECT_LT(channelSpread(filter.outputImage(in)), 1.5);
    // setDefaults before each sub-check resets every input, so only one control is away from
    // neutral at a time; without it the brightness check would still carry saturation 0.
    filter.setDefaults();
    filter.inputBrightness = 0.3;
    // Brightness 0.3 is expected to add 0.3 × 255 ≈ 76.5 to the mean, within 8 levels.
    EXPECT_NEAR(mean(filter.outputImage(in)), mean(in) + 0.3 * 255, 8.0);
    filter.setDefaults();
    filter.inputContrast = 2.0;
    EXPECT_GT(deviation(filter.outputImage(in)), deviation(in) * 1.6);
    filter.setDefaults();
    // With every input at its default the filter must act as an identity, up to one level of
    // rounding.
    EXPECT_LE(maxDifference(filter.outputImage(in), in), 1);
}

TEST(FilterDirection, ExposureAndGammaBrightenOrDarken) {
    const TwPlatformImage grey = img(solid(8, 8, 100, 100, 100));
    TwExposureAdjustFilter exposure;
    exposure.inputEV = 1.0;
    // A grey of 100 raised one stop must come out above 125, and lowered one stop below 80.
    EXPECT_GT(mean(exposure.outputImage(grey)), 125);
    exposure.inputEV = -1.0;
    EXPECT_LT(mean(exposure.outputImage(grey)), 80);
    TwGammaAdjustFilter gamma;
    gamma.inputPower = 2.0;
    // Power 2 on a level of 100 gives 255 × (100/255)² ≈ 39.2, checked within one level.
    EXPECT_NEAR(mean(gamma.outputImage(grey)), 255 * (100 / 255.0) * (100 / 255.0), 1.0);
    gamma.inputPower = 0.5;
    // Power 0.5 goes the other way and must lift the grey of 100 above 150.
    EXPECT_GT(mean(gamma.outputImage(grey)), 150);
}

TEST(FilterDirection, HueRotatesColoursAndKeepsGreys) {
    TwHueAdjustFilter hue;
    hue.inputAngle = 2.094;  // a third of a turn: red goes to green
    // Only the order of green over red is checked for the rotated red, not exact values.
    const auto red = pixelAt(hue.outputImage(img(solid(4, 4, 200, 20, 20))), 0, 0);
    EXPECT_GT(red[1], red[0]);
    // A grey has no hue, so rotation must leave its red and blue within one level of 90.
    const auto grey = pixelAt(hue.outputImage(img(solid(4, 4, 90, 90, 90))), 0, 0);
    EXPECT_NEAR(grey[0], 90, 1);
    EXPECT_NEAR(grey[2], 90, 1);
}

TEST(FilterDirection, SepiaMovesGreyTowardBrown) {
    TwSepiaToneFilter sepia;
    sepia.inputIntensity = 1.0;
    const auto p = pixelAt(sepia.outputImage(img(solid(4, 4, 128, 128, 128))), 0, 0);
    // Full sepia on a mid grey must give red above green above blue.
    EXPECT_GT(p[0], p[1]);
    EXPECT_GT(p[1], p[2]);
    sepia.inputIntensity = 0.0;
    // Intensity 0 must return the input pixel exactly, not just nearly.
    EXPECT_EQ(pixelAt(sepia.outputImage(img(solid(4, 4, 128, 128, 128))), 0, 0), (std::vector<int>{128, 128, 128}));
}

TEST(FilterDirection, BlurAndNoiseReductionSmooth_SharpenRaisesDetail) {
    const TwPlatformImage noisy = img(noisyGrey(64, 64, 20));
    TwBoxBlurFilter blur;
    blur.inputRadius = 3.0;
    // Radius 3 must cut the deviation of the 64×64 noise of amplitude 20 to below 40 % of the
    // input's.
    EXPECT_LT(deviation(blur.outputImage(noisy)), deviation(noisy) * 0.4);
    blur.inputRadius = 0.2;
    // A radius of 0.2 must leave every pixel unchanged.
    EXPECT_EQ(maxDifference(blur.outputImage(noisy), noisy), 0);
    TwNoiseReductionFilter reduce;
    reduce.inputNoiseLevel = 0.1;
    reduce.inputSharpness = 0.0;
    EXPECT_LT(deviation(reduce.outputImage(noisy)), deviation(noisy) * 0.8);
    TwSharpenLuminanceFilter sharpen;
    sharpen.inputSharpness = 2.0;
    // A separate fixture with noise amplitude 10 is used for sharpening, which must raise
    // deviation by at least 30 %.
    const TwPlatformImage detail = img(noisyGrey(64, 64, 10));
    EXPECT_GT(deviation(sharpen.outputImage(detail)), deviation(detail) * 1.3);
}

TEST(FilterDirection, PixellateMakesBlocksOfEqualColour) {
    TwPixellateFilter pixellate;
    pixellate.inputScale = 8.0;
    const TwPlatformImage out = pixellate.outputImage(img(muted(64, 40)));
    ASSERT_EQ(out.width(), 64);
    ASSERT_EQ(out.height(), 40);
    // 64×40 splits into 8 × 5 full blocks of 8; every third pixel in each block must equal the
    // block's top-left pixel.
    for (int by = 0; by < 40; by += 8)
        for (int bx = 0; bx < 64; bx += 8)
            for (int y = by; y < by + 8; y += 3)
                for (int x = bx; x < bx + 8; x += 3) ASSERT_EQ(pixelAt(out, x, y), pixelAt(out, bx, by));
}

TEST(FilterDirection, VoronoiFiltersMakeFlatCellsDeterministically) {
    const TwPlatformImage in = img(horizontalRamp(80, 60));
    TwCrystallizeFilter crystallize;
    crystallize.inputRadius = 6.0;
    const TwPlatformImage a = crystallize.outputImage(in);
    // Rendering the same input twice must give identical pixels, so cell placement cannot vary
    // between calls.
    EXPECT_EQ(maxDifference(a, crystallize.outputImage(in)), 0);
    const auto values = pixels(a);
    // The ramp holds many values across 80 columns; flat cells must leave fewer than 40 distinct
    // byte values over all channels.
    EXPECT_LT(std::set<unsigned char>(values.begin(), values.end()).size(), 40u);
    TwPointillizeFilter pointillize;
    pointillize.inputRadius = 6.0;
    const TwPlatformImage dots = pointillize.outputImage(img(solid(80, 60, 10, 10, 10)));
    // On a ground of 10 the mean must rise above 10.5 from the lighter ground between dots, yet
    // stay under 200, so the dots still cover part of the image.
    double dark = mean(dots);
    EXPECT_GT(dark, 10.5);  // white ground between the dots
    EXPECT_LT(dark, 200);
}

TEST(FilterDirection, PosterizeKeepsFewLevelsAndClampsBelowTwo) {
    // A 256-wide ramp gives each posterize run values across the whole range from dark to light.
    const TwPlatformImage ramp = img(horizontalRamp(256, 4));
    // Levels 0 and 1 are expected to act like 2, giving only black and white.
    for (double levels : {0.0, 1.0, 2.0}) {
        TwColorPosterizeFilter posterize;
        posterize.inputLevels = levels;
        const auto values = pixels(posterize.outputImage(ramp));
        EXPECT_EQ(std::set<unsigned char>(values.begin(), values.end()), (std::set<unsigned char>{0, 255}));
    }
    TwColorPosterizeFilter four;
    four.inputLevels = 4.0;
    const auto values = pixels(four.outputImage(ramp));
    // Four levels must give exactly four distinct byte values.
    EXPECT_EQ(std::set<unsigned char>(values.begin(), values.end()).size(), 4u);
}

TEST(FilterDirection, EdgeWorkAndComicInkTheEdges) {
    const TwPlatformImage in = img(step(40, 20));
    TwEdgeWorkFilter edges;
    edges.inputRadius = 1.0;
    const TwPlatformImage woodcut = edges.outputImage(in);
    // Column 20 of the step fixture is checked as the edge and must be black, while columns 3 and
    // 36, far from it, stay white.
    EXPECT_EQ(pixelAt(woodcut, 20, 10), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pixelAt(woodcut, 3, 10), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(pixelAt(woodcut, 36, 10), (std::vector<int>{255, 255, 255}));
    TwComicEffectFilter comic;
    // The comic filter runs with its default inputs on a fresh copy of the same step.
    const TwPlatformImage cartoon = comic.outputImage(img(step(40, 20)));
    EXPECT_EQ(pixelAt(cartoon, 20, 10), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pixelAt(cartoon, 36, 10), (std::vector<int>{255, 255, 255}));
}

TEST(FilterDirection, GlassDisplacesButKeepsSizeAndTone) {
    TwGlassDistortionFilter glass;
    // The texture comes from a bundled resource; the ASSERT stops the test if it cannot be loaded.
    glass.inputTexture = TwLoadResourceImage("smoothtexturebig", "tiff");
    ASSERT_FALSE(glass.inputTexture.isNone());
    const TwPlatformImage in = img(horizontalRamp(120, 90));
    glass.inputScale = 400;
    const TwPlatformImage out = glass.outputImage(in);
    ASSERT_EQ(out.width(), 120);
    // Scale 400 must move some pixel by more than 5 levels while the width and the mean tone,
    // within 15, stay.
    EXPECT_GT(maxDifference(out, in), 5);
    EXPECT_NEAR(mean(out), mean(in), 15);
    glass.inputTexture = TwPlatformImage();
    // Without a texture the filter must return the input unchanged.
    EXPECT_EQ(maxDifference(glass.outputImage(in), in), 0);
}

TEST(FilterDirection, BlendModes) {
    const TwPlatformImage base = img(solid(8, 8, 200, 100, 50));
    const TwPlatformImage grey = img(solid(8, 8, 128, 128, 128));
    const auto multiply = pixelAt(TwBlendFilter(TwBlendMode::Multiply).outputImage(base, grey), 0, 0);
    // Multiply on the red channel: 200 × 128 / 255 ≈ 100.4, within 2.
    EXPECT_NEAR(multiply[0], 100, 2);
    const auto lighten = pixelAt(TwBlendFilter(TwBlendMode::Lighten).outputImage(base, grey), 0, 0);
    // Lighten takes the larger value per channel: max(200,128), max(100,128), max(50,128).
    EXPECT_EQ(lighten, (std::vector<int>{200, 128, 128}));
    const auto difference = pixelAt(TwBlendFilter(TwBlendMode::Difference).outputImage(base, base), 0, 0);
    // Difference of an image with itself is zero in every channel.
    EXPECT_EQ(difference, (std::vector<int>{0, 0, 0}));
    const auto burn = pixelAt(TwBlendFilter(TwBlendMode::ColorBurn).outputImage(base, grey), 0, 0);
    // Colour burn with a mid grey must darken the base green below its 100.
    EXPECT_LT(burn[1], 100);
    const auto over = pixelAt(TwBlendFilter(TwBlendMode::SourceOver).outputImage(base, grey), 0, 0);
    // An opaque upper image drawn over the base replaces it completely.
    EXPECT_EQ(over, (std::vector<int>{128, 128, 128}));
    // Colour: hue of the upper image, lightness of the background.
    const TwPlatformImage blue = img(solid(8, 8, 30, 60, 200));
    const TwPlatformImage colour = TwBlendFilter(TwBlendMode::Color).outputImage(grey, blue);
    const auto c = pixelAt(colour, 0, 0);
    // Blue must exceed red by over 40 while the Rec. 709 luminance stays near the grey
    // background's 128.
    EXPECT_GT(c[2], c[0] + 40);
    EXPECT_NEAR(0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2], 128, 15);
    // Upper images of another size are stretched to the background.
    EXPECT_EQ(TwBlendFilter(TwBlendMode::Multiply).outputImage(base, img(solid(3, 5, 9, 9, 9))).width(), 8);
    // A missing upper image yields no output image at all.
    EXPECT_TRUE(TwBlendFilter(TwBlendMode::Multiply).outputImage(base, TwPlatformImage()).isNone());
}

}  // namespace
