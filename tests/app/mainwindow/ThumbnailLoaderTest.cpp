// Thumbnails decoded off the main thread: sizes, a missing file, and a
// wanted list that replaces what was waiting.
#include "LibraryFixtures.h"
#include "TestSupport.h"
#include "TwThumbnailLoader.h"

#include <gtest/gtest.h>

#include <mutex>

namespace fs = std::filesystem;

TEST(ThumbnailLoader, DecodesFittedThumbnailsAndMarksMissingFiles) {
    testing_support::TempDir dir;
    library_fixtures::writePhoto(dir / "wide.jpg", 400, 200);
    library_fixtures::writePhoto(dir / "tall.png", 100, 300);
    const TwThumbPixels wide = TwDecodeThumbnail(dir / "wide.jpg", 100);
    EXPECT_EQ(wide.width, 100);
    EXPECT_EQ(wide.height, 50);
    EXPECT_EQ(wide.rgb.size(), 100u * 50u * 3u);
    const TwThumbPixels tall = TwDecodeThumbnail(dir / "tall.png", 150);
    EXPECT_EQ(tall.width, 50);
    EXPECT_EQ(tall.height, 150);
    testing_support::writeFile(dir / "broken.jpg", "not a photo");
    EXPECT_TRUE(TwDecodeThumbnail(dir / "broken.jpg", 100).rgb.empty());
    EXPECT_FALSE(TwMakeThumbKey(dir / "gone.jpg", 100).exists);
    EXPECT_TRUE(TwMakeThumbKey(dir / "wide.jpg", 100).exists);
    EXPECT_NE(TwMakeThumbKey(dir / "wide.jpg", 100), TwMakeThumbKey(dir / "wide.jpg", 120));

    std::mutex lock;
    std::vector<TwThumbKey> done;
    {
        TwThumbnailLoader loader(2, [&](const TwThumbKey& key, std::shared_ptr<const TwThumbPixels> pixels) {
            std::lock_guard<std::mutex> guard(lock);
            done.push_back(key);
            EXPECT_EQ(pixels->rgb.empty(), !key.exists || key.path.find("broken") != std::string::npos);
        });
        loader.want({TwMakeThumbKey(dir / "wide.jpg", 64), TwMakeThumbKey(dir / "gone.jpg", 64),
                     TwMakeThumbKey(dir / "broken.jpg", 64)});
        ASSERT_TRUE(testing_support::runUntil([&] { return loader.waiting() == 0; }));
    }
    EXPECT_EQ(done.size(), 3u);
}
