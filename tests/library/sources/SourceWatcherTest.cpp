// Following the sources on disk: which changes count, and that a burst of
// them comes as one call once the folders are quiet again.
#include "SourceFixtures.h"

#include "TwSourceWatcher.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace source_fixtures;
using testing_support::TempDir;

namespace {

class SourceWatcherTest : public ::testing::Test {
protected:
    // Waits, within a bound, for the watcher to call; the sources it named.
    std::vector<TwPhotoSourceKind> nextCall() {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (!m_calls.empty()) {
                    std::vector<TwPhotoSourceKind> first = m_calls.front();
                    m_calls.erase(m_calls.begin());
                    return first;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }
    std::size_t callCount() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls.size();
    }

    TempDir m_dir;
    std::mutex m_lock;
    std::vector<std::vector<TwPhotoSourceKind>> m_calls;
    TwSourceWatcher m_watcher{[this](std::vector<TwPhotoSourceKind> kinds) {
                                  std::lock_guard<std::mutex> guard(m_lock);
                                  m_calls.push_back(std::move(kinds));
                              },
                              std::chrono::milliseconds(100)};
};

TEST_F(SourceWatcherTest, PhotosAndFoldersCountOtherFilesDoNot) {
    const fs::path folder = m_dir / "Pictures";
    const fs::path catalogue = m_dir / "data" / "photo.db";
    fs::create_directories(folder);
    touch(catalogue);
    const auto now = fs::file_time_type::clock::now() + std::chrono::seconds(1);
    m_watcher.watch(TwPhotoSourceKind::Pictures, {folder}, {}, now);
    m_watcher.watch(TwPhotoSourceKind::Shotwell, {}, {catalogue}, now);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the monitors are made on the watcher's thread
    EXPECT_EQ(callCount(), 0u);

    // A burst of photos is one call.
    for (const char* name : {"a.jpg", "b.jpg", "c.png"}) touch(folder / name);
    EXPECT_EQ(nextCall(), std::vector<TwPhotoSourceKind>{TwPhotoSourceKind::Pictures});
    fs::create_directory(folder / "2024");
    EXPECT_EQ(nextCall(), std::vector<TwPhotoSourceKind>{TwPhotoSourceKind::Pictures});
    fs::rename(folder / "a.jpg", folder / "renamed.jpg");
    EXPECT_EQ(nextCall(), std::vector<TwPhotoSourceKind>{TwPhotoSourceKind::Pictures});
    testing_support::writeFile(catalogue, "changed");
    EXPECT_EQ(nextCall(), std::vector<TwPhotoSourceKind>{TwPhotoSourceKind::Shotwell});

    // Files the list does not show change nothing.
    touch(folder / "notes.txt");
    touch(folder / ".hidden.jpg");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(callCount(), 0u);

    // A folder that changed after its read, before it was watched, counts.
    const auto before = fs::file_time_type::clock::now();
    fs::create_directory(folder / "2025");
    m_watcher.watch(TwPhotoSourceKind::Pictures, {folder, folder / "2025"}, {}, before);
    EXPECT_EQ(nextCall(), std::vector<TwPhotoSourceKind>{TwPhotoSourceKind::Pictures});

    // Watching nothing for a source ends its watch.
    m_watcher.watch(TwPhotoSourceKind::Pictures, {}, {}, {});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    touch(folder / "d.jpg");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(callCount(), 0u);
}

}  // namespace
