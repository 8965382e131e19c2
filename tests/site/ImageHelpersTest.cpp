/*
 * Tests the image helpers on solid-colour images made here: _getScaledImage must fit the longer
 * side to a target or crop a centred square, and _saveImageFile must pick the format from the file
 * extension. The fixture starts vips before each test, and bands joins three colours so that the
 * centre of a crop can be told from its edges.
 */
#include "TwUtilities.h"

#include "TwVipsRuntime.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::readFile;
using testing_support::TempDir;

// Makes a width by height image in which every pixel holds the three given band values, tagged as
// sRGB.
vips::VImage solid(int width, int height, std::vector<double> rgb) {
    return vips::VImage::black(width, height).new_from_image(rgb).copy(
        vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// Red, green and blue bands of the given widths, side by side.
TwPlatformImage bands(int side, int middle, int height) {
    return TwPlatformImage(solid(side, height, {255, 0, 0})
                               .join(solid(middle, height, {0, 255, 0}), VIPS_DIRECTION_HORIZONTAL)
                               .join(solid(side, height, {0, 0, 255}), VIPS_DIRECTION_HORIZONTAL));
}

class ImageHelpersTest : public ::testing::Test {
protected:
    // ASSERT in SetUp ends the test when vips cannot start, so no vips call below runs without it.
    void SetUp() override { ASSERT_TRUE(TwEnsureVips()); }
};

TEST_F(ImageHelpersTest, ScalesToTheTargetSide) {
    struct Case {
        int width, height, target;
        bool square;
        int expectedWidth, expectedHeight;
    };
    // The longer side becomes the target and the other side keeps the ratio, even when this
    // enlarges the image: 800x1200 to 1800 scales by 1.5 to 1200x1800. For 7x10 to 3 the width
    // works out to 2.1 and is expected as 2. For 1000x3 to 100 the height works out to 0.3 and is
    // still expected to be one pixel.
    const Case cases[] = {
        {3000, 2000, 1800, false, 1800, 1200}, {800, 1200, 1800, false, 1200, 1800},
        {3000, 2000, 1800, true, 1800, 1800},  {300, 300, 50, false, 50, 50},
        {1000, 3, 100, false, 100, 1},         {7, 10, 3, false, 2, 3},
    };
    for (const Case& c : cases) {
        const auto scaled =
            TwUtilities::_getScaledImage(TwPlatformImage(solid(c.width, c.height, {10, 20, 30})), c.target, c.square);
        EXPECT_EQ(scaled.width(), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(scaled.height(), c.expectedHeight) << c.width << "x" << c.height;
    }
    // An empty image and a zero target both give an empty result.
    EXPECT_TRUE(TwUtilities::_getScaledImage(TwPlatformImage(), 100, false).isNone());
    EXPECT_TRUE(TwUtilities::_getScaledImage(TwPlatformImage(solid(10, 10, {0, 0, 0})), 0, true).isNone());
}

TEST_F(ImageHelpersTest, SquareComesFromTheCentre) {
    // 300 x 200: the centred 200 x 200 square is the green band exactly.
    const auto square = TwUtilities::_getScaledImage(bands(50, 200, 200), 100, true);
    ASSERT_EQ(square.width(), 100);
    const vips::VImage pixels = square.vipsImage();
    // These points sit near the left edge, the middle and the right edge of row 50. The loose
    // bounds allow for resampling blur, while a crop that is not centred would show red or blue at
    // an edge.
    for (const int x : {2, 50, 97}) {
        const auto pixel = pixels.getpoint(x, 50);
        EXPECT_LT(pixel[0], 40) << x;
        EXPECT_GT(pixel[1], 215) << x;
        EXPECT_LT(pixel[2], 40) << x;
    }
}

TEST_F(ImageHelpersTest, SavesByExtension) {
    TempDir dir;
    const TwPlatformImage image(solid(40, 30, {200, 100, 50}));
    struct Case {
        const char* name;
        const char* written;
        std::string magic;
    };
    // A missing or unsupported extension is written as JPEG under a .jpg name, and a supported
    // extension keeps the name and case given. Each file is checked by its leading signature
    // bytes, not only by its name.
    const Case cases[] = {
        {"background.webp", "background.jpg", "\xFF\xD8\xFF"},
        {"noextension", "noextension.jpg", "\xFF\xD8\xFF"},
        {"logo.PNG", "logo.PNG", "\x89PNG"},
        {"a.jpeg", "a.jpeg", "\xFF\xD8\xFF"},
        {"b.gif", "b.gif", "GIF8"},
        {"c.bmp", "c.bmp", "BM"},
        {"d.tif", "d.tif", "II*"},
    };
    for (const Case& c : cases) {
        const auto path = TwUtilities::_saveImageFile(image, dir.path(), c.name);
        ASSERT_TRUE(path) << c.name;
        EXPECT_EQ(*path, dir / c.written);
        EXPECT_EQ(readFile(*path).substr(0, c.magic.size()), c.magic) << c.name;
    }
    // An empty image, or a folder that does not exist, makes the save return an empty result.
    EXPECT_FALSE(TwUtilities::_saveImageFile(TwPlatformImage(), dir.path(), "none.png"));
    EXPECT_FALSE(TwUtilities::_saveImageFile(image, dir / "missing/folder", "x.png"));
}

}  // namespace
