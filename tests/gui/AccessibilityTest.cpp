// What a screen reader finds in the main window: a Python script walks the
// program's tree through AT-SPI (a private D-Bus session with the
// accessibility bus, started by tests/gui/with-accessibility-bus) and
// fails on a control without a name; the grid's children are the shown
// photos, named by caption or file name; a key press that moves the
// selection is announced with the new photo's name. F6 moves between the
// panes. Also: the main window under the desktop theme in GTK_THEME, saved
// for a person to look at.
#include "GuiTestSupport.h"
#include "LibraryFixtures.h"
#include "TestSupport.h"
#include "TwAppDelegate.h"
#include "TwImageLibrary.h"
#include "TwMainFrame.h"
#include "TwPhotoGrid.h"
#include "TwPhotoSourceListPanel.h"
#include "TwPlatformServices.h"
#include "TwPublishFlow.h"
#include "TwSiteCollection.h"
#include "TwSiteListPanel.h"
#include "TwSiteSettingsDialog.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/process.h>
#include <wx/stream.h>
#include <wx/txtstrm.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A child process whose end and error output the test waits for.
class Script : public wxProcess {
public:
    Script() { Redirect(); }
    void OnTerminate(int, int status) override {
        if (wxInputStream* errors = GetErrorStream()) {
            wxTextInputStream text(*errors);
            while (errors->CanRead() && !errors->Eof()) output += text.ReadLine() + "\n";
        }
        m_status = status;
        m_ended = true;
    }
    bool ended() const { return m_ended; }
    int status() const { return m_status; }
    wxString output;

private:
    bool m_ended = false;
    int m_status = -1;
};

struct NoAlerts : TwAlerts {
    void alert(const wxString&, const wxString&) override {}
    bool confirm(const wxString&, const wxString&, const wxString&) override { return false; }
};

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wxTheApp) GTEST_SKIP() << "no display";
        home = std::make_unique<testing_support::ScopedEnv>("HOME", (data.path() / "home").string());
        // A Pictures folder: the photo sources have a row.
        fs::create_directories(data.path() / "home/Pictures");
        library_fixtures::writePhoto(data.path() / "home/Pictures/pier.jpg", 60, 40, 1);
        releaseSharedStores();
        TwAppDelegate().applicationDidFinishLaunching();
        frame = new TwMainFrame(TwImageLibrary::sharedInstance(), *TwSiteCollection::sharedSingleton(),
                                data.path() / "window.xml");
        frame->Show();
        frame->Raise();
        ASSERT_TRUE(pumpUntil([this] { return frame->IsShownOnScreen(); }));
        pump(300);
        frame->controller().selectSiteNamed("Morning Light");
        ASSERT_TRUE(pumpUntil([this] { return frame->grid()->itemCount() == 5; }));
    }
    void TearDown() override {
        if (frame) {
            frame->Destroy();
            pump(100);
        }
        releaseSharedStores();
    }
    void click(const wxPoint& at) {
        sim.MouseMove(at);
        pump(50);
        sim.MouseClick();
        pump(150);
    }
    wxPoint photoCentre(std::size_t index) {
        const wxRect rect = frame->grid()->itemRect(index);
        return frame->grid()->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 3));
    }

    testing_support::ScopedDataFolder data;
    std::unique_ptr<testing_support::ScopedEnv> home;
    TwMainFrame* frame = nullptr;
    wxUIActionSimulator sim;
};

// Only where the accessibility bus runs (ctest's gui_accessibility).
class ScreenReaderTest : public AccessibilityTest {
protected:
    void SetUp() override {
        if (!std::getenv("FOLIOSET_ACCESSIBILITY_BUS")) GTEST_SKIP() << "needs the accessibility bus";
        AccessibilityTest::SetUp();
    }
};

}  // namespace

TEST_F(ScreenReaderTest, FindsEveryControlAndEveryPhoto) {
    // One photo with a caption, the others named by their files.
    click(photoCentre(2));
    TwMainWindowController& window = frame->controller();
    window.editCaption({"Harbour at dawn", 15, 15, 15});
    window.endCaptionEditing();
    pump(100);
    click(photoCentre(0));
    ASSERT_EQ(frame->grid()->focusIndex(), 0);

    // The site editor beside it: its picture wells and colour buttons.
    NoAlerts alerts;
    const auto site = window.selectedSite();
    auto* editor = new TwSiteSettingsDialog(frame, *site, *TwSiteCollection::sharedSingleton(), alerts,
                                            TwPublishFlow::photoRecords(*site));
    editor->Show();
    pump(300);

    const fs::path expected = data.path() / "photos.txt";
    {
        std::ofstream out(expected);
        for (const auto& photo : window.photos()) out << photo.title.utf8_string() << "\n";
        out << "next: " << window.photos()[1].title.utf8_string() << "\n";
    }
    EXPECT_EQ(window.photos()[2].title, "HARBOUR AT DAWN");  // captions are kept in capitals
    const fs::path ready = data.path() / "walked";
    const std::string script = (testing_support::sourceDir() / "tests/gui/accessibility_tree.py").string();
    const std::string pid = std::to_string(wxGetProcessId());
    // Debian's own Python: the AT-SPI bindings are a Debian package.
    const char* command[] = {"/usr/bin/python3", script.c_str(), pid.c_str(), expected.c_str(), ready.c_str(), nullptr};
    auto* walker = new Script;  // lives until it ended: its end is reported to it
    const long walkerPid = wxExecute(command, wxEXEC_ASYNC, walker);
    ASSERT_GT(walkerPid, 0);

    // The tree is read while this program answers; then one key moves the
    // selection to the next photo.
    const bool walked = pumpUntil([&] { return fs::exists(ready) || walker->ended(); }, 30000);
    editor->Destroy();
    if (walked && !walker->ended()) {
        pump(300);  // the listeners reach this program over the bus
        click(photoCentre(0));
        EXPECT_EQ(frame->grid()->focusIndex(), 0);
        sim.Char(WXK_RIGHT);
        pump(100);
        EXPECT_EQ(frame->grid()->focusIndex(), 1);
    }
    if (!pumpUntil([&] { return walker->ended(); }, 15000)) {
        wxProcess::Kill(static_cast<int>(walkerPid), wxSIGKILL);
        pumpUntil([&] { return walker->ended(); }, 5000);
    }
    EXPECT_TRUE(walker->ended());
    EXPECT_EQ(walker->status(), 0) << walker->output;
    if (walker->ended()) delete walker;
}

TEST_F(AccessibilityTest, F6MovesBetweenTheSitesThePhotoSourcesAndTheGrid) {
    wxWindow* sites = frame->siteList()->list();
    wxWindow* sources = frame->photoSourceList()->tree();
    wxWindow* grid = frame->grid();
    ASSERT_TRUE(pumpUntil([&] { return sources->IsEnabled() && !frame->photoSourceList()->spinning(); }));
    click(photoCentre(0));
    const auto focusIn = [](wxWindow* pane) {
        wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == pane || pane->IsDescendant(focus));
    };
    ASSERT_TRUE(focusIn(grid));
    struct Step {
        int modifiers;
        wxWindow* to;
    };
    const Step steps[] = {{wxMOD_NONE, sites}, {wxMOD_NONE, sources}, {wxMOD_NONE, grid}, {wxMOD_SHIFT, sources},
                          {wxMOD_SHIFT, sites}, {wxMOD_SHIFT, grid}};
    for (const Step& step : steps) {
        sim.Char(WXK_F6, step.modifiers);
        EXPECT_TRUE(pumpUntil([&] { return focusIn(step.to); }, 2000)) << "to " << step.to->GetName();
    }
    // The keys left the photos as they were.
    EXPECT_EQ(frame->grid()->selection(), (std::set<std::size_t>{0}));
}

// Saved as main-window-<theme>.png for a person to look at; the grid keeps
// its dark backdrop, everything else follows the theme.
TEST_F(AccessibilityTest, MainWindowUnderTheDesktopTheme) {
    click(photoCentre(1));
    pumpUntil([this] { return frame->grid()->visibleThumbnailsReady(); }, 3000);
    frame->Refresh();
    frame->Update();
    pump(400);
    const wxSize area = frame->GetClientSize();
    wxBitmap bitmap(area.x, area.y);
    {
        wxWindowDC source(frame);
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, area.x, area.y, &source, 0, 0);
    }
    const char* theme = std::getenv("GTK_THEME");
    wxString name = theme ? wxString(theme) : wxString("default");
    name.Replace(":", "-");
    const fs::path folder = FOLIOSET_SCREENSHOT_DIR;
    fs::create_directories(folder);
    EXPECT_TRUE(bitmap.SaveFile(TwPathToString(folder / ("main-window-" + name.ToStdString() + ".png")),
                                wxBITMAP_TYPE_PNG));
}
