// The main window's controls on a display, as a user works them: the photos'
// menu from the right button, Shift+F10 and the Menu key; photos moved with
// Ctrl+Down and Ctrl+End and put back with Ctrl+Z; the effect pop-up that
// keeps what was chosen; the wheel over the site editor's font drop-down;
// and the first window and the site editor within the screen (ctest runs
// those again on an 800x600 and a 1366x768 screen with a window manager). Screenshots of the
// screen go to <build>/screenshots.
#include "GuiTestSupport.h"
#include "LibraryFixtures.h"
#include "TestSupport.h"
#include "TwAppDelegate.h"
#include "TwHostingAccountCollection.h"
#include "TwImageLibrary.h"
#include "TwMainFrame.h"
#include "TwNotificationCenter.h"
#include "TwPhotoGrid.h"
#include "TwPlist.h"
#include "TwPublishFlow.h"
#include "TwSiteCollection.h"
#include "TwSiteListPanel.h"
#include "TwSiteSettingsDialog.h"
#include "TwTextEditorDialog.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

// The whole screen as the X server shows it: menus and window frames too.
void screenshot(const std::string& name) {
    // The pause lets menus and windows finish drawing. The old file is removed so the exists check
    // proves a new capture, and import takes the whole root window.
    pump(300);
    const fs::path folder = FOLIOSET_SCREENSHOT_DIR;
    fs::create_directories(folder);
    const fs::path file = folder / (name + ".png");
    fs::remove(file);
    wxExecute(wxString::Format("import -window root \"%s\"", TwPathToString(file)), wxEXEC_SYNC);
    EXPECT_TRUE(fs::exists(file)) << name;
}

// Turns of the mouse wheel where the pointer is (X buttons 4 up, 5 down).
void turnWheel(bool down, int clicks) {
    // A fake press and release per click, through XTest, go to wherever the pointer is. Each is
    // flushed and pumped so wx handles it before the next. The ASSERT returns early when there is
    // no display.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    for (int i = 0; i < clicks; ++i) {
        XTestFakeButtonEvent(display, down ? 5 : 4, True, CurrentTime);
        XTestFakeButtonEvent(display, down ? 5 : 4, False, CurrentTime);
        XFlush(display);
        pump(60);
    }
    XCloseDisplay(display);
}

// Alerts are dropped and confirmations answer false, so any question is declined.
struct NoAlerts : TwAlerts {
    void alert(const wxString&, const wxString&) override {}
    bool confirm(const wxString&, const wxString&, const wxString&) override { return false; }
};

// For example "1366x768"; screenshot names carry it so runs on different screens write separate
// files.
wxString screenName() {
    const wxSize size = wxGetDisplaySize();
    return wxString::Format("%dx%d", size.x, size.y);
}

class WindowControlsTest : public ::testing::Test {
protected:
    // Only clears old shared stores and launches; each test opens the window itself.
    void SetUp() override {
        if (!wxTheApp) GTEST_SKIP() << "no display";
        releaseSharedStores();
        TwAppDelegate().applicationDidFinishLaunching();
    }
    void TearDown() override {
        if (!wxTheApp) return;  // skipped
        if (frame) frame->Destroy();
        pump(100);
        releaseSharedStores();
    }
    void openWindow() {
        // The window's geometry is kept in window.xml inside the scoped data folder. Raise puts it
        // on top so simulated clicks land on it.
        frame = new TwMainFrame(TwImageLibrary::sharedInstance(), *TwSiteCollection::sharedSingleton(),
                                data.path() / "window.xml");
        frame->Show();
        frame->Raise();
        ASSERT_TRUE(pumpUntil([this] { return frame->IsShownOnScreen(); }));
        pump(400);
    }
    void showSite(const wxString& name) {
        // Row 0 is skipped. A matching row is clicked a third of the way across and halfway down;
        // the loop does not stop at the first match.
        for (int row = 1; row < frame->controller().rowCount(); ++row) {
            if (frame->controller().rowTitle(row) != name) continue;
            wxRect rect;
            frame->siteList()->list()->GetItemRect(row, rect);
            click(frame->siteList()->list()->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 3, rect.height / 2)));
        }
        // Fails unless the grid shows at least one photo.
        ASSERT_TRUE(pumpUntil([this] { return frame->grid()->itemCount() > 0; }));
    }
    wxPoint photoCentre(std::size_t index) {
        // Aims at the item's horizontal centre, a third of the way down its rectangle.
        const wxRect rect = frame->grid()->itemRect(index);
        return frame->grid()->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 3));
    }
    void click(const wxPoint& at, int button = wxMOUSE_BTN_LEFT) {
        sim.MouseMove(at);
        pump(50);
        sim.MouseClick(button);
        pump(150);
    }
    std::vector<wxString> storedImages(const wxString& siteName) {
        // Collects the image names of every site whose galleryName matches, in the order of the
        // images entries in the file on disk.
        std::vector<wxString> names;
        const auto root = TwPlistReadFile(data.path() / "sites.xml");
        for (const TwPlistValue& site : root->items()) {
            if (site.get("galleryName").asWxString() != siteName) continue;
            for (const auto& entry : site.get("images").entries()) names.push_back(entry.second.asWxString());
        }
        return names;
    }
    bool editItemEnabled(int id) {
        // Runs the menus' update-UI handlers first, so the enabled state reflects the current
        // selection and undo stack.
        frame->GetMenuBar()->UpdateMenus();
        return frame->GetMenuBar()->IsEnabled(id);
    }

    testing_support::ScopedDataFolder data;
    TwMainFrame* frame = nullptr;
    wxUIActionSimulator sim;
};

// Records each opening of the photos' menu with its items, takes a
// screenshot of the first, and closes it with Escape as a user would.
struct MenuWatch {
    explicit MenuWatch(wxWindow* grid) {
        // Skip keeps the grid's own handling. Menus with a parent are submenus and are not
        // counted, so each opening of the photos' menu is recorded once, without separators.
        grid->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
            event.Skip();
            if (!event.GetMenu() || event.GetMenu()->GetParent()) return;  // the submenu
            std::vector<wxString> labels;
            for (const wxMenuItem* item : event.GetMenu()->GetMenuItems())
                if (!item->IsSeparator()) labels.push_back(item->GetItemLabelText());
            openings.push_back(labels);
            // Runs after the menu is up: the first opening is photographed, and later ones only
            // wait. Escape then closes the menu so the test's event loop continues.
            wxTheApp->CallAfter([this] {
                if (openings.size() == 1) screenshot("photo-menu");
                else pump(200);
                wxUIActionSimulator().Char(WXK_ESCAPE);
            });
        });
    }
    std::vector<std::vector<wxString>> openings;
};

}  // namespace

TEST_F(WindowControlsTest, RightClickShiftF10AndTheMenuKeyOpenThePhotoMenu) {
    openWindow();
    showSite("Morning Light");
    MenuWatch menus(frame->grid());

    // Right-clicking photo 2 selects it before the menu opens.
    click(photoCentre(2), wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(pumpUntil([&] { return menus.openings.size() == 1; }));
    EXPECT_EQ(frame->controller().photoSelection(), (std::set<std::size_t>{2})) << "the photo under the pointer";
    const std::vector<wxString> expected = {"Add to Site", "Remove from Site...", "Edit Caption", "Move to Start",
                                            "Move to End"};
    EXPECT_EQ(menus.openings[0], expected);

    // From the keyboard, at the focused photo.
    pump(300);
    // Right moves focus from photo 2 to 3, so Shift+F10 opens the menu at photo 3 and selects it.
    sim.Char(WXK_RIGHT);
    pump(100);
    sim.Char(WXK_F10, wxMOD_SHIFT);
    ASSERT_TRUE(pumpUntil([&] { return menus.openings.size() == 2; })) << "Shift+F10";
    EXPECT_EQ(frame->controller().photoSelection(), (std::set<std::size_t>{3}));
    pump(300);
    sim.Char(WXK_MENU);
    EXPECT_TRUE(pumpUntil([&] { return menus.openings.size() == 3; })) << "the Menu key";
    pump(300);
}

TEST_F(WindowControlsTest, CtrlDownMovesAPhotoIntoSitesXmlAndCtrlZPutsItBack) {
    openWindow();
    showSite("Morning Light");
    const std::vector<wxString> before = frame->controller().selectedSite()->images();
    ASSERT_EQ(before.size(), 5u);
    // Undo starts disabled, since nothing has been done yet.
    EXPECT_FALSE(editItemEnabled(wxID_UNDO));

    click(photoCentre(0));
    sim.Char(WXK_DOWN, wxMOD_CONTROL);
    pump(200);
    // Ctrl+Down swaps the first photo with the next, giving indices 1,0,2,3,4; the selection and
    // focus move with it to index 1.
    const std::vector<wxString> once = {before[1], before[0], before[2], before[3], before[4]};
    EXPECT_EQ(storedImages("Morning Light"), once);
    EXPECT_EQ(frame->grid()->selection(), (std::set<std::size_t>{1})) << "the selection goes with the photo";
    EXPECT_EQ(frame->grid()->focusIndex(), 1);
    sim.Char(WXK_END, wxMOD_CONTROL);
    pump(200);
    // Ctrl+End then moves that photo from index 1 to the end, giving 1,2,3,4,0.
    const std::vector<wxString> atEnd = {before[1], before[2], before[3], before[4], before[0]};
    EXPECT_EQ(storedImages("Morning Light"), atEnd);
    screenshot("moved-to-end");

    // The edit items: Undo acts, Cut and Copy have nothing to act on.
    EXPECT_TRUE(editItemEnabled(wxID_UNDO));
    EXPECT_EQ(wxMenuItem::GetLabelText(frame->GetMenuBar()->GetLabel(wxID_UNDO)), "Undo Move Photo");
    EXPECT_FALSE(editItemEnabled(wxID_REDO));
    EXPECT_FALSE(editItemEnabled(wxID_CUT));
    EXPECT_FALSE(editItemEnabled(wxID_COPY));

    // Each Ctrl+Z reverts one move, most recent first, until the original order returns and only
    // Redo remains.
    sim.Char('z', wxMOD_CONTROL);
    pump(200);
    EXPECT_EQ(storedImages("Morning Light"), once);
    sim.Char('z', wxMOD_CONTROL);
    pump(200);
    EXPECT_EQ(storedImages("Morning Light"), before);
    EXPECT_FALSE(editItemEnabled(wxID_UNDO));
    EXPECT_TRUE(editItemEnabled(wxID_REDO));
}

TEST_F(WindowControlsTest, TheEffectPopUpKeepsTheChoiceSavesItAndUndoes) {
    openWindow();
    showSite("Night Sky");
    auto* effect = dynamic_cast<wxChoice*>(frame->FindWindow("effect"));
    ASSERT_NE(effect, nullptr);
    const wxString original = effect->GetStringSelection();
    const int row = effect->FindString("Sepia");
    // Sepia must exist past row 0 and not be selected already, so choosing it is a real change.
    ASSERT_GT(row, 0);
    ASSERT_NE(effect->GetSelection(), row);

    // SetSelection raises no event, so wxEVT_CHOICE is sent by hand with the row as its int.
    effect->SetSelection(row);
    wxCommandEvent chosen(wxEVT_CHOICE, effect->GetId());
    chosen.SetEventObject(effect);
    chosen.SetInt(row);
    effect->GetEventHandler()->ProcessEvent(chosen);
    pump(300);
    EXPECT_EQ(effect->GetStringSelection(), "Sepia") << "no snapping back";
    EXPECT_EQ(frame->controller().selectedSite()->settings().imageEffect, "Sepia");
    // The choice is saved at once, without any apply step.
    EXPECT_NE(testing_support::readFile(data.path() / "sites.xml").find("Sepia"), std::string::npos);
    screenshot("effect-chosen");

    // Focus goes to the grid before Ctrl+Z, so the key reaches the main window.
    frame->grid()->SetFocus();
    pump(100);
    sim.Char('z', wxMOD_CONTROL);
    pump(300);
    EXPECT_EQ(effect->GetStringSelection(), original);
    // After the undo, "Sepia" must be gone from sites.xml.
    EXPECT_EQ(testing_support::readFile(data.path() / "sites.xml").find("Sepia"), std::string::npos);
}

TEST_F(WindowControlsTest, TheWheelOverTheFontDropDownScrollsTheFormAndKeepsTheFont) {
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(200, 100));
    owner->Show();
    const auto site = TwSiteCollection::sharedSingleton()->getObjectByIndex(0);
    TwSiteSettingsDialog::setPreviewShownAtOpening(false);
    NoAlerts alerts;
    auto* dialog = new TwSiteSettingsDialog(owner, *site, *TwSiteCollection::sharedSingleton(), alerts,
                                            TwPublishFlow::photoRecords(*site));
    // At 640x480 the general tab is taller than the window, so its form scrolls.
    dialog->SetSize(dialog->FromDIP(wxSize(640, 480)));  // the general tab scrolls
    dialog->Show();
    ASSERT_TRUE(pumpUntil([dialog] { return dialog->IsShownOnScreen(); }));
    pump(300);
    auto* font = dynamic_cast<wxChoice*>(wxWindow::FindWindowByName("font", dialog));
    ASSERT_NE(font, nullptr);
    wxScrolledWindow* form = nullptr;
    // Finds the nearest scrolled ancestor of the font control.
    for (wxWindow* w = font->GetParent(); w && !form; w = w->GetParent()) form = dynamic_cast<wxScrolledWindow*>(w);
    ASSERT_NE(form, nullptr);
    // The drop-down in view, not focused, the pointer over it.
    form->Scroll(0, 0);
    // Scrolls down in steps of 2 units until the drop-down lies fully inside the form, stopping at
    // a view start of 500 if it never does.
    while (!form->GetScreenRect().Contains(font->GetScreenRect()) && form->GetViewStart().y < 500)
        form->Scroll(0, form->GetViewStart().y + 2);
    // Moving focus to OK leaves the drop-down unfocused, as required before the wheel turns.
    dialog->FindWindow(wxID_OK)->SetFocus();
    pump(200);
    const int fontBefore = font->GetSelection();
    const int scrolledBefore = form->GetViewStart().y;
    sim.MouseMove(font->GetScreenRect().GetPosition() + font->GetSize() / 2);
    pump(100);
    // Three wheel turns down, with the pointer over the drop-down.
    turnWheel(true, 3);
    pump(200);
    EXPECT_EQ(font->GetSelection(), fontBefore) << "the font stays";
    EXPECT_GT(form->GetViewStart().y, scrolledBefore) << "the form scrolled instead";
    screenshot("wheel-over-font");
    dialog->Destroy();
    owner->Destroy();
}

// ctest runs this one on an 800x600 and a 1366x768 screen under a window
// manager too; it also passes on the suite's larger screen.
TEST_F(WindowControlsTest, TheFirstWindowAndRememberedGeometryFitTheScreen) {
    openWindow();
    showSite("Morning Light");
    const auto fits = [this](const char* what) {
        // wxNOT_FOUND falls back to display 0. The window must fit the work area, and the status
        // row holding photoCount must lie inside both the client area and the work area.
        const wxRect area = wxDisplay(wxDisplay::GetFromWindow(frame) == wxNOT_FOUND
                                          ? 0u
                                          : static_cast<unsigned>(wxDisplay::GetFromWindow(frame)))
                                .GetClientArea();
        EXPECT_TRUE(area.Contains(frame->GetScreenRect())) << what << ": the window within the work area";
        wxWindow* count = frame->FindWindow("photoCount");
        ASSERT_NE(count, nullptr);
        EXPECT_TRUE(count->IsShownOnScreen()) << what;
        // The status row (photo count and import progress) inside the window.
        const wxRect row = count->GetParent()->GetScreenRect();
        const wxRect client(frame->ClientToScreen(wxPoint(0, 0)), frame->GetClientSize());
        EXPECT_TRUE(client.Contains(row)) << what << ": the status row shows";
        EXPECT_TRUE(area.Contains(row)) << what;
    };
    fits("first start");
    screenshot("first-start-" + std::string(screenName().utf8_str()));

    // Remembered from a larger screen, partly on a monitor that is gone.
    frame->Close();
    frame = nullptr;
    pump(300);
    // Only the geometry is overwritten. It lies at 2600,1900 with a size of 2400x1600, beyond the
    // test screens, and the reopened window must still fit.
    TwWindowState state = TwWindowState::load(data.path() / "window.xml");
    state.x = 2600;
    state.y = 1900;
    state.width = 2400;
    state.height = 1600;
    ASSERT_TRUE(state.save(data.path() / "window.xml"));
    openWindow();
    fits("remembered geometry");
    screenshot("remembered-" + std::string(screenName().utf8_str()));
}

// ctest runs this one on the small screens too. The editor opens with its
// preview, at its widest.
TEST_F(WindowControlsTest, TheSiteEditorAndTheTextEditorFitTheScreen) {
    openWindow();
    const auto site = TwSiteCollection::sharedSingleton()->getObjectByIndex(0);
    TwSiteSettingsDialog::setPreviewShownAtOpening(true);
    NoAlerts alerts;
    // Checks that the window lies within its display's work area and that each listed button lies
    // within the client area.
    const auto fits = [](wxTopLevelWindow* window, std::initializer_list<int> buttons, const char* what) {
        const int display = wxDisplay::GetFromWindow(window);
        const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
        EXPECT_TRUE(area.Contains(window->GetScreenRect())) << what;
        const wxRect client(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
        for (int id : buttons) {
            wxWindow* button = window->FindWindow(id);
            ASSERT_NE(button, nullptr) << what;
            EXPECT_TRUE(client.Contains(button->GetScreenRect())) << what << ": button " << id << " shows";
        }
    };
    auto* dialog = new TwSiteSettingsDialog(frame, *site, *TwSiteCollection::sharedSingleton(), alerts,
                                            TwPublishFlow::photoRecords(*site));
    dialog->Show();
    ASSERT_TRUE(pumpUntil([dialog] { return dialog->IsShownOnScreen(); }));
    pump(500);
    fits(dialog, {wxID_OK, wxID_CANCEL}, "site editor");
    screenshot("site-editor-" + std::string(screenName().utf8_str()));

    // Shown without a modal loop, so the test can measure it. It is destroyed before the site
    // editor, which is its parent.
    auto* text = new TwTextEditorDialog(dialog, "Left Column Text", "A harbour at dawn.");
    text->Show();
    ASSERT_TRUE(pumpUntil([text] { return text->IsShownOnScreen(); }));
    pump(300);
    fits(text, {wxID_OK, wxID_CANCEL}, "text editor");
    screenshot("text-editor-" + std::string(screenName().utf8_str()));
    text->Destroy();
    dialog->Destroy();
    pump(200);
}
