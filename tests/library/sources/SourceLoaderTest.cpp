// All sources of a home folder through the operation queue: each tree
// arrives with its notification, then the end of the load.
#include "SourceFixtures.h"

#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwPhotoSourceLoader.h"
#include "TwPhotoSourcePaths.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace source_fixtures;
using testing_support::ScopedEnv;
using testing_support::TempDir;

namespace {

// Each test runs with HOME set to a fresh temporary folder and the XDG folder variables unset.
// While the fixture lives, it records each tree notification and each end-of-load notification.
class SourceLoaderTest : public ::testing::Test {
protected:
    SourceLoaderTest() {
        // Registered with an empty name; the handler itself tells the end-of-load notification
        // apart from source trees.
        TwNotificationCenter::defaultCenter().addObserver(this, "", [this](const TwNotification& n) {
            if (n.name == TW_FINISHED_LOADING_PHOTO_LIBRARYS_NOTIFICATION) {
                ++m_finished;
            } else if (const auto kind = TwPhotoSourceOfNotification(n.name)) {
                ASSERT_TRUE(n.payload);
                // The payload is the tree's root, and only its name, such as "SHOTWELL", is kept.
                m_roots.emplace_back(std::static_pointer_cast<const TwPhotoLibraryTreeNode>(n.payload)->name.utf8_str());
            }
        });
    }
    // Removed so that notifications sent after this test do not reach a destroyed fixture.
    ~SourceLoaderTest() override { TwNotificationCenter::defaultCenter().removeObserver(this); }

    bool load() {
        m_finished = 0;
        m_roots.clear();
        // Fails at once if the loader does not start; otherwise the event loop runs until the
        // end-of-load notification arrives.
        if (!m_loader.load(TwMakePhotoSourceReaders(TwFindPhotoSourcePaths()))) return false;
        return testing_support::runUntil([this] { return m_finished > 0; });
    }

    // The sources that could not be read, with their reasons.
    std::vector<std::pair<TwPhotoSourceKind, wxString>> problems() const {
        std::vector<std::pair<TwPhotoSourceKind, wxString>> found;
        for (const TwPhotoSourceReport& report : m_loader.reports())
            if (!report.read.reason.empty()) found.emplace_back(report.kind, report.read.reason);
        return found;
    }

    TempDir m_home;
    // Declared after m_home because members are built in declaration order and this environment
    // value uses m_home's path.
    ScopedEnv m_homeEnv{"HOME", m_home.path().string()};
    ScopedEnv m_config{"XDG_CONFIG_HOME", std::nullopt};
    ScopedEnv m_data{"XDG_DATA_HOME", std::nullopt};
    ScopedEnv m_cache{"XDG_CACHE_HOME", std::nullopt};
    TwPhotoSourceLoader m_loader;
    int m_finished = 0;
    std::vector<std::string> m_roots;
};

TEST_F(SourceLoaderTest, EverySourceArrivesThenTheLoadEnds) {
    const fs::path pictures = m_home / "Pictures";
    touch(pictures / "a.jpg");
    touch(pictures / "Webcam" / "w.jpg");
    testing_support::writeFile(pictures / "iPhoto Library" / "AlbumData.xml",
                               catalogueXml({{"1", "Image", (pictures / "a.jpg").string(), ""}},
                                            {{"Photos", "<integer>999000</integer>", {"1"}}}));
    // Shotwell's catalogue goes under the home's .local/share, beside a Pictures folder, a Webcam
    // folder and an iPhoto library, which makes four sources in all.
    writeShotwellDatabase(m_home / ".local/share/shotwell/data/photo.db",
                          {{1, (pictures / "a.jpg").string(), 1, "", 1715947200}}, {{1, "Trip"}}, {});
    ASSERT_TRUE(load());
    // Sorted so the check does not depend on the order in which the trees arrive.
    std::sort(m_roots.begin(), m_roots.end());
    EXPECT_EQ(m_roots, (std::vector<std::string>{"IPHOTO", "PHOTO BOOTH", "PICTURES", "SHOTWELL"}));
    EXPECT_EQ(m_finished, 1);
    EXPECT_TRUE(problems().empty());
    EXPECT_EQ(m_loader.reports().size(), 4u);
    EXPECT_FALSE(m_loader.isLoading());
}

TEST_F(SourceLoaderTest, NothingToReadStillEndsTheLoad) {
    ASSERT_TRUE(load());
    EXPECT_TRUE(m_roots.empty());
    EXPECT_EQ(m_finished, 1);
    EXPECT_TRUE(problems().empty());  // a source that is not there is no problem

    fs::create_directories(m_home / "Pictures");
    // Pictures now exists, so its tree arrives, while the unparsable catalogue is reported as
    // damaged.
    testing_support::writeFile(m_home / "Pictures" / "iPhoto Library" / "AlbumData.xml", "damaged");
    ASSERT_TRUE(load());
    EXPECT_EQ(m_roots, std::vector<std::string>{"PICTURES"});
    EXPECT_EQ(problems(), (std::vector<std::pair<TwPhotoSourceKind, wxString>>{
                              {TwPhotoSourceKind::IPhoto, "Catalogue damaged"}}));
}

}  // namespace
