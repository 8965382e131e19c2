// The photo sources in the main window, on a 1366x768 screen: the Pictures
// folder as a tree of years and months, a catalogue that cannot be read
// greyed with its reason, a photo added on disk reaching the selected
// album, and View > Refresh (F5) reading the sources again. Screenshots go
// under <build>/screenshots.
#include "GuiTestSupport.h"
#include "LibraryFixtures.h"
#include "TestSupport.h"
#include "TwAppDelegate.h"
#include "TwHostingAccountCollection.h"
#include "TwImageLibrary.h"
#include "TwMainFrame.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwPhotoGrid.h"
#include "TwPhotoSourceListPanel.h"
#include "TwSiteCollection.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

// A home folder with Pictures kept by year and month, and a photo
// manager's catalogue that is damaged.
struct SortedHome {
    explicit SortedHome(const fs::path& home)
        : home(home), homeEnv("HOME", home.string()), config("XDG_CONFIG_HOME", (home / ".config").string()),
          dataHome("XDG_DATA_HOME", (home / ".local/share").string()),
          cache("XDG_CACHE_HOME", (home / ".cache").string()) {
        // The user-dirs file names the Pictures folder through $HOME, so it resolves inside the
        // temporary home that homeEnv has just set.
        testing_support::writeFile(home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
        const fs::path pictures = home / "Pictures";
        // Three photos here; the first test expects exactly 3 to be shown once this month is
        // selected, and the second test adds a fourth.
        photos(pictures / "2024/07 Summer", 3);
        photos(pictures / "2024/08 August", 2);
        photos(pictures / "2023/12 Winter", 1);
        // Two photos lie loose in Pictures itself, outside any year or month folder.
        photos(pictures, 2);
        // A month folder with no photos, which the first test expects to be missing from the whole
        // tree.
        fs::create_directories(pictures / "2024/09 Nothing yet");
        // The catalogue file exists but holds only 300 filler bytes, so it cannot be read and the
        // list is expected to show it greyed as "Catalogue damaged".
        testing_support::writeFile(home / ".local/share/shotwell/data/photo.db", std::string(300, 'x'));
    }
    // Writes count photos of 60x40 named img0.jpg up to img(count-1).jpg, passing each index on to
    // writePhoto; a new file added later must use a name outside this range, such as img9.jpg.
    static void photos(const fs::path& folder, int count) {
        fs::create_directories(folder);
        for (int i = 0; i < count; ++i)
            library_fixtures::writePhoto(folder / ("img" + std::to_string(i) + ".jpg"), 60, 40, i);
    }
    fs::path home;
    // The overrides for HOME and the three XDG variables are held for the whole life of the
    // SortedHome object.
    testing_support::ScopedEnv homeEnv, config, dataHome, cache;
};

class PhotoSourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wxTheApp) GTEST_SKIP() << "no display";
        // The home is built before releaseSharedStores and the launch step, so anything they read
        // from the environment already points into it.
        home = std::make_unique<SortedHome>(data.path() / "home");
        releaseSharedStores();
        TwAppDelegate().applicationDidFinishLaunching();
        frame = new TwMainFrame(TwImageLibrary::sharedInstance(), *TwSiteCollection::sharedSingleton(),
                                data.path() / "window.xml");
        frame->Show();
        frame->Raise();
        // The frame must be on screen before the list is polled, and the list must have stopped
        // spinning and built the deepest expected row before a test runs.
        ASSERT_TRUE(pumpUntil([this] { return frame->IsShownOnScreen(); }));
        ASSERT_TRUE(pumpUntil([this] {
            return !frame->photoSourceList()->spinning() && item("PICTURES/2024/07 Summer").IsOk();
        }));
        // The observer is added only after the initial load, so loads counts just the library
        // loads that happen during the test body, as the F5 test relies on.
        TwNotificationCenter::defaultCenter().addObserver(this, TW_FINISHED_LOADING_PHOTO_LIBRARYS_NOTIFICATION,
                                                          [this](const TwNotification&) { ++loads; });
    }
    void TearDown() override {
        // The observer's lambda captures this, so it is removed before anything else is torn down.
        TwNotificationCenter::defaultCenter().removeObserver(this);
        if (frame) {
            // Destroy defers deletion of a top-level window to idle time, and pumping lets that
            // deletion happen before the stores are released.
            frame->Destroy();
            pump(100);
        }
        releaseSharedStores();
    }

    wxTreeCtrl* tree() { return frame->photoSourceList()->tree(); }
    // Looks a row up by its slash-separated path, such as "PICTURES/2024/07 Summer", through the
    // panel; an invalid id means no such row.
    wxTreeItemId item(const wxString& path) { return frame->photoSourceList()->itemOf(path); }
    // The row whose text is given, anywhere in the list.
    wxTreeItemId rowNamed(const wxString& text, const wxTreeItemId& parent = wxTreeItemId()) {
        const wxTreeItemId from = parent.IsOk() ? parent : tree()->GetRootItem();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId row = tree()->GetFirstChild(from, cookie); row.IsOk(); row = tree()->GetNextChild(from, cookie)) {
            if (tree()->GetItemText(row) == text) return row;
            if (const wxTreeItemId inner = rowNamed(text, row); inner.IsOk()) return inner;
        }
        return wxTreeItemId();
    }
    // Counts the photos in the album the controller shows, with 0 when no album is shown.
    std::size_t shownPhotos() {
        const TwPhotoList* album = frame->controller().shownAlbum();
        return album ? album->size() : 0;
    }
    // Selects the row directly with focus on the tree, then pumps 200 ms so the selection can
    // reach the controller.
    void selectByKeyboard(const wxString& path) {
        tree()->SetFocus();
        tree()->EnsureVisible(item(path));
        tree()->SelectItem(item(path));
        pump(200);
    }

    void screenshot(const std::string& name) {
        // Waits up to 3000 ms for the visible thumbnails; the pointer is parked near the frame's
        // bottom-right corner while repainting, then put back where it was.
        pumpUntil([this] { return frame->grid()->visibleThumbnailsReady(); }, 3000);
        const wxPoint pointer = wxGetMousePosition();
        sim.MouseMove(frame->GetScreenRect().GetBottomRight() - wxPoint(4, 4));
        frame->Refresh();
        frame->Update();
        pump(400);
        sim.MouseMove(pointer);
        pump(200);
        const wxSize area = frame->GetClientSize();
        wxBitmap bitmap(area.x, area.y);
        {
            wxWindowDC window(frame);
            wxMemoryDC memory(bitmap);
            memory.Blit(0, 0, area.x, area.y, &window, 0, 0);
        }
        const fs::path folder = FOLIOSET_SCREENSHOT_DIR;
        fs::create_directories(folder);
        EXPECT_TRUE(bitmap.SaveFile(TwPathToString(folder / (name + ".png")), wxBITMAP_TYPE_PNG));
    }

    testing_support::ScopedDataFolder data;
    std::unique_ptr<SortedHome> home;
    TwMainFrame* frame = nullptr;
    wxUIActionSimulator sim;
    int loads = 0;
};

TEST_F(PhotoSourcesTest, PicturesShowsYearsAndMonthsAndAnUnreadableCatalogueSaysWhy) {
    // Years hold months; the empty month is left out; the year without
    // photos of its own still opens.
    EXPECT_TRUE(item("PICTURES/2023/12 Winter").IsOk());
    EXPECT_TRUE(item("PICTURES/2024/08 August").IsOk());
    // rowNamed searches the whole list, so this proves the empty month appears under no parent at
    // all.
    EXPECT_FALSE(rowNamed("09 Nothing yet").IsOk());
    const wxTreeItemId damaged = rowNamed("Catalogue damaged");
    ASSERT_TRUE(damaged.IsOk());
    EXPECT_EQ(tree()->GetItemText(tree()->GetItemParent(damaged)), "SHOTWELL");
    EXPECT_EQ(tree()->GetItemTextColour(damaged), wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));

    // 2024 is expanded first so that its month row can be scrolled to and selected.
    tree()->Expand(item("PICTURES/2024"));
    selectByKeyboard("PICTURES/2024/07 Summer");
    EXPECT_TRUE(pumpUntil([this] { return shownPhotos() == 3; }));
    screenshot("photo-sources-tree");
}

TEST_F(PhotoSourcesTest, PhotoAddedOnDiskReachesTheSelectedAlbum) {
    tree()->Expand(item("PICTURES/2024"));
    // 2023 is left collapsed so the test can check that the refresh keeps it collapsed.
    tree()->Collapse(item("PICTURES/2023"));
    selectByKeyboard("PICTURES/2024/07 Summer");
    ASSERT_TRUE(pumpUntil([this] { return shownPhotos() == 3; }));

    // img9 does not clash with img0 to img2, so the album is expected to grow from 3 to 4.
    library_fixtures::writePhoto(home->home / "Pictures/2024/07 Summer/img9.jpg", 60, 40, 9);
    EXPECT_TRUE(pumpUntil([this] { return shownPhotos() == 4; }));
    // The row stays selected and the folders stay open or closed as left.
    EXPECT_TRUE(tree()->IsSelected(item("PICTURES/2024/07 Summer")));
    EXPECT_TRUE(tree()->IsExpanded(item("PICTURES/2024")));
    EXPECT_FALSE(tree()->IsExpanded(item("PICTURES/2023")));
}

TEST_F(PhotoSourcesTest, RefreshReadsEverySourceAgain) {
    // A new Pictures folder is not something the list watches: F5 finds it.
    SortedHome::photos(home->home / "Photos/Trip", 2);
    testing_support::writeFile(home->home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Photos\"\n");
    pump(300);
    // With no refresh, 300 ms later the list still shows the old folder.
    EXPECT_FALSE(item("PICTURES/Trip").IsOk());
    // Snapshot of the load count, so the wait below needs a library load that finished after F5
    // was pressed.
    const int before = loads;
    tree()->SetFocus();
    sim.Char(WXK_F5);
    EXPECT_TRUE(pumpUntil([&] { return loads > before && item("PICTURES/Trip").IsOk(); }));
    // After the refresh, PICTURES stands for Photos, so the old year folders are gone.
    EXPECT_FALSE(item("PICTURES/2024").IsOk());
    screenshot("photo-sources-refreshed");
}

}  // namespace
