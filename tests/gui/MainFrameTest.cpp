// The main window on a display: start-up rows and the layout of a small
// window, Delete with Cancel, Ctrl+A and a drag reorder that reaches
// sites.xml, typing a caption, zoom and scroll, and the photo sources of a
// home folder made by the test. Each test saves a screenshot under
// <build>/screenshots for a person to look at.
#include "GuiTestSupport.h"
#include "LibraryFixtures.h"
#include "PhotoMetadataFixtures.h"
#include "TestSupport.h"
#include "TwAppDelegate.h"
#include "TwCaptionPanel.h"
#include "TwHostingAccountCollection.h"
#include "TwImageLibrary.h"
#include "TwMainFrame.h"
#include "TwNotificationCenter.h"
#include "TwPhotoGrid.h"
#include "TwPhotoSourceListPanel.h"
#include "TwPlist.h"
#include "TwSiteCollection.h"
#include "TwSiteListPanel.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/slider.h>
#include <wx/textdlg.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

// Answers the site-name dialog with what it offers, and remembers it.
class ExpectSiteName : public wxExpectModalBase<wxTextEntryDialog, ExpectSiteName> {
public:
    // offered points to the caller's string, which must outlive this expectation.
    explicit ExpectSiteName(wxString* offered) : m_offered(offered) {}

protected:
    // Records the name the dialog proposes and answers OK, so the proposed name is accepted
    // unchanged.
    int OnInvoked(wxTextEntryDialog* dialog) const override {
        *m_offered = dialog->GetValue();
        return wxID_OK;
    }

private:
    wxString* m_offered;
};

// A home folder of its own: Pictures with 40 small photos and a Holidays
// folder of three, so the photo sources show PICTURES and one album.
struct TestHome {
    // Points HOME and the XDG config, data and cache variables at folders under home, so the photo
    // sources scan this tree. Then it writes the photos.
    explicit TestHome(const fs::path& home)
        : homeEnv("HOME", home.string()), config("XDG_CONFIG_HOME", (home / ".config").string()),
          dataHome("XDG_DATA_HOME", (home / ".local/share").string()),
          cache("XDG_CACHE_HOME", (home / ".cache").string()) {
        fs::create_directories(home / "Pictures/Holidays");
        for (int i = 0; i < 40; ++i)
            library_fixtures::writePhoto(home / "Pictures" / wxString::Format("pic%02d.jpg", i).ToStdString(), 60, 40, i);
        for (int i = 0; i < 3; ++i)
            library_fixtures::writePhoto(home / "Pictures/Holidays" / ("day" + std::to_string(i) + ".jpg"), 60, 40, i);
    }
    testing_support::ScopedEnv homeEnv, config, dataHome, cache;
};

class MainFrameTest : public ::testing::Test {
protected:
    // TestHome is made before the stores are released and the app launches, so everything they
    // read comes from the test's home. The frame is built after the launch, on the stores it
    // filled.
    void SetUp() override {
        if (!wxTheApp) GTEST_SKIP() << "no display";
        home = std::make_unique<TestHome>(data.path() / "home");
        releaseSharedStores();
        TwAppDelegate().applicationDidFinishLaunching();
        frame = new TwMainFrame(TwImageLibrary::sharedInstance(), *TwSiteCollection::sharedSingleton(),
                                data.path() / "window.xml");
        frame->Show();
        frame->Raise();
        ASSERT_TRUE(pumpUntil([this] { return frame->IsShownOnScreen(); }));
        pump(300);
    }
    // Destroy is deferred, so the pump lets the frame go before the shared stores are released.
    void TearDown() override {
        if (frame) {
            frame->Destroy();
            pump(100);
        }
        releaseSharedStores();
    }

    // Waits up to 3 s for the visible thumbnails but goes on if they are not ready. The pointer
    // moves to the frame's lower-right corner and back, with pumps in between, so GTK paints
    // before the copy. Putting the pointer back leaves it where the test had it.
    void screenshot(const std::string& name) {
        pumpUntil([this] { return frame->grid()->visibleThumbnailsReady(); }, 3000);
        // GTK draws on its frame clock: nudge it with a pointer movement.
        const wxPoint pointer = wxGetMousePosition();
        sim.MouseMove(frame->GetScreenRect().GetBottomRight() - wxPoint(4, 4));
        frame->Refresh();
        frame->Update();
        pump(400);
        sim.MouseMove(pointer);
        pump(200);
        // The window's own pixels: reading the screen can give stale ones
        // where an earlier window was.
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
    // The point one third across and half way down the row, which lies on its label.
    wxPoint listRowCentre(int row) {
        wxRect rect;
        frame->siteList()->list()->GetItemRect(row, rect);
        return frame->siteList()->list()->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 3, rect.height / 2));
    }
    // Horizontally centred and in the upper third of the cell, so the point falls on the
    // thumbnail.
    wxPoint photoCentre(std::size_t index) {
        const wxRect rect = frame->grid()->itemRect(index);
        return frame->grid()->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 3));
    }
    // The pauses let the move and then the click be handled before the next step.
    void click(const wxPoint& at) {
        sim.MouseMove(at);
        pump(50);
        sim.MouseClick();
        pump(150);
    }
    int rowOf(const wxString& name) {
        for (int row = 0; row < frame->controller().rowCount(); ++row)
            if (frame->controller().rowTitle(row) == name) return row;
        return -1;
    }
    // Reads sites.xml from disk, so it sees only what has been saved. For each site whose
    // galleryName matches, it collects the values of its images entries in order. It returns an
    // empty list when no site has that name.
    std::vector<wxString> storedImages(const wxString& siteName) {
        std::vector<wxString> names;
        const auto root = TwPlistReadFile(data.path() / "sites.xml");
        for (const TwPlistValue& site : root->items()) {
            if (site.get("galleryName").asWxString() != siteName) continue;
            for (const auto& entry : site.get("images").entries()) names.push_back(entry.second.asWxString());
        }
        return names;
    }

    // The row's centre on the screen.
    wxPoint sourceRowCentre(const wxString& path) {
        // Returns wxPoint(), the screen's origin, when the path has no item or the item is not
        // visible; a click there misses the tree.
        wxTreeCtrl* tree = frame->photoSourceList()->tree();
        const wxTreeItemId item = frame->photoSourceList()->itemOf(path);
        wxRect rect;
        if (!item.IsOk() || !tree->GetBoundingRect(item, rect, true)) return wxPoint();
        return tree->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
    }
    bool sourcesShown() {
        return pumpUntil([this] {
            // True once the spinner has stopped and the Holidays album has an item, which means
            // the scan of TestHome's Pictures has finished.
            return !frame->photoSourceList()->spinning() && frame->photoSourceList()->itemOf("PICTURES/Holidays").IsOk();
        });
    }
    // Every photo of the first row lies inside the grid's width.
    bool firstRowFits() {
        // Only the first row is checked: the loop stops at the first cell whose y differs from
        // cell 0's. An empty grid counts as fitting.
        const int width = frame->grid()->GetClientSize().x;
        for (std::size_t i = 0; i < frame->grid()->itemCount(); ++i) {
            const wxRect r = frame->grid()->itemRect(i);
            if (r.y != frame->grid()->itemRect(0).y) break;
            if (r.x < 0 || r.GetRight() >= width) return false;
        }
        return true;
    }
    // The control lies wholly inside the window's client area.
    bool insideWindow(wxWindow* control) {
        // The client area in screen coordinates, so it can be compared with the control's screen
        // rectangle.
        const wxRect client(frame->ClientToScreen(wxPoint(0, 0)), frame->GetClientSize());
        return control->IsShownOnScreen() && client.Contains(control->GetScreenRect());
    }

    // home is built in SetUp from a path inside data.
    testing_support::ScopedDataFolder data;
    std::unique_ptr<TestHome> home;
    TwMainFrame* frame = nullptr;
    wxUIActionSimulator sim;
};

}  // namespace

TEST_F(MainFrameTest, StartUpShowsTheSitesHeaderAndTheSites) {
    wxListCtrl* list = frame->siteList()->list();
    // Three rows: the SITES header, then the two sample sites.
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(0), "SITES");
    EXPECT_EQ(list->GetItemText(1), "Morning Light");
    EXPECT_EQ(list->GetItemText(2), "Night Sky");
    EXPECT_EQ(frame->GetTitle(), "Folioset");
    EXPECT_EQ(frame->grid()->itemCount(), 0u);

    click(listRowCentre(1));
    // Morning Light holds the sample's five photos.
    ASSERT_TRUE(pumpUntil([this] { return frame->grid()->itemCount() == 5; }));
    EXPECT_EQ(frame->controller().selectedRow(), 1);
    screenshot("startup-1080x800");

    // A small window, as remembered from the last run, with the same site.
    frame->Close();  // saves the window's state and goes
    frame = nullptr;
    pump(300);
    // The selected site was saved on close as lastSite; shrinking the saved size to 720 by 480
    // makes the next frame open small.
    TwWindowState state = TwWindowState::load(data.path() / "window.xml");
    EXPECT_EQ(state.lastSite, "Morning Light");
    state.width = 720;
    state.height = 480;
    ASSERT_TRUE(state.save(data.path() / "window.xml"));
    frame = new TwMainFrame(TwImageLibrary::sharedInstance(), *TwSiteCollection::sharedSingleton(),
                            data.path() / "window.xml");
    frame->Show();
    ASSERT_TRUE(pumpUntil([this] { return frame->IsShownOnScreen(); }));
    EXPECT_EQ(frame->controller().selectedSite()->name(), "Morning Light");
    ASSERT_TRUE(pumpUntil([this] { return frame->grid()->itemCount() == 5; }));
    screenshot("startup-720x480");
    // Nothing is cut off: the toolbar's last controls, the grid's columns.
    EXPECT_TRUE(insideWindow(frame->zoomSlider()));
    EXPECT_TRUE(insideWindow(frame->FindWindow("effect")));
    EXPECT_TRUE(insideWindow(frame->FindWindow("photoCount")));
    EXPECT_TRUE(firstRowFits());
}

TEST_F(MainFrameTest, DeleteKeyOnASiteWithCancelKeepsIt) {
    click(listRowCentre(rowOf("Night Sky")));
    ASSERT_TRUE(frame->controller().selectedSite());
    // wxTEST_DIALOG runs the block and expects a message dialog, which it answers with Cancel; the
    // test fails if no dialog appears.
    wxTEST_DIALOG(
        {
            sim.Char(WXK_DELETE);
            pump(400);
        },
        wxExpectModal<wxMessageDialog>(wxID_CANCEL).Describe("the delete confirmation"));
    EXPECT_TRUE(TwSiteCollection::sharedSingleton()->getSiteByName("Night Sky"));
    EXPECT_EQ(frame->siteList()->list()->GetItemCount(), 3);
    screenshot("delete-cancelled");
}

TEST_F(MainFrameTest, SelectAllAndADragReorderReachSitesXml) {
    click(listRowCentre(rowOf("Morning Light")));
    ASSERT_TRUE(pumpUntil([this] { return frame->grid()->itemCount() == 5; }));
    // The order before the drag, from which the expected order is built.
    const std::vector<wxString> before = frame->controller().selectedSite()->images();

    // Clicking a photo gives the grid the focus, so Ctrl+A selects all photos rather than text
    // elsewhere.
    click(photoCentre(0));
    sim.Char('a', wxMOD_CONTROL);
    pump(200);
    EXPECT_EQ(frame->grid()->selection().size(), 5u);
    EXPECT_EQ(frame->controller().photoSelection().size(), 5u);
    screenshot("select-all");

    // The first photo, dragged to just before the fourth.
    click(photoCentre(0));
    // The second click leaves only photo 0 selected, so the drag moves one photo.
    ASSERT_EQ(frame->controller().photoSelection(), (std::set<std::size_t>{0}));
    const wxRect fourth = frame->grid()->itemRect(3);
    // One fifth across the fourth cell is its left part, which places the drop before that cell.
    const wxPoint to = frame->grid()->ClientToScreen(wxPoint(fourth.x + fourth.width / 5, fourth.y + fourth.height / 3));
    const wxPoint from = photoCentre(0);
    sim.MouseMove(from);
    pump(50);
    sim.MouseDown();
    pump(50);
    // Ten steps of 30 ms each: step 10 gives from + (to - from) = to exactly, and the steps
    // between let the grid see a moving drag.
    for (int step = 1; step <= 10; ++step) {
        sim.MouseMove(from + (to - from) * step / 10);
        pump(30);
    }
    screenshot("drag-reorder");
    sim.MouseUp();
    pump(300);
    // Moving index 0 to before the old index 3 turns 0,1,2,3,4 into 1,2,0,3,4.
    const std::vector<wxString> expected = {before[1], before[2], before[0], before[3], before[4]};
    EXPECT_EQ(frame->controller().selectedSite()->images(), expected);
    // The same order must also be written to sites.xml on disk.
    EXPECT_EQ(storedImages("Morning Light"), expected);
}

TEST_F(MainFrameTest, TypingACaptionShowsCapitalsAndSavesIt) {
    click(listRowCentre(rowOf("Night Sky")));
    ASSERT_TRUE(pumpUntil([this] { return frame->grid()->itemCount() == 3; }));
    click(photoCentre(1));
    wxTextCtrl* field = frame->captionPanel()->field();
    ASSERT_TRUE(pumpUntil([field] { return field->IsShownOnScreen(); }));
    click(field->ClientToScreen(wxPoint(field->GetSize().x / 2, field->GetSize().y / 2)));
    // Ctrl+A selects the field's existing text, so the typing replaces it.
    sim.Char('a', wxMOD_CONTROL);  // the edit keys reach the field first: its text is selected
    pump(100);
    sim.Text("rocket at dawn");
    pump(300);
    // Typed in lower case but shown in capitals. The insertion point 14 is the length of "rocket
    // at dawn": 6 + 1 + 2 + 1 + 4.
    EXPECT_EQ(field->GetValue(), "ROCKET AT DAWN");
    EXPECT_EQ(field->GetInsertionPoint(), 14);
    // Typing into the field leaves the grid's selection on photo 1.
    EXPECT_EQ(frame->grid()->selection(), (std::set<std::size_t>{1}));
    screenshot("caption");
    // Leaving the field saves the caption.
    click(photoCentre(0));
    // Clicking another photo moves the focus out of the field, which saves the caption to
    // sites.xml.
    EXPECT_NE(testing_support::readFile(data.path() / "sites.xml").find("ROCKET AT DAWN"), std::string::npos);
}

// Photos that say when and with what they were taken: the tooltip tells
// it, the emptied caption field offers the file's title, and Site > Sort
// Photos > By Date Taken puts them first, the undated ones after.
TEST_F(MainFrameTest, PhotosOwnTitlesDatesAndSortByDate) {
    using metadata_fixtures::writeJpegWithMetadata;
    click(listRowCentre(rowOf("Night Sky")));
    ASSERT_TRUE(pumpUntil([this] { return frame->grid()->itemCount() == 3; }));
    const fs::path in = data.path() / "dated";
    fs::create_directories(in);
    // late.jpg carries a date, a camera make and model, an ISO value and a title; early.jpg
    // carries only a date.
    writeJpegWithMetadata(in / "late.jpg", {{"Exif.Photo.DateTimeOriginal", "2024:03:14 09:30:05"},
                                            {"Exif.Image.Make", "FUJIFILM"}, {"Exif.Image.Model", "X-T3"},
                                            {"Exif.Photo.ISOSpeedRatings", "400"},
                                            {"Xmp.dc.title", "lang=x-default Harbour at dawn"}}, 90, 60);
    writeJpegWithMetadata(in / "early.jpg", {{"Exif.Photo.DateTimeOriginal", "2023:01:02 10:00:00"}}, 90, 60);
    ASSERT_TRUE(frame->controller().dropFilesOnGrid({in / "late.jpg", in / "early.jpg"}));
    // Night Sky's three photos plus the two dropped ones.
    ASSERT_TRUE(pumpUntil([this] { return frame->grid()->itemCount() == 5 && !frame->controller().isImporting(); }));

    // Index 3 is late.jpg, the first of the dropped files, placed after the three existing photos.
    sim.MouseMove(photoCentre(3));
    pump(300);
    // The date is written out in words, and the make is shown as Fujifilm rather than as it is
    // stored.
    EXPECT_EQ(frame->grid()->GetToolTipText(), wxString::FromUTF8("14 March 2024, 09:30\nFujifilm X-T3 \u00b7 ISO 400"));
    sim.MouseMove(photoCentre(0));
    pump(300);
    EXPECT_EQ(frame->grid()->GetToolTipText(), "") << "the sample's photos record no date";

    click(photoCentre(3));
    wxTextCtrl* field = frame->captionPanel()->field();
    ASSERT_TRUE(pumpUntil([field] { return field->IsShownOnScreen(); }));
    EXPECT_EQ(field->GetValue(), "HARBOUR AT DAWN");
    // Emptying the field makes its hint show the file's own title in its original case.
    field->SetValue("");
    pump(200);
    EXPECT_EQ(field->GetHint(), "Harbour at dawn");
    screenshot("caption-placeholder");

    // The Sort by Date Taken menu command is sent as an event instead of opening the menu.
    wxCommandEvent sort(wxEVT_MENU, TwMainFrame::ID_SORT_BY_DATE);
    frame->GetEventHandler()->ProcessEvent(sort);
    pump(200);
    const std::vector<wxString> names = storedImages("Night Sky");
    // The dated photos come first, oldest first (2023 before 2024), and the three undated ones
    // follow.
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "early.jpg");
    EXPECT_EQ(names[1], "late.jpg");
    EXPECT_EQ(frame->controller().undoName(), "Sort by Date Taken");
}

TEST_F(MainFrameTest, ZoomChangesTheCellsAndReflowsTheColumns) {
    click(listRowCentre(rowOf("Morning Light")));
    ASSERT_TRUE(pumpUntil([this] { return frame->grid()->itemCount() == 5; }));
    const int smallWidth = frame->grid()->itemRect(0).width;
    EXPECT_TRUE(firstRowFits());

    // The slider from the keyboard: to its largest value.
    frame->zoomSlider()->SetFocus();
    pump(100);
    sim.Char(WXK_END);
    pump(200);
    EXPECT_EQ(frame->zoomSlider()->GetValue(), 100);
    EXPECT_DOUBLE_EQ(frame->grid()->zoom(), 1.0);
    EXPECT_GT(frame->grid()->itemRect(0).width, smallWidth);
    EXPECT_TRUE(firstRowFits());
    // Cell 4 lands on a lower row than cell 0, so the larger cells leave fewer columns.
    EXPECT_GT(frame->grid()->itemRect(4).y, frame->grid()->itemRect(0).y) << "fewer columns, more rows";
    screenshot("zoom-largest");

    // Zoom Out from the menu's key moves the slider with it.
    frame->grid()->SetFocus();
    // Ctrl+- with the grid focused zooms out by 0.1, from 1.0 to 0.9, and the slider follows to
    // 90.
    sim.Char('-', wxMOD_CONTROL);
    pump(200);
    EXPECT_NEAR(frame->grid()->zoom(), 0.9, 1e-9);
    EXPECT_EQ(frame->zoomSlider()->GetValue(), 90);
    // Closing writes the zoom to window.xml, which is read back after frame is set to null.
    frame->Close();
    frame = nullptr;
    pump(300);
    EXPECT_NEAR(TwWindowState::load(data.path() / "window.xml").zoom, 0.9, 1e-9) << "remembered for the next run";
}

TEST_F(MainFrameTest, ScrollingFollowsTheFocusAndLoadsOnlyWhatIsShown) {
    ASSERT_TRUE(sourcesShown());
    // The PICTURES row lists TestHome's forty photos.
    click(sourceRowCentre("PICTURES"));
    ASSERT_TRUE(pumpUntil([this] { return frame->grid()->itemCount() == 40; }));
    TwPhotoGrid* grid = frame->grid();
    ASSERT_GT(grid->maxScroll(), 0) << "forty photos overflow the window";
    EXPECT_TRUE(pumpUntil([grid] { return grid->visibleThumbnailsReady(); }));
    // Fewer than forty decoded thumbnails means photos out of view were not decoded.
    EXPECT_LT(grid->cachedThumbnails(), 40u) << "photos out of view are not decoded";

    click(photoCentre(0));
    // End moves the focus to the last index, 39, and scrolls until that cell is wholly inside the
    // client height.
    sim.Char(WXK_END);
    pump(200);
    EXPECT_EQ(grid->focusIndex(), 39);
    EXPECT_GT(grid->scrollPosition(), 0);
    const wxRect last = grid->itemRect(39);
    EXPECT_GE(last.y, 0);
    EXPECT_LE(last.GetBottom(), grid->GetClientSize().y);
    EXPECT_TRUE(pumpUntil([grid] { return grid->visibleThumbnailsReady(); }));
    screenshot("scrolled-to-end");

    // PageUp scrolls back from the end; Home then returns the focus to index 0 and the scroll to
    // the top.
    sim.Char(WXK_PAGEUP);
    pump(100);
    EXPECT_LT(grid->scrollPosition(), grid->maxScroll());
    sim.Char(WXK_HOME);
    pump(100);
    EXPECT_EQ(grid->focusIndex(), 0);
    EXPECT_EQ(grid->scrollPosition(), 0);
}

TEST_F(MainFrameTest, AnAlbumOfThePicturesFolderBecomesASite) {
    ASSERT_TRUE(sourcesShown());
    click(listRowCentre(rowOf("Night Sky")));
    ASSERT_TRUE(frame->controller().selectedSite());

    // Selecting the album: its photos, the site list lets go, a new site is possible.
    click(sourceRowCentre("PICTURES/Holidays"));
    ASSERT_TRUE(pumpUntil([this] { return frame->grid()->itemCount() == 3; }));
    // Selecting an album clears the site selection, and New Site becomes available.
    EXPECT_FALSE(frame->controller().selectedSite());
    EXPECT_EQ(frame->siteList()->list()->GetSelectedItemCount(), 0);
    EXPECT_TRUE(frame->FindWindow(TwMainFrame::ID_NEW_SITE)->IsEnabled());
    screenshot("photo-sources");

    // The album's context menu command.
    const TwPhotoSourceTree album = frame->photoSources().findAlbum("PICTURES/Holidays");
    // The context menu command acts on this node, so the test sets it directly instead of
    // right-clicking.
    ASSERT_TRUE(frame->photoSources().setRightClickNode(album));
    wxString offered;
    // The dialog is answered with the name it proposes, which is recorded in offered.
    wxTEST_DIALOG(
        {
            wxCommandEvent command(wxEVT_MENU, TwPhotoSourceListPanel::ID_MAKE_SITE);
            frame->photoSourceList()->GetEventHandler()->ProcessEvent(command);
            pump(300);
        },
        ExpectSiteName(&offered));
    EXPECT_EQ(offered, "Holidays");
    const auto site = TwSiteCollection::sharedSingleton()->getSiteByName("Holidays");
    ASSERT_TRUE(site);
    // The album's photos are added to the new site in the background, so the test waits for all
    // three and for the import to end.
    ASSERT_TRUE(pumpUntil([&] { return site->numImages() == 3 && !frame->controller().isImporting(); }));
    EXPECT_EQ(frame->controller().selectedSite(), site);
    EXPECT_EQ(frame->grid()->itemCount(), 3u);
    // Only the new site stays selected; the album's item in the tree is deselected.
    EXPECT_FALSE(frame->photoSourceList()->tree()->IsSelected(frame->photoSourceList()->itemOf("PICTURES/Holidays")))
        << "one selection across both lists";
    EXPECT_EQ(storedImages("Holidays").size(), 3u);
    screenshot("album-site");
}
