// The photo-source list without a window: loading with its spinner, the
// fixed order of the roots, selection across both lists, right-clicks.
#include "TwFolderSourceReader.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwPhotoSourceListController.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

// A gate the test opens to let held readers end.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    // open is set under the lock and waiters are woken after it is released; wait checks the flag,
    // so a release before wait still lets the reader through.
    void release() {
        {
            std::lock_guard<std::mutex> guard(lock);
            open = true;
        }
        changed.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return open; });
    }
};

// A source with a root of two photos and the albums named, or no source
// (unreadable when a reason is given).
class FakeReader : public TwPhotoSourceReader {
public:
    // An empty reason means the read reports no problem; present false makes read return no tree.
    FakeReader(TwPhotoSourceKind kind, std::vector<std::string> albums, bool present = true, Gate* gate = nullptr,
               const char* reason = "")
        : m_kind(kind), m_albums(std::move(albums)), m_present(present), m_gate(gate), m_reason(reason) {}
    TwPhotoSourceKind kind() const override { return m_kind; }
    TwPhotoSourceTree read(const TwCancelCheck&, TwSourceReadReport& report) const override {
        // The read blocks here until the test opens the gate; the first test gets other roots
        // while this one is held.
        if (m_gate) m_gate->wait();
        // The reason is always copied; a detail is added only when the reason is not empty.
        report.reason = m_reason;
        if (*m_reason) report.detail = std::string("the folder /x cannot be read: ") + m_reason;
        // An absent source still fills in the report before giving no tree.
        if (!m_present) return nullptr;
        // Both photos live in one shared store: the root lists indices 0 and 1, each album only 1,
        // so an album holds one photo and a root two.
        auto store = std::make_shared<TwPhotoStore>(2);
        (*store)[0].fullSizePath = "/photos/one.jpg";
        (*store)[1].fullSizePath = "/photos/two.jpg";
        auto root = TwPhotoLibraryTreeNode::nodeDataWithName(TwPhotoSourceInfoOf(m_kind).rootName);
        root->dataPointer = TwPhotoList(store, {0, 1});
        // Whether the root has a menu follows the kind's folderSource: the right-click test finds
        // a menu on PICTURES but not on IPHOTO.
        root->canShowSubMenu = TwPhotoSourceInfoOf(m_kind).folderSource;
        for (const std::string& name : m_albums) {
            auto album = TwPhotoLibraryTreeNode::nodeDataWithName(wxString::FromUTF8(name));
            album->dataPointer = TwPhotoList(store, {1});
            root->children.push_back(std::move(album));
        }
        return root;
    }

private:
    TwPhotoSourceKind m_kind;
    std::vector<std::string> m_albums;
    bool m_present;
    Gate* m_gate;
    const char* m_reason;
};

// Records what the controller asks of its view, so tests check spinner, enabled state and
// deselects without a window.
struct RecordingView : TwPhotoSourceListView {
    void reloadSources() override { ++reloads; }
    void setLoading(bool loading) override { spinning = loading; }
    void setListEnabled(bool enabled) override { this->enabled = enabled; }
    void deselectAll() override { ++deselects; }
    int reloads = 0;
    bool spinning = false;
    bool enabled = true;
    int deselects = 0;
};

class PhotoSourceListTest : public ::testing::Test {
protected:
    PhotoSourceListTest() {
        // An empty name observes every notification; selections are recorded by photo count (-1
        // with no payload) and deselects by their sending object.
        TwNotificationCenter::defaultCenter().addObserver(this, "", [this](const TwNotification& n) {
            if (n.name == TW_SELECTED_IMAGES_NOTIFICATION) {
                const auto* photos = n.payloadAs<TwPhotoList>();
                shown.push_back(photos ? static_cast<int>(photos->size()) : -1);
            } else if (n.name == TW_DESELECT_ALL_TREE_ITEMS_NOTIFICATION) {
                deselectObjects.push_back(n.object);
            }
        });
    }
    ~PhotoSourceListTest() override { TwNotificationCenter::defaultCenter().removeObserver(this); }

    // The factory is kept and run on each load, so a test can change what the readers return
    // between loads.
    std::unique_ptr<TwPhotoSourceListController> make(std::function<std::vector<std::unique_ptr<TwPhotoSourceReader>>()> readers) {
        auto controller = std::make_unique<TwPhotoSourceListController>(std::move(readers));
        controller->setView(&view);
        return controller;
    }
    static std::vector<std::string> rootNames(const TwPhotoSourceListController& controller) {
        std::vector<std::string> names;
        for (const TwPhotoSourceTree& root : controller.roots()) names.emplace_back(root->name.utf8_str());
        return names;
    }
    // Waits until no notifications are queued, so ones posted for later delivery have been
    // handled.
    void settle() { testing_support::runUntil([] { return TwNotificationCenter::defaultCenter().pendingCount() == 0; }); }

    RecordingView view;
    std::vector<int> shown;
    std::vector<const void*> deselectObjects;
};

TEST_F(PhotoSourceListTest, RootsKeepTheirOrderAndTheSpinnerStopsWhenEveryReaderEnded) {
    Gate gate;
    int loads = 0;
    auto controller = make([&gate, &loads] {
        ++loads;
        std::vector<std::unique_ptr<TwPhotoSourceReader>> readers;
        // Readers come in a different order from the roots: Photo Booth, Pictures, the catalogue
        // held at the gate, and Shotwell with no source.
        readers.push_back(std::make_unique<FakeReader>(TwPhotoSourceKind::PhotoBooth, std::vector<std::string>{}));
        readers.push_back(std::make_unique<FakeReader>(TwPhotoSourceKind::Pictures, std::vector<std::string>{"Trip"}));
        readers.push_back(std::make_unique<FakeReader>(TwPhotoSourceKind::IPhoto, std::vector<std::string>{"A"}, true, &gate));
        readers.push_back(std::make_unique<FakeReader>(TwPhotoSourceKind::Shotwell, std::vector<std::string>{}, false));
        return readers;
    });
    // The load starts with the spinner on and the list disabled.
    controller->loadAllPhotoLibrarys();
    EXPECT_TRUE(view.spinning);
    EXPECT_FALSE(view.enabled);
    // Two readers arrive while the catalogue reader is held: the list is
    // usable, the spinner keeps turning.
    ASSERT_TRUE(testing_support::runUntil([&] { return controller->roots().size() == 2; }));
    EXPECT_TRUE(view.enabled);
    EXPECT_TRUE(view.spinning);
    EXPECT_TRUE(controller->isLoading());
    // Two requests during one load lead to a single extra load, so the factory runs twice in all.
    controller->loadAllPhotoLibrarys();  // once more when this load is over
    controller->loadAllPhotoLibrarys();
    gate.release();
    ASSERT_TRUE(testing_support::runUntil([&] { return !controller->isLoading(); }));
    EXPECT_EQ(loads, 2);
    EXPECT_FALSE(view.spinning);
    // Shotwell gives no root, and IPHOTO comes first even though its reader ended last: the roots
    // keep a fixed order.
    EXPECT_EQ(rootNames(*controller), (std::vector<std::string>{"IPHOTO", "PICTURES", "PHOTO BOOTH"}));
}

TEST_F(PhotoSourceListTest, SpinnerStopsWhenNoSourceCanBeRead) {
    auto controller = make([] {
        std::vector<std::unique_ptr<TwPhotoSourceReader>> readers;
        readers.push_back(std::make_unique<FakeReader>(TwPhotoSourceKind::IPhoto, std::vector<std::string>{}, false));
        return readers;
    });
    controller->loadAllPhotoLibrarys();
    ASSERT_TRUE(testing_support::runUntil([&] { return !controller->isLoading(); }));
    EXPECT_FALSE(view.spinning);
    // With nothing readable the list is enabled again and left empty.
    EXPECT_TRUE(view.enabled);
    EXPECT_TRUE(controller->roots().empty());

    // A reload (nothing in the application posts it, but it still works).
    auto empty = make([] { return std::vector<std::unique_ptr<TwPhotoSourceReader>>{}; });
    empty->loadAllPhotoLibrarys();
    EXPECT_TRUE(testing_support::runUntil([&] { return !empty->isLoading(); }));
}

TEST_F(PhotoSourceListTest, OneSelectionAcrossSitesAndSources) {
    auto controller = make([] {
        std::vector<std::unique_ptr<TwPhotoSourceReader>> readers;
        readers.push_back(std::make_unique<FakeReader>(TwPhotoSourceKind::IPhoto, std::vector<std::string>{"Album"}));
        return readers;
    });
    controller->loadAllPhotoLibrarys();
    ASSERT_TRUE(testing_support::runUntil([&] { return !controller->isLoading(); }));
    // Albums are found by ROOT/ALBUM paths.
    const TwPhotoSourceTree album = controller->findAlbum("IPHOTO/Album");
    ASSERT_TRUE(album);

    // Selecting the album posts its one photo and a deselect sent by the controller, so the site
    // list lets go of its own selection.
    controller->outlineViewSelectionDidChange(album);
    settle();
    EXPECT_EQ(shown, std::vector<int>{1});
    EXPECT_EQ(deselectObjects, std::vector<const void*>{controller.get()});
    EXPECT_EQ(view.deselects, 0);  // its own notification leaves the list alone
    EXPECT_EQ(controller->selectedNode(), album);

    // The site list selects a site: this list lets go of its selection.
    const int siteList = 0;
    // A deselect from any other object clears this list's selection and its view.
    TwNotificationCenter::defaultCenter().postObject(TW_DESELECT_ALL_TREE_ITEMS_NOTIFICATION, &siteList,
                                                     TwDelivery::Soon);
    settle();
    EXPECT_EQ(view.deselects, 1);
    EXPECT_FALSE(controller->selectedNode());

    // Selecting nothing posts a selection with no photos, recorded as -1.
    controller->outlineViewSelectionDidChange(nullptr);
    settle();
    EXPECT_EQ(shown, (std::vector<int>{1, -1}));
}

TEST_F(PhotoSourceListTest, RightClickAnswersOnlyForRowsWithAMenu) {
    auto controller = make([] {
        std::vector<std::unique_ptr<TwPhotoSourceReader>> readers;
        readers.push_back(std::make_unique<FakeReader>(TwPhotoSourceKind::IPhoto, std::vector<std::string>{"Trip"}));
        readers.push_back(std::make_unique<FakeReader>(TwPhotoSourceKind::Pictures, std::vector<std::string>{}));
        return readers;
    });
    controller->loadAllPhotoLibrarys();
    ASSERT_TRUE(testing_support::runUntil([&] { return !controller->isLoading(); }));

    // A root with no menu refuses the right-click, and both getters then give nothing.
    EXPECT_FALSE(controller->setRightClickNode(controller->findAlbum("IPHOTO")));  // a catalogue root
    EXPECT_FALSE(controller->getAlbumImagesFromRightClick());
    EXPECT_FALSE(controller->getAlbumNameFromRightClick());

    // The root part of the path matches without regard to case, while the album part must match
    // exactly, as the "IPHOTO/trip" lookup below shows.
    EXPECT_TRUE(controller->setRightClickNode(controller->findAlbum("iphoto/Trip")));
    EXPECT_EQ(controller->getAlbumImagesFromRightClick()->size(), 1u);
    EXPECT_EQ(controller->getAlbumNameFromRightClick().value_or(""), "Trip");

    // A folder root has a menu and offers its own two photos.
    EXPECT_TRUE(controller->setRightClickNode(controller->findAlbum("PICTURES")));  // a folder's own photos
    EXPECT_EQ(controller->getAlbumImagesFromRightClick()->size(), 2u);

    EXPECT_FALSE(controller->findAlbum("IPHOTO/trip"));
    EXPECT_FALSE(controller->findAlbum("NOWHERE/Trip"));
    EXPECT_FALSE(controller->setRightClickNode(nullptr));
}

TEST_F(PhotoSourceListTest, UnreadableSourceKeepsAGreyedRootThatSaysWhy) {
    bool readable = false;
    auto controller = make([&readable] {
        std::vector<std::unique_ptr<TwPhotoSourceReader>> readers;
        // Read with a reason: the albums are kept and a note row is added after them.
        readers.push_back(std::make_unique<FakeReader>(TwPhotoSourceKind::IPhoto, std::vector<std::string>{"A"}, true,
                                                       nullptr, "Some folders left out"));
        readers.push_back(std::make_unique<FakeReader>(TwPhotoSourceKind::Pictures, std::vector<std::string>{"Trip"},
                                                       readable, nullptr, readable ? "" : "No permission to read"));
        return readers;
    });
    controller->loadAllPhotoLibrarys();
    ASSERT_TRUE(testing_support::runUntil([&] { return !controller->isLoading(); }));
    EXPECT_EQ(rootNames(*controller), (std::vector<std::string>{"IPHOTO", "PICTURES"}));
    const TwPhotoSourceTree pictures = controller->roots()[1];
    EXPECT_FALSE(pictures->problem.empty());
    ASSERT_EQ(pictures->children.size(), 1u);
    // The note row takes the reason as its name and the detail as its problem.
    EXPECT_EQ(pictures->children[0]->name, "No permission to read");
    EXPECT_EQ(pictures->children[0]->problem, "the folder /x cannot be read: No permission to read");
    EXPECT_TRUE(pictures->dataPointer.empty());
    EXPECT_FALSE(controller->setRightClickNode(pictures));
    EXPECT_FALSE(controller->findAlbum("PICTURES"));  // nothing to make a site from
    // A source read in part keeps its albums and gets a greyed row at the end.
    const TwPhotoSourceTree iphoto = controller->roots()[0];
    EXPECT_TRUE(iphoto->problem.empty());
    ASSERT_EQ(iphoto->children.size(), 2u);
    EXPECT_EQ(iphoto->children[1]->name, "Some folders left out");
    EXPECT_FALSE(iphoto->children[1]->problem.empty());
    EXPECT_TRUE(controller->findAlbum("IPHOTO/A"));
    // One problem per source that gave a reason, in the order of the roots.
    ASSERT_EQ(controller->problems().size(), 2u);
    EXPECT_EQ(controller->problems()[1].kind, TwPhotoSourceKind::Pictures);
    EXPECT_EQ(controller->problems()[1].reason, "No permission to read");

    // Readable again: the source is back and the reason gone.
    readable = true;
    controller->loadAllPhotoLibrarys();
    ASSERT_TRUE(testing_support::runUntil([&] { return !controller->isLoading(); }));
    EXPECT_TRUE(controller->findAlbum("PICTURES/Trip"));
    EXPECT_EQ(controller->problems().size(), 1u);  // only the note of the part left out
}

// The Pictures folder on disk, followed while the list runs: photos and
// folders that come appear, the selected album stays selected with its new
// photos, and one that goes takes the selection with it.
TEST_F(PhotoSourceListTest, ChangesOnDiskAppearWithoutRestarting) {
    testing_support::TempDir dir;
    const std::filesystem::path pictures = dir / "Pictures";
    // The file's contents are not a photo, yet the folder reader counts it, going by the counts
    // below.
    const auto photo = [](const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path());
        testing_support::writeFile(file, "photo");
    };
    photo(pictures / "2024" / "07 Summer" / "a.jpg");
    auto controller = make([pictures] {
        std::vector<std::unique_ptr<TwPhotoSourceReader>> readers;
        readers.push_back(std::make_unique<TwFolderSourceReader>(TwFolderSourceReader::pictures(pictures)));
        return readers;
    });
    // Watching starts before the first load and checks every 100 ms.
    controller->watchForChanges(std::chrono::milliseconds(100));
    controller->loadAllPhotoLibrarys();
    ASSERT_TRUE(testing_support::runUntil([&] { return !controller->isLoading(); }));
    controller->outlineViewSelectionDidChange(controller->findAlbum("PICTURES/2024/07 Summer"));
    settle();
    const auto photosIn = [&](const char* path) {
        const TwPhotoSourceTree album = controller->findAlbum(path);
        // A missing album counts as no photos, so polling goes on until it appears.
        return album ? album->dataPointer.size() : 0;
    };
    const std::chrono::seconds bound(10);

    photo(pictures / "2024" / "07 Summer" / "b.jpg");
    // A file added to the selected album raises its count, keeps it selected and sends the grid
    // its two photos.
    ASSERT_TRUE(testing_support::runUntil([&] { return photosIn("PICTURES/2024/07 Summer") == 2; }, bound));
    EXPECT_EQ(controller->selectedNode(), controller->findAlbum("PICTURES/2024/07 Summer"));
    settle();
    EXPECT_EQ(shown, (std::vector<int>{1, 2}));  // the grid gets the new photos

    // A new folder, then a photo in it (watched once the folder is read).
    std::filesystem::create_directories(pictures / "2024" / "08 August");
    // A new folder sets off another load; only once it ends is the folder watched, so the photo is
    // written afterwards.
    ASSERT_TRUE(testing_support::runUntil([&] { return !controller->isLoading(); }, bound));
    photo(pictures / "2024" / "08 August" / "c.jpg");
    ASSERT_TRUE(testing_support::runUntil([&] { return photosIn("PICTURES/2024/08 August") == 1; }, bound));

    std::filesystem::remove_all(pictures / "2024" / "07 Summer");
    // The album goes once its folder is removed, the selection goes with it, and the grid is told
    // of no photos.
    ASSERT_TRUE(testing_support::runUntil([&] { return !controller->findAlbum("PICTURES/2024/07 Summer"); }, bound));
    EXPECT_FALSE(controller->selectedNode());
    settle();
    EXPECT_EQ(shown, (std::vector<int>{1, 2, -1}));
}

}  // namespace
