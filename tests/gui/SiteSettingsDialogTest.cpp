// The site settings window on a display: every tab (with screenshots at two
// sizes), the preview following a colour change, the effect list with its
// icons and the first photo shown with the effect chosen by keyboard, the
// alert when no page is on, the text editor opened from the keyboard, and an
// applied change that reaches sites.xml and the next generated site.
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "TwAppDelegate.h"
#include "TwDataFolder.h"
#include "TwEffectPreview.h"
#include "TwHostingAccountCollection.h"
#include "TwImageLibrary.h"
#include "TwNotificationCenter.h"
#include "TwPlist.h"
#include "TwPublishFlow.h"
#include "TwSiteCollection.h"
#include "TwSiteSettingsDialog.h"
#include "TwTextArea.h"
#include "TwTextEditorDialog.h"
#include "TwTextMarkup.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/dataview.h>
#include <wx/mstream.h>
#include <wx/statbmp.h>
#include <wx/frame.h>
#include <wx/simplebook.h>
#include <wx/stopwatch.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

// Stands in for the dialog's alerts: it keeps only the titles, in order, so a test can count them.
// Confirmations always answer true, so a question never stops the flow.
struct RecordedAlerts : TwAlerts {
    std::vector<wxString> titles;
    void alert(const wxString& title, const wxString&) override { titles.push_back(title); }
    bool confirm(const wxString& title, const wxString&, const wxString&) override {
        titles.push_back(title);
        return true;
    }
};

// Types a text into the large text editor, makes a word bold and applies.
struct ExpectTextEditor : wxExpectModalBase<TwTextEditorDialog, ExpectTextEditor> {
    // Runs when the editor opens modally. Characters 10 to 17 of "About the harbour" are
    // "harbour". The second markup button wraps the selection, which the test later expects as
    // "<b>harbour</b>". Returning wxID_OK ends the modal as an accepted edit.
    int OnInvoked(TwTextEditorDialog* editor) const override {
        editor->editor()->ChangeValue("About the harbour");
        editor->editor()->SetSelection(10, 17);
        editor->wrap(TwMarkupButtons()[1]);
        return wxID_OK;
    }
};

class SiteSettingsDialogTest : public ::testing::Test {
protected:
    // Shared stores left by an earlier test are dropped before the delegate loads them again. The
    // test needs at least one site, and it opens the dialog for the first site at 1080x800 DIPs
    // with the preview collapsed.
    void SetUp() override {
        if (!wxTheApp) GTEST_SKIP() << "no display";
        releaseSharedStores();
        TwAppDelegate().applicationDidFinishLaunching();
        ASSERT_GT(sites().count(), 0u);
        site = sites().getObjectByIndex(0);
        open(false, wxSize(1080, 800));
    }
    // The early return matches the skip in SetUp. Pumping after Destroy lets the deferred
    // deletions run before the shared stores are released.
    void TearDown() override {
        if (!wxTheApp) return;
        close();
        if (owner) owner->Destroy();
        pump(100);
        releaseSharedStores();
    }
    // The preview flag is set before the dialog is built. The owner frame is created once and
    // reused if the dialog is opened again. The size is given in DIPs and converted for the
    // screen, and the extra 300 ms lets the first layout settle.
    void open(bool expanded, const wxSize& size) {
        TwSiteSettingsDialog::setPreviewShownAtOpening(expanded);
        if (!owner) {
            owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(200, 100));
            owner->Show();
        }
        dialog = new TwSiteSettingsDialog(owner, *site, sites(), alerts, TwPublishFlow::photoRecords(*site));
        dialog->SetSize(dialog->FromDIP(size));
        dialog->Show();
        ASSERT_TRUE(pumpUntil([this] { return dialog->IsShownOnScreen(); }));
        pump(300);
    }
    // Destroy is deferred until the event loop runs, hence the pump. Clearing the pointer makes a
    // later close from TearDown do nothing.
    void close() {
        if (dialog) dialog->Destroy();
        dialog = nullptr;
        pump(100);
    }
    // SetValue raises no wxEVT_CHECKBOX, so the event is sent by hand. Its int carries the new
    // state, so a handler reading it sees the same value as the box.
    void check(wxCheckBox* box, bool value) {
        box->SetValue(value);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(value);
        box->GetEventHandler()->ProcessEvent(event);
    }
    // Sends the click event straight to the button's handler, without moving the pointer.
    void press(wxWindow* button) {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    static TwSiteCollection& sites() { return *TwSiteCollection::sharedSingleton(); }
    template <typename T>
    T* find(const wxString& name) {
        return dynamic_cast<T*>(wxWindow::FindWindowByName(name, dialog));
    }
    void click(wxWindow* window) {
        // Moves the real pointer to the window's centre. The pauses give the X server and wx time
        // to deliver the move and the click.
        sim.MouseMove(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
        pump(50);
        sim.MouseClick();
        pump(200);
    }
    // The X server's picture of the window (a screen device context gives
    // GTK's stale copy here).
    void screenshot(const std::string& name) {
        // The repaint is finished before capture. The old file is removed so the exists check
        // proves that this run wrote it. ImageMagick's import crops the root window to the
        // dialog's screen rectangle, and wxEXEC_SYNC waits for it to finish.
        dialog->Refresh();
        pump(500);
        const wxRect area = dialog->GetScreenRect();
        const fs::path folder = FOLIOSET_SCREENSHOT_DIR;
        fs::create_directories(folder);
        const fs::path file = folder / (name + ".png");
        fs::remove(file);
        wxExecute(wxString::Format("import -window root -crop %dx%d+%d+%d \"%s\"", area.width, area.height, area.x,
                                   area.y, TwPathToString(file)),
                  wxEXEC_SYNC);
        EXPECT_TRUE(fs::exists(file)) << name;
    }
    // The computed background of the preview's page body.
    wxString previewBackground() {
        wxString result;
        // "?" never equals an rgb() string, so a failed script keeps pumpUntil waiting rather than
        // passing.
        if (!dialog->webView()->RunScript("getComputedStyle(document.body).backgroundColor", &result)) return "?";
        return result;
    }

    // A scoped data folder for the test; sites.xml is read from its path in the apply test.
    testing_support::ScopedDataFolder data;
    RecordedAlerts alerts;
    std::shared_ptr<TwSite> site;
    TwSiteSettingsDialog* dialog = nullptr;
    wxFrame* owner = nullptr;
    wxUIActionSimulator sim;
};

}  // namespace

TEST_F(SiteSettingsDialogTest, EveryTabShowsAndThePreviewFollowsTheBackgroundColour) {
    // For each tab, the clicked toggle, the book page and the controller must all agree on the
    // selection.
    for (int tab = 0; tab < TwSiteSettingsPanelController::kTabCount; ++tab) {
        click(dialog->tabButton(tab));
        EXPECT_EQ(dialog->book()->GetSelection(), tab);
        EXPECT_EQ(dialog->controller().tab(), tab);
        EXPECT_TRUE(dialog->tabButton(tab)->GetValue());
        screenshot("settings-tab" + std::to_string(tab) + "-1080x800");
    }
    dialog->SetSize(dialog->FromDIP(wxSize(640, 520)));
    // At the small size only tabs 0, 1 and 3 are photographed.
    for (int tab : {0, 1, 3}) {
        click(dialog->tabButton(tab));
        screenshot("settings-tab" + std::to_string(tab) + "-small");
    }

    dialog->SetSize(dialog->FromDIP(wxSize(1080, 800)));
    dialog->setExpanded(true);
    click(dialog->tabButton(0));
    ASSERT_NE(dialog->webView(), nullptr);
    auto* picker = find<wxColourPickerCtrl>("backgroundColour");
    ASSERT_NE(picker, nullptr);
    // 0x12, 0x34, 0x56 are 18, 52, 86 in decimal. SetColour raises no change event, so one is
    // built and sent by hand.
    picker->SetColour(wxColour(0x12, 0x34, 0x56));
    wxColourPickerEvent changed(picker, picker->GetId(), picker->GetColour());
    picker->GetEventHandler()->ProcessEvent(changed);
    ASSERT_TRUE(dialog->controller().draft().bodyBackgroundColor);
    // The draft stores channels as fractions: 86/255 is about 0.337, checked within 0.01.
    EXPECT_NEAR(dialog->controller().draft().bodyBackgroundColor->blue, 86 / 255.0, 0.01);
    // Waits up to 20 s for the preview page to load and for its body to compute the chosen colour.
    EXPECT_TRUE(pumpUntil([this] { return dialog->previewLoaded() && previewBackground() == "rgb(18, 52, 86)"; }, 20000))
        << previewBackground();
    screenshot("settings-preview");
    // The change stays in the draft; the site's own settings are untouched until Apply.
    EXPECT_NE(site->settings().bodyBackgroundColor, dialog->controller().draft().bodyBackgroundColor);
}

TEST_F(SiteSettingsDialogTest, TheEffectTabShowsTheFirstPhotoWithTheEffectChosenByKeyboard) {
    dialog->setExpanded(false);
    dialog->SetSize(dialog->FromDIP(wxSize(1080, 800)));
    // Tab 5 holds the effect list and its picture.
    click(dialog->tabButton(5));
    wxDataViewListCtrl* list = dialog->effectList();
    ASSERT_NE(list, nullptr);
    const auto& rows = dialog->controller().effectRows();
    ASSERT_EQ(static_cast<std::size_t>(list->GetItemCount()), rows.size());
    const auto sepia = std::find(rows.begin(), rows.end(), "Sepia") - rows.begin();
    // At least two rows lie after Sepia, so the End key followed by Up presses really moves
    // through the list.
    ASSERT_LT(static_cast<std::size_t>(sepia) + 2, rows.size());
    const wxString stored = site->settings().imageEffect;
    // The stored effect must differ from Sepia, or choosing Sepia would show no change.
    ASSERT_NE(stored, "Sepia");
    const fs::path photo = dialog->controller().previewImage();
    ASSERT_FALSE(photo.empty());
    // The picture the window shows is what the render of the request gives.
    const auto rendered = [&](const wxString& effect) {
        const TwPngData png = TwEffectPreview::render({photo, effect});
        if (!png) return wxImage();
        wxMemoryInputStream stream(png->data(), png->size());
        return wxImage(stream, wxBITMAP_TYPE_PNG);
    };
    const auto shownIs = [&](const wxImage& wanted) {
        const wxBitmap bitmap = dialog->effectPicture()->GetBitmap();
        if (!bitmap.IsOk() || !wanted.IsOk()) return false;
        const wxImage shown = bitmap.ConvertToImage();
        // The match is exact: same size, and the same RGB bytes over width*height*3.
        return shown.GetSize() == wanted.GetSize() &&
               std::equal(shown.GetData(), shown.GetData() + wanted.GetWidth() * wanted.GetHeight() * 3,
                          wanted.GetData());
    };
    const wxImage first = rendered(stored), sepiaPicture = rendered("Sepia");
    ASSERT_TRUE(first.IsOk());
    EXPECT_TRUE(pumpUntil([&] { return shownIs(first); }));

    // From the keyboard: to the last row, then up to Sepia.
    list->SetFocus();
    pump(100);
    sim.Char(WXK_END);
    pump(200);
    EXPECT_EQ(dialog->controller().effectRow(), static_cast<int>(rows.size()) - 1);
    // Presses Up once for each row between the last row and Sepia: with 10 rows and Sepia at 4,
    // that is 5 presses, from 9 down to 4.
    for (std::size_t up = rows.size() - 1; up > static_cast<std::size_t>(sepia); --up) {
        sim.Char(WXK_UP);
        pump(100);
    }
    EXPECT_EQ(dialog->controller().draft().imageEffect, "Sepia");
    EXPECT_EQ(list->GetSelectedRow(), sepia);
    EXPECT_TRUE(pumpUntil([&] { return shownIs(sepiaPicture); }));
    EXPECT_EQ(site->settings().imageEffect, stored) << "nothing reaches the site before Apply";
    screenshot("settings-effect-1080x800");
    dialog->SetSize(dialog->FromDIP(wxSize(640, 520)));
    screenshot("settings-effect-small");
}

TEST_F(SiteSettingsDialogTest, NoPageOnShowsTheAlertAndKeepsTheWindow) {
    // Unchecks the add box on pages 1 to 4 so that no page is left on.
    for (int page = 1; page <= 4; ++page) {
        dialog->selectTab(page);
        auto* add = find<wxCheckBox>(wxString::Format("addPage%d", page));
        ASSERT_NE(add, nullptr);
        check(add, false);
        EXPECT_FALSE(dialog->controller().pageShown(page));
    }
    press(dialog->applyButton());
    // Apply raises exactly one alert, and the dialog and the controller both stay open.
    ASSERT_EQ(alerts.titles.size(), 1u);
    EXPECT_EQ(alerts.titles[0], "Oops!");
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_TRUE(dialog->controller().isOpen());
}

TEST_F(SiteSettingsDialogTest, AnAppliedChangeReachesSitesXmlAndTheGeneratedSite) {
    dialog->selectTab(0);
    auto* title = find<wxTextCtrl>("siteTitle");
    ASSERT_NE(title, nullptr);
    title->SetFocus();
    // SelectAll makes the typed text replace the old title.
    title->SelectAll();
    sim.Text("Harbour Days");
    pump(200);
    EXPECT_EQ(title->GetValue(), "Harbour Days");
    // Return in a field does not apply.
    sim.Char(WXK_RETURN);
    pump(200);
    EXPECT_TRUE(dialog->IsShown());
    // A check of the published photos, from the keyboard.
    auto* bestQuality = find<wxCheckBox>("bestQualityPhotos");
    ASSERT_NE(bestQuality, nullptr);
    bestQuality->SetFocus();
    sim.Char(WXK_SPACE);
    pump(200);
    // One Space press is expected to turn the check on, so the box starts off.
    EXPECT_TRUE(dialog->controller().draft().bestQualityPhotos);

    // The page text, from the keyboard: Enter on the area opens the editor.
    dialog->selectTab(4);
    check(find<wxCheckBox>("addPage4"), true);
    TwTextArea* area = nullptr;
    // The text area sits two levels below the page, so both levels of children are searched by
    // name.
    for (wxWindow* child : dialog->book()->GetPage(4)->GetChildren())
        for (wxWindow* inner : child->GetChildren())
            if (auto* text = dynamic_cast<TwTextArea*>(inner); text && inner->GetName() == "textArea7") area = text;
    ASSERT_NE(area, nullptr);
    area->SetFocus();
    pump(100);
    {
        // The Return key opens the text editor modally. wxTEST_DIALOG fails the test unless that
        // dialog appears, and ExpectTextEditor fills it in and accepts it.
        wxTEST_DIALOG(
            {
                sim.Char(WXK_RETURN);
                pump(300);
            },
            ExpectTextEditor().Describe("the text editor"));
    }
    EXPECT_EQ(dialog->controller().text(TwSiteSettingsPanelController::TextArea::Page4Text), "About the <b>harbour</b>");

    press(dialog->applyButton());
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_TRUE(alerts.titles.empty());
    // Reads sites.xml back from disk, so the check covers what was saved, not only the site in
    // memory.
    const auto root = TwPlistReadFile(data.path() / "sites.xml");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->items().at(0).get("title").asWxString(), "Harbour Days");
    EXPECT_TRUE(site->settings().bestQualityPhotos);

    // A fresh generation proves that the title reaches index.html and the bold page text reaches
    // about.html.
    const TwPublishFlow::Generation generation = TwPublishFlow::generate(*site, nullptr);
    ASSERT_TRUE(generation.result.done()) << generation.result.reason;
    EXPECT_NE(testing_support::readFile(site->siteFolder() / "index.html").find("Harbour Days"), std::string::npos);
    EXPECT_NE(testing_support::readFile(site->siteFolder() / "about.html").find("About the <b>harbour</b>"),
              std::string::npos);
}
