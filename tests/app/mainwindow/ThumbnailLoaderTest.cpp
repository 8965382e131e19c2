// Thumbnails decoded off the main thread: sizes, a missing file, and a
// wanted list that replaces what was waiting.
#include "LibraryFixtures.h"
#include "TestSupport.h"
#include "TwJpegThumbnail.h"
#include "TwThumbnailLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

namespace fs = std::filesystem;

TEST(ThumbnailLoader, DecodesFittedThumbnailsAndMarksMissingFiles) {
    testing_support::TempDir dir;
    library_fixtures::writePhoto(dir / "wide.jpg", 400, 200);
    library_fixtures::writePhoto(dir / "tall.png", 100, 300);
    // A 400×200 photo fitted into 100 keeps its shape: the longer side becomes 100 and the height
    // becomes 200×100/400 = 50, with three bytes per pixel.
    const TwThumbPixels wide = TwDecodeThumbnail(dir / "wide.jpg", 100);
    EXPECT_EQ(wide.width, 100);
    EXPECT_EQ(wide.height, 50);
    EXPECT_EQ(wide.rgb.size(), 100u * 50u * 3u);
    // A 100×300 photo fitted into 150 gets a height of 150 and a width of 100×150/300 = 50, so the
    // limit applies to whichever side is longer.
    const TwThumbPixels tall = TwDecodeThumbnail(dir / "tall.png", 150);
    EXPECT_EQ(tall.width, 50);
    EXPECT_EQ(tall.height, 150);
    testing_support::writeFile(dir / "broken.jpg", "not a photo");
    // A file that cannot be decoded gives empty pixels instead of an error, and the loader test
    // below relies on that.
    EXPECT_TRUE(TwDecodeThumbnail(dir / "broken.jpg", 100).rgb.empty());
    EXPECT_FALSE(TwMakeThumbKey(dir / "gone.jpg", 100).exists);
    EXPECT_TRUE(TwMakeThumbKey(dir / "wide.jpg", 100).exists);
    // The size is part of the key, so one file asked for at two sizes gives two different keys.
    EXPECT_NE(TwMakeThumbKey(dir / "wide.jpg", 100), TwMakeThumbKey(dir / "wide.jpg", 120));

    std::mutex lock;
    std::vector<TwThumbKey> done;
    {
        // The callback can run on the loader's own threads, so every use of `done` is guarded by
        // `lock`. Pixels must be empty exactly when the file is missing or is the broken one.
        TwThumbnailLoader loader(2, [&](const TwThumbKey& key, std::shared_ptr<const TwThumbPixels> pixels) {
            std::lock_guard<std::mutex> guard(lock);
            done.push_back(key);
            EXPECT_EQ(pixels->rgb.empty(), !key.exists || key.path.find("broken") != std::string::npos);
        });
        // All three keys, including the missing and the undecodable file, must each lead to one
        // callback.
        loader.want({TwMakeThumbKey(dir / "wide.jpg", 64), TwMakeThumbKey(dir / "gone.jpg", 64),
                     TwMakeThumbKey(dir / "broken.jpg", 64)});
        // runUntil keeps calling the predicate, which takes the lock because the callback may be
        // writing `done` at the same time.
        ASSERT_TRUE(testing_support::runUntil([&] {
            std::lock_guard<std::mutex> guard(lock);
            return done.size() == 3;
        }));
    }
    // Checked after the loader has been destroyed, so any callback that came in during destruction
    // would show up as a count above 3.
    EXPECT_EQ(done.size(), 3u);
}

// Plain JPEGs take the quick libjpeg way; what it cannot do right (an
// EXIF orientation, damaged data) goes the full way.
TEST(ThumbnailLoader, QuickJpegWayMatchesTheFullWayAndLeavesTheRest) {
    testing_support::TempDir dir;
    library_fixtures::writePhoto(dir / "plain.jpg", 1200, 600, 3);
    library_fixtures::writePhoto(dir / "turned.jpg", 400, 200, 4, 6);
    // Returns an empty optional when the quick way refuses the file; the tests below use that for
    // the orientation, damaged and PNG cases.
    const auto quick = TwDecodeJpegThumbnail(dir / "plain.jpg", 100);
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick->width, 100);
    EXPECT_EQ(quick->height, 50);
    ASSERT_EQ(quick->rgb.size(), 100u * 50u * 3u);
    // The same picture as libvips makes of it (a PNG copy takes the full way).
    library_fixtures::writePhoto(dir / "plain.png", 1200, 600, 3);
    const TwThumbPixels full = TwDecodeThumbnail(dir / "plain.png", 100);
    ASSERT_EQ(full.rgb.size(), quick->rgb.size());
    // Sums the absolute per-byte difference; dividing by the byte count (100×50×3 = 15000) gives
    // the mean difference per channel.
    double difference = 0;
    for (std::size_t i = 0; i < full.rgb.size(); ++i) difference += std::abs(int(full.rgb[i]) - int(quick->rgb[i]));
    EXPECT_LT(difference / double(full.rgb.size()), 12.0) << "mean difference per channel";

    EXPECT_FALSE(TwDecodeJpegThumbnail(dir / "turned.jpg", 100)) << "orientation other than upright";
    // The full way applies orientation 6, so the stored 400×200 picture comes out upright as
    // 50×100.
    const TwThumbPixels turned = TwDecodeThumbnail(dir / "turned.jpg", 100);
    EXPECT_EQ(turned.width, 50);
    EXPECT_EQ(turned.height, 100);

    testing_support::writeFile(dir / "damaged.jpg", std::string("\xff\xd8\xff\xe0") + " not really a photo");
    EXPECT_FALSE(TwDecodeJpegThumbnail(dir / "damaged.jpg", 100));
    EXPECT_TRUE(TwDecodeThumbnail(dir / "damaged.jpg", 100).rgb.empty());
    EXPECT_FALSE(TwDecodeJpegThumbnail(dir / "plain.png", 100)) << "not a JPEG";
}
