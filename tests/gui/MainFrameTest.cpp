// The main window on a display: start-up rows, Delete with Cancel, Ctrl+A
// and a drag reorder that reaches sites.xml, typing a caption. Each test
// saves a screenshot under <build>/screenshots for a person to look at.
#include "SkybinAccountArray.h"
#include "TestSupport.h"
#include "TwAppDelegate.h"
#include "TwCaptionPanel.h"
#include "TwGalleryArray.h"
#include "TwImageLibrary.h"
#include "TwMainFrame.h"
#include "TwNotificationCenter.h"
#include "TwPhotoGrid.h"
#include "TwPlist.h"
#include "TwSiteListPanel.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

void pump(long ms = 150) {
    wxStopWatch watch;
    while (watch.Time() < ms) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();  // windows closed meanwhile are destroyed on idle
        wxMilliSleep(5);
    }
}

bool pumpUntil(const std::function<bool()>& done, long ms = 5000) {
    wxStopWatch watch;
    while (watch.Time() < ms) {
        if (done()) return true;
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return done();
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wxTheApp) GTEST_SKIP() << "no display";
        reset();
        TwAppDelegate().applicationDidFinishLaunching();
        frame = new TwMainFrame(TwImageLibrary::sharedInstance(), *TwGalleryArray::sharedSingleton(),
                                data.path() / "window.xml");
        frame->Show();
        frame->Raise();
        ASSERT_TRUE(pumpUntil([this] { return frame->IsShownOnScreen(); }));
        pump(300);
    }
    void TearDown() override {
        if (frame) {
            frame->Destroy();
            pump(100);
        }
        reset();
    }
    static void reset() {
        TwImageLibrary::releaseSharedInstance();
        TwGalleryArray::releaseSingleton();
        SkybinAccountArray::releaseSingleton();
        TwNotificationCenter::defaultCenter().deliverPending();
    }

    void screenshot(const std::string& name) {
        pumpUntil([this] { return frame->grid()->visibleThumbnailsReady(); }, 3000);
        // GTK draws on its frame clock: nudge it with a pointer movement.
        const wxPoint pointer = wxGetMousePosition();
        sim.MouseMove(frame->GetScreenRect().GetBottomRight() - wxPoint(4, 4));
        frame->Refresh();
        pump(400);
        sim.MouseMove(pointer);
        pump(200);
        const wxRect area = frame->GetScreenRect();
        wxBitmap bitmap(area.width, area.height);
        {
            wxScreenDC screen;
            wxMemoryDC memory(bitmap);
            memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
        }
        const fs::path folder = FOLIOSET_SCREENSHOT_DIR;
        fs::create_directories(folder);
        EXPECT_TRUE(bitmap.SaveFile(TwPathToString(folder / (name + ".png")), wxBITMAP_TYPE_PNG));
    }
    wxPoint listRowCentre(int row) {
        wxRect rect;
        frame->siteList()->list()->GetItemRect(row, rect);
        return frame->siteList()->list()->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 3, rect.height / 2));
    }
    wxPoint photoCentre(std::size_t index) {
        const wxRect rect = frame->grid()->itemRect(index);
        return frame->grid()->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 3));
    }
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
    std::vector<wxString> storedImages(const wxString& siteName) {
        std::vector<wxString> names;
        const auto root = TwPlistReadFile(data.path() / "sites.xml");
        for (const TwPlistValue& site : root->items()) {
            if (site.get("galleryName").asWxString() != siteName) continue;
            for (const auto& entry : site.get("images").entries()) names.push_back(entry.second.asWxString());
        }
        return names;
    }

    testing_support::ScopedDataFolder data;
    TwMainFrame* frame = nullptr;
    wxUIActionSimulator sim;
};

}  // namespace

TEST_F(MainFrameTest, StartUpShowsTheSitesHeaderAndTheSites) {
    wxListCtrl* list = frame->siteList()->list();
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(0), "SITES");
    EXPECT_EQ(list->GetItemText(1), "Morning Light");
    EXPECT_EQ(list->GetItemText(2), "Night Sky");
    EXPECT_EQ(frame->GetTitle(), "Folioset");
    EXPECT_EQ(frame->grid()->itemCount(), 0u);

    click(listRowCentre(1));
    ASSERT_TRUE(pumpUntil([this] { return frame->grid()->itemCount() == 5; }));
    EXPECT_EQ(frame->controller().selectedRow(), 1);
    screenshot("startup-1080x800");

    // A small window, as remembered from the last run, with the same site.
    frame->Close();  // saves the window's state and goes
    frame = nullptr;
    pump(300);
    TwWindowState state = TwWindowState::load(data.path() / "window.xml");
    EXPECT_EQ(state.lastSite, "Morning Light");
    state.width = 720;
    state.height = 480;
    ASSERT_TRUE(state.save(data.path() / "window.xml"));
    frame = new TwMainFrame(TwImageLibrary::sharedInstance(), *TwGalleryArray::sharedSingleton(),
                            data.path() / "window.xml");
    frame->Show();
    ASSERT_TRUE(pumpUntil([this] { return frame->IsShownOnScreen(); }));
    EXPECT_EQ(frame->controller().selectedSite()->galleryName(), "Morning Light");
    screenshot("startup-720x480");
}

TEST_F(MainFrameTest, DeleteKeyOnASiteWithCancelKeepsIt) {
    click(listRowCentre(rowOf("Night Sky")));
    ASSERT_TRUE(frame->controller().selectedSite());
    wxTEST_DIALOG(
        {
            sim.Char(WXK_DELETE);
            pump(400);
        },
        wxExpectModal<wxMessageDialog>(wxID_CANCEL).Describe("the delete confirmation"));
    EXPECT_TRUE(TwGalleryArray::sharedSingleton()->getGalleryByName("Night Sky"));
    EXPECT_EQ(frame->siteList()->list()->GetItemCount(), 3);
    screenshot("delete-cancelled");
}

TEST_F(MainFrameTest, SelectAllAndADragReorderReachSitesXml) {
    click(listRowCentre(rowOf("Morning Light")));
    ASSERT_TRUE(pumpUntil([this] { return frame->grid()->itemCount() == 5; }));
    const std::vector<wxString> before = frame->controller().selectedSite()->images();

    click(photoCentre(0));
    sim.Char('a', wxMOD_CONTROL);
    pump(200);
    EXPECT_EQ(frame->grid()->selection().size(), 5u);
    EXPECT_EQ(frame->controller().photoSelection().size(), 5u);
    screenshot("select-all");

    // The first photo, dragged to just before the fourth.
    click(photoCentre(0));
    ASSERT_EQ(frame->controller().photoSelection(), (std::set<std::size_t>{0}));
    const wxRect fourth = frame->grid()->itemRect(3);
    const wxPoint to = frame->grid()->ClientToScreen(wxPoint(fourth.x + fourth.width / 5, fourth.y + fourth.height / 3));
    const wxPoint from = photoCentre(0);
    sim.MouseMove(from);
    pump(50);
    sim.MouseDown();
    pump(50);
    for (int step = 1; step <= 10; ++step) {
        sim.MouseMove(from + (to - from) * step / 10);
        pump(30);
    }
    screenshot("drag-reorder");
    sim.MouseUp();
    pump(300);
    const std::vector<wxString> expected = {before[1], before[2], before[0], before[3], before[4]};
    EXPECT_EQ(frame->controller().selectedSite()->images(), expected);
    EXPECT_EQ(storedImages("Morning Light"), expected);
}

TEST_F(MainFrameTest, TypingACaptionShowsCapitalsAndSavesIt) {
    click(listRowCentre(rowOf("Night Sky")));
    ASSERT_TRUE(pumpUntil([this] { return frame->grid()->itemCount() == 3; }));
    click(photoCentre(1));
    wxTextCtrl* field = frame->captionPanel()->field();
    ASSERT_TRUE(pumpUntil([field] { return field->IsShownOnScreen(); }));
    click(field->ClientToScreen(wxPoint(field->GetSize().x / 2, field->GetSize().y / 2)));
    sim.Char('a', wxMOD_CONTROL);  // the edit keys reach the field first: its text is selected
    pump(100);
    sim.Text("rocket at dawn");
    pump(300);
    EXPECT_EQ(field->GetValue(), "ROCKET AT DAWN");
    EXPECT_EQ(field->GetInsertionPoint(), 14);
    EXPECT_EQ(frame->grid()->selection(), (std::set<std::size_t>{1}));
    screenshot("caption");
    // Leaving the field saves the caption.
    click(photoCentre(0));
    EXPECT_NE(testing_support::readFile(data.path() / "sites.xml").find("ROCKET AT DAWN"), std::string::npos);
}
