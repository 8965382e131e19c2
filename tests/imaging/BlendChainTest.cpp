// The blend chain and its row enlarger against libvips itself: every blend
// mode composited by composite2 over a linear stretch of the overlay, at a
// photo's full size, and the enlarger against a linear resize.
#include "ImagingFixtures.h"
#include "TwBlendChain.h"
#include "TwRowEnlarger.h"
#include "TwVipsRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

using vips::VImage;

namespace {

// An overlay with colour and alpha that vary over the image.
VImage overlay(int w, int h) {
    // The overlay's bands come from pixel coordinates: red ramps across x, green down y, and blue
    // from 64 toward about 191 along the diagonal. Alpha is a sine wave mapped to 10..250, so no
    // pixel is fully clear or fully opaque.
    const VImage xy = VImage::xyz(w, h).cast(VIPS_FORMAT_FLOAT);
    const VImage r = xy[0] * (255.0 / w);
    const VImage g = xy[1] * (255.0 / h);
    const VImage b = (xy[0] + xy[1]) * (127.0 / (w + h)) + 64;
    const VImage a = ((xy[0] * 0.7 + xy[1] * 1.3) * (6.28 / w)).sin() * 120 + 130;
    return VImage::bandjoin({r, g, b, a}).cast(VIPS_FORMAT_UCHAR).copy(
        VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// What libvips gives for the same stretch: a linear resize to the
// background's size, edges repeated.
VImage stretched(const VImage& upper, int width, int height) {
    // The horizontal and vertical factors are set separately so both target sides are reached.
    // Gravity then pads to exactly width by height, repeating edge pixels wherever rounding left
    // the resize short.
    return upper
        .resize(static_cast<double>(width) / upper.width(),
                VImage::option()
                    ->set("vscale", static_cast<double>(height) / upper.height())
                    ->set("kernel", VIPS_KERNEL_LINEAR))
        .gravity(VIPS_COMPASS_DIRECTION_NORTH_WEST, width, height, VImage::option()->set("extend", VIPS_EXTEND_COPY));
}

VImage composite(const VImage& background, const VImage& upper, VipsBlendMode mode) {
    // An opaque alpha band is added to the background so composite2 has two RGBA inputs; only the
    // three colour bands are kept and cast back to 8 bits.
    return background.bandjoin_const({255.0})
        .composite2(upper, mode)
        .extract_band(0, VImage::option()->set("n", 3))
        .cast(VIPS_FORMAT_UCHAR);
}

int maxDifference(const VImage& a, const VImage& b) {
    // Both images are cast to signed int before subtracting, so negative differences do not wrap
    // around as unsigned char values would.
    return static_cast<int>((a.cast(VIPS_FORMAT_INT) - b.cast(VIPS_FORMAT_INT)).abs().max());
}

}  // namespace

TEST(BlendChain, EveryModeMatchesComposite2AtFullSize) {
    ASSERT_TRUE(TwEnsureVips());
    const int w = 1200, h = 800;
    const VImage background = imaging_fixtures::muted(w, h);
    // A 37 by 23 overlay stretched to 1200 by 800 gives non-integer scale factors in both
    // directions.
    const VImage upper = overlay(37, 23);
    const VImage stretch = stretched(upper, w, h);
    const struct {
        TwBlendMode mode;
        VipsBlendMode vips;
    } modes[] = {
        {TwBlendMode::Multiply, VIPS_BLEND_MODE_MULTIPLY},     {TwBlendMode::Lighten, VIPS_BLEND_MODE_LIGHTEN},
        {TwBlendMode::ColorBurn, VIPS_BLEND_MODE_COLOUR_BURN}, {TwBlendMode::Difference, VIPS_BLEND_MODE_DIFFERENCE},
        {TwBlendMode::HardLight, VIPS_BLEND_MODE_HARD_LIGHT},  {TwBlendMode::SourceOver, VIPS_BLEND_MODE_OVER},
    };
    VImage expectedChain = background;
    std::vector<TwBlendStep> chain;
    for (const auto& m : modes) {
        const TwPlatformImage ours =
            TwBlendChain(TwPlatformImage(background), {{m.mode, TwPlatformImage(upper), false}});
        ASSERT_FALSE(ours.isNone());
        EXPECT_LE(maxDifference(ours.vipsImage(), composite(background, stretch, m.vips)), 1)
            << static_cast<int>(m.mode);
        chain.push_back({m.mode, TwPlatformImage(upper), false});
        // copy_memory renders each expected step into memory, so the next step builds on pixels
        // and not on an ever-deeper pipeline.
        expectedChain = composite(expectedChain, stretch, m.vips).copy_memory();
    }
    // All of them in one pass, as the effects chain them, and a blend of the
    // running image with itself.
    chain.push_back({TwBlendMode::HardLight, {}, true});
    expectedChain = composite(expectedChain, expectedChain.bandjoin_const({255.0}), VIPS_BLEND_MODE_HARD_LIGHT);
    const TwPlatformImage ours = TwBlendChain(TwPlatformImage(background), chain);
    ASSERT_FALSE(ours.isNone());
    // The tolerance allows one level of rounding per step, seven in all.
    EXPECT_LE(maxDifference(ours.vipsImage(), expectedChain), static_cast<int>(chain.size()));
}

TEST(RowEnlarger, GivesTheLinearResizeRowByRow) {
    ASSERT_TRUE(TwEnsureVips());
    const struct {
        int sourceWidth, sourceHeight, width, height;
    } sizes[] = {{37, 23, 1200, 800}, {5, 3, 64, 48}, {16, 16, 17, 999}, {40, 30, 1601, 1199}};
    for (const auto& s : sizes) {
        const VImage upper = overlay(s.sourceWidth, s.sourceHeight).copy_memory();
        ASSERT_TRUE(TwRowEnlarger::suits(upper, s.width, s.height)) << s.width;
        const TwRowEnlarger enlarger(upper, s.width, s.height);
        const std::vector<unsigned char> expected = imaging_fixtures::pixels(stretched(upper, s.width, s.height));
        // Each row holds width × 4 bytes of RGBA, which is also the row stride of the expected
        // buffer used below.
        std::vector<std::uint8_t> row(static_cast<std::size_t>(s.width) * 4);
        int worst = 0;
        for (int y = 0; y < s.height; ++y) {
            enlarger.row(y, row.data());
            const unsigned char* want = expected.data() + static_cast<std::size_t>(y) * row.size();
            for (std::size_t i = 0; i < row.size(); ++i) worst = std::max(worst, std::abs(int(row[i]) - int(want[i])));
        }
        // The enlarger must reproduce the libvips linear resize exactly, not just within a
        // tolerance.
        EXPECT_EQ(worst, 0) << s.sourceWidth << "x" << s.sourceHeight << " to " << s.width << "x" << s.height;
    }
}
