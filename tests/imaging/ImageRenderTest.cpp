// Renders through the whole chain: sizes and modes, chain order, EXIF
// orientation, the cached render and its notification.
#include "ImagingFixtures.h"

#include "TestSupport.h"
#include "TwColorControlsFilter.h"
#include "TwGammaAdjustFilter.h"
#include "TwImage.h"
#include "TwImageDecoder.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"

#include <gtest/gtest.h>

using namespace imaging_fixtures;
using vips::VImage;

namespace {

// Covers three source shapes (portrait, landscape, square) against four targets, one of them
// larger than every source, in both modes and for both a file-loaded and a memory-loaded image: 48
// renders, each of which must hit the requested size exactly and keep three bands.
TEST(ImageRender, BothSizeModesGiveExactSizesFromFilesAndMemory) {
    testing_support::TempDir dir;
    const std::vector<std::pair<int, int>> sources{{300, 400}, {400, 300}, {300, 300}};
    const std::vector<std::pair<int, int>> targets{{100, 100}, {160, 90}, {90, 160}, {600, 500}};
    for (const auto& [sw, sh] : sources) {
        const auto path = dir / ("src" + std::to_string(sw) + "x" + std::to_string(sh) + ".jpg");
        save(muted(sw, sh), path);
        TwImage fromFile;
        ASSERT_TRUE(fromFile.loadImageFromFile(path.string()));
        TwImage fromMemory;
        // muted() adds random noise, so this copy is not pixel-identical to the saved file; only
        // sizes are compared here.
        fromMemory.loadImageFromPlatformImage(TwPlatformImage(muted(sw, sh)));
        for (const auto& [tw, th] : targets)
            for (bool aspect : {false, true})
                for (TwImage* image : {&fromFile, &fromMemory}) {
                    SCOPED_TRACE(std::to_string(sw) + "x" + std::to_string(sh) + " -> " + std::to_string(tw) + "x" +
                                 std::to_string(th) + (aspect ? " fill" : " stretch"));
                    // The flag is labelled fill when true and stretch when false in the trace
                    // above.
                    const TwPlatformImage out = image->getResultImageWithoutCaching(
                        {static_cast<float>(tw), static_cast<float>(th)}, aspect);
                    ASSERT_FALSE(out.isNone());
                    EXPECT_EQ(out.width(), tw);
                    EXPECT_EQ(out.height(), th);
                    EXPECT_EQ(out.vipsImage().bands(), 3);
                }
    }
}

// Filling 400×300 into 100×100 scales by max(100/400, 100/300) = 1/3, giving 133.3×100, and crops
// the middle 100 columns.
TEST(ImageRender, FillCropsTheCentre) {
    testing_support::TempDir dir;
    save(horizontalRamp(400, 300), dir / "ramp.png");
    TwImage fromFile, fromMemory;
    ASSERT_TRUE(fromFile.loadImageFromFile((dir / "ramp.png").string()));
    fromMemory.loadImageFromPlatformImage(TwPlatformImage(horizontalRamp(400, 300)));
    for (TwImage* image : {&fromFile, &fromMemory}) {
        const TwPlatformImage out = image->getResultImageWithoutCaching({100, 100}, true);
        ASSERT_EQ(out.width(), 100);
        // Scale 1/3: 133 wide, crop from x = 17; the ramp stays symmetric.
        const double left = pixelAt(out, 0, 50)[0], right = pixelAt(out, 99, 50)[0];
        // A centred crop of a linear ramp is symmetric about mid-grey, so the two edge values sum
        // to about 255.
        EXPECT_NEAR(left + right, 255, 5);
        EXPECT_NEAR(left, 255.0 * 17 / 133, 5);
    }
    // (133.33 − 100) / 2 = 16.67 rounds to 17; an exact fit needs no offset.
    EXPECT_EQ(TwCentredCropOrigin(400.0 / 3.0, 100), 17);
    EXPECT_EQ(TwCentredCropOrigin(100, 100), 0);
}

TEST(ImageRender, FractionalSizesRoundAndOwnSizeIsTheSourceUnscaled) {
    TwImage image;
    const VImage source = muted(40, 30);
    image.loadImageFromPlatformImage(TwPlatformImage(source));
    // 20.4 rounds to 20, while 0.2 still yields one row rather than zero.
    const TwPlatformImage out = image.getResultImageWithoutCaching({20.4f, 0.2f}, false);
    EXPECT_EQ(out.width(), 20);
    EXPECT_EQ(out.height(), 1);
    // Rendering at the source's own size must leave every pixel unchanged, with no resampling.
    const TwPlatformImage same = image.getResultImageWithoutCaching(image.getSourceImageSize(), false);
    EXPECT_EQ(maxDifference(same, TwPlatformImage(source)), 0);
    TwImage empty;
    // An image with nothing loaded renders to none and reports zero width.
    EXPECT_TRUE(empty.getResultImageWithoutCaching({10, 10}, true).isNone());
    EXPECT_EQ(empty.getSourceImageWidthAsInt(), 0);
}

TEST(ImageRender, ChainRunsInItsFixedOrder) {
    const TwPlatformImage source(muted(48, 32));
    TwImage image;
    image.loadImageFromPlatformImage(source);
    image.setGamma(2.0f);
    image.setBrightness(0.3f);
    TwGammaAdjustFilter gamma;
    gamma.inputPower = 2.0;
    TwColorControlsFilter colour;
    colour.inputBrightness = 0.3;
    // Gamma must run before colour controls: the render matches that order exactly and differs by
    // more than 10 from the reverse order.
    const TwPlatformImage rendered = image.getResultImageWithoutCaching({48, 32}, false);
    EXPECT_EQ(maxDifference(rendered, colour.outputImage(gamma.outputImage(source))), 0);
    EXPECT_GT(maxDifference(rendered, gamma.outputImage(colour.outputImage(source))), 10);
    // Posterize (step 15) comes after sepia (step 11): only the two levels survive.
    image.resetAllFiltersToDefaults();
    image.setSepia(1.0f);
    image.setPosturize(2.0f);
    const auto values = pixels(image.getResultImageWithoutCaching({48, 32}, false));
    // Every byte of the packed pixels is checked, so any sepia tint left after posterizing would
    // fail.
    for (unsigned char v : values) ASSERT_TRUE(v == 0 || v == 255);
}

TEST(ImageRender, NoiseReductionNeedsBothSettings) {
    const TwPlatformImage source(noisyGrey(40, 40, 20));
    TwImage image;
    image.loadImageFromPlatformImage(source);
    image.setNoiseReductionLevel(0.05f);
    // A noise level alone leaves the image exactly as loaded; only once a sharpness is also set
    // does the output change.
    EXPECT_EQ(maxDifference(image.getResultImageWithoutCaching({40, 40}, false), source), 0);
    image.setNoiseReductionSharpness(0.4f);
    EXPECT_GT(maxDifference(image.getResultImageWithoutCaching({40, 40}, false), source), 0);
}

TEST(ImageRender, EveryOverlayEffectRendersAtTheTargetSize) {
    TwImage image;
    image.loadImageFromPlatformImage(TwPlatformImage(muted(120, 90)));
    const TwPlatformImage plain = image.getResultImageWithoutCaching({60, 40}, true);
    // Each effect is enabled in turn on the same image, replacing the previous one, and must stay
    // at 60×40 while differing from the plain render by more than 20 somewhere.
    for (TwOverlayEffect effect : kTwAllOverlayEffects) {
        image.enableEffect(effect);
        const TwPlatformImage out = image.getResultImageWithoutCaching({60, 40}, true);
        ASSERT_FALSE(out.isNone());
        EXPECT_EQ(out.width(), 60);
        EXPECT_EQ(out.height(), 40);
        EXPECT_GT(maxDifference(out, plain), 20);
    }
    image.enableEffect75Years();  // the colour layer turns the photo sepia
    EXPECT_LT(channelSpread(image.getResultImageWithoutCaching({60, 40}, true)), channelSpread(plain) + 60);
}

// Upright reference: 60×40, a red block in the top-left corner.
VImage uprightReference() {
    // Blue background (30, 30, 200) with a red 20×12 block at the origin.
    const VImage base = solid(60, 40, 30, 30, 200);
    return base.insert(solid(20, 12, 230, 20, 20), 0, 0);
}

// The stored pixels that orientation n turns into the reference.
VImage storedFor(int orientation, const VImage& upright) {
    // Each case applies the inverse of the correction its orientation asks for; cases 5 to 8 turn
    // the 60×40 reference into 40×60 stored pixels.
    switch (orientation) {
    case 2: return upright.flip(VIPS_DIRECTION_HORIZONTAL);
    case 3: return upright.rot(VIPS_ANGLE_D180);
    case 4: return upright.flip(VIPS_DIRECTION_VERTICAL);
    case 5: return upright.rot(VIPS_ANGLE_D90).flip(VIPS_DIRECTION_HORIZONTAL);
    case 6: return upright.rot(VIPS_ANGLE_D270);
    case 7: return upright.rot(VIPS_ANGLE_D270).flip(VIPS_DIRECTION_HORIZONTAL);
    case 8: return upright.rot(VIPS_ANGLE_D90);
    default: return upright;
    }
}

TEST(ImageRender, ExifOrientationsGiveUprightOutput) {
    testing_support::TempDir dir;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        // copy() gives an image of its own, so setting the orientation field does not alter
        // metadata shared with the source.
        VImage stored = storedFor(orientation, uprightReference()).copy();
        stored.set("orientation", orientation);
        const auto path = dir / ("o" + std::to_string(orientation) + ".jpg");
        save(stored, path, "[Q=95]");
        TwImage image;
        ASSERT_TRUE(image.loadImageFromFile(path.string()));
        // The reported source size is already upright, 60×40, even for orientations whose stored
        // pixels are 40×60.
        EXPECT_EQ(image.getSourceImageWidthAsInt(), 60);
        EXPECT_EQ(image.getSourceImageHeightAsInt(), 40);
        for (const TwPlatformImage& out : {image.getResultImageWithoutCaching({60, 40}, false),
                                           image.getResultImageWithoutCaching({30, 20}, true)}) {
            // Both renders must keep the upright 3:2 shape; a sideways result would be 2:3.
            ASSERT_EQ(out.width() * 2, out.height() * 3);
            // At 10% in, (6, 4) on 60×40 and (3, 2) on 30×20 lie inside the red block, and at 90%
            // the samples lie in the blue field, whose red value is 30.
            const auto corner = pixelAt(out, out.width() / 10, out.height() / 10);
            EXPECT_GT(corner[0], 150);
            const auto far = pixelAt(out, out.width() * 9 / 10, out.height() * 9 / 10);
            EXPECT_LT(far[0], 100);
        }
    }
}

TEST(ImageRender, CachedRenderCountsVersionsAndNotifiesOnce) {
    TwImage image;
    image.loadImageFromPlatformImage(TwPlatformImage(muted(40, 30)));
    int notified = 0;
    auto& center = TwNotificationCenter::defaultCenter();
    center.addObserver(&notified, TW_IMAGE_CHANGED_NOTIFICATION, [&](const TwNotification& n) {
        if (n.object == &image) ++notified;
    });
    // An uncached render leaves the version at 0; each cached render below adds one, so two give
    // 2.
    image.getResultImageWithoutCaching({20, 20}, true);
    EXPECT_EQ(image.imageVersionNumber(), 0);
    image.getResultImage({20, 20}, true);
    image.getResultImage({10, 10}, false);
    EXPECT_EQ(image.imageVersionNumber(), 2);
    // The cache holds the most recent render, the 10-wide one.
    EXPECT_EQ(image.getCachedDisplayImage().width, 10);
    // Waits up to five seconds for the first delivery, then flushes anything still queued, so two
    // cached renders must produce exactly one change notification for this image.
    testing_support::runUntil([&] { return notified > 0; }, std::chrono::seconds(5));
    center.deliverPending();
    EXPECT_EQ(notified, 1);
    // The observer's lambda captures image and notified by reference, so it is removed before they
    // go out of scope.
    center.removeObserver(&notified);

    TwImage fresh;
    fresh.loadImageFromPlatformImage(TwPlatformImage(muted(40, 30)));
    // Asking a never-rendered image for its cached display image renders at the source size,
    // 40×30, and counts as version 1.
    const TwDisplayableImage cached = fresh.getCachedDisplayImage();  // renders at the source's size
    EXPECT_EQ(cached.width, 40);
    EXPECT_EQ(fresh.imageVersionNumber(), 1);
    center.deliverPending();
}

}  // namespace
