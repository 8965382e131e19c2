// The main window's messages on a display: a batch with a damaged file
// shows the info bar over the grid naming it (and its close button takes it
// away), and the alert after start-up names the copy of an unreadable
// sites.xml. Screenshots go to <build>/screenshots.
#include "GuiTestSupport.h"
#include "LibraryFixtures.h"
#include "ScreenPixels.h"
#include "TestSupport.h"
#include "TwAppDelegate.h"
#include "TwHostingAccountCollection.h"
#include "TwImageLibrary.h"
#include "TwImportMessageBar.h"
#include "TwMainFrame.h"
#include "TwNotificationCenter.h"
#include "TwPhotoGrid.h"
#include "TwSiteCollection.h"
#include "TwStartupAlert.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

// Every screenshot in this file goes to the folder set by FOLIOSET_SCREENSHOT_DIR. Each saver
// creates the folder first, so it does not have to exist when the run starts.
const fs::path kScreenshots = FOLIOSET_SCREENSHOT_DIR;

// The window's own pixels, as MainFrameTest saves them.
void saveWindow(wxWindow* frame, const std::string& name) {
    // The refresh, the update and a 400 ms pump come before the copy so that the frame's pending
    // paints have reached the window; otherwise the blit could copy a client area that has not
    // been painted yet.
    frame->Refresh();
    frame->Update();
    pump(400);
    const wxSize area = frame->GetClientSize();
    // The bitmap is sized to the client area only, so the frame's decorations are left out; the
    // inner scope closes both DCs before SaveFile, so the bitmap is no longer selected into the
    // memory DC when it is written.
    wxBitmap bitmap(area.x, area.y);
    {
        wxWindowDC window(frame);
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, area.x, area.y, &window, 0, 0);
    }
    fs::create_directories(kScreenshots);
    EXPECT_TRUE(bitmap.SaveFile(TwPathToString(kScreenshots / (name + ".png")), wxBITMAP_TYPE_PNG));
}

// Takes a screenshot of an alert with the given title over the window once
// it is on the screen (a native dialog in its own loop), then closes it.
class AlertWatcher : public wxModalDialogHook {
public:
    // Registering in the constructor lets Enter see every modal dialog shown while the watcher
    // lives, and the destructor unregisters. The watcher therefore has to exist before the call
    // that shows the alert.
    AlertWatcher(wxWindow* frame, wxString title, std::string screenshot)
        : m_frame(frame), m_title(std::move(title)), m_screenshot(std::move(screenshot)) {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { close(); });
        Register();
    }
    ~AlertWatcher() override { Unregister(); }
    // One entry for each matching alert: the main message, plus the extended message on a new line
    // when there is one.
    std::vector<wxString> messages;

private:
    // Enter returns wxID_NONE for every dialog, so each one still runs its own modal loop. For a
    // wxMessageDialog with the watched title it records the text and starts a 1200 ms one-shot
    // timer. The timer's handler then runs inside that loop and closes the alert.
    int Enter(wxDialog* dialog) override {
        auto* message = dynamic_cast<wxMessageDialog*>(dialog);
        if (!message || message->GetTitle() != m_title) return wxID_NONE;
        const wxString below = message->GetExtendedMessage();
        messages.push_back(message->GetMessage() + (below.empty() ? "" : "\n" + below));
        m_timer.StartOnce(1200);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
    // Finds the alert on the screen by its title, joins its area with the frame's, clips the
    // result, captures those pixels and saves them. It then presses Return to end the dialog's
    // loop. An empty pixel buffer skips only the save; Return is still sent.
    void close() {
        int x = 0, y = 0, width = 0, height = 0;
        EXPECT_TRUE(NamedWindowArea(m_title.utf8_str(), &x, &y, &width, &height));
        wxRect area = m_frame->GetScreenRect();
        area.Union(wxRect(x, y, width, height));
        // Keeps the captured area inside the rectangle from 0,0 that is 1366 by 768 pixels, so a
        // window reaching past that rectangle is cut at its edge.
        area.Intersect(wxRect(0, 0, 1366, 768));
        const std::vector<unsigned char> rgb = ScreenPixels(area.x, area.y, area.width, area.height);
        if (!rgb.empty()) {
            // With static data set to true, the image uses rgb's buffer without taking ownership
            // of it; rgb stays alive until SaveFile returns.
            wxImage image(area.width, area.height, const_cast<unsigned char*>(rgb.data()), true);
            fs::create_directories(kScreenshots);
            EXPECT_TRUE(image.SaveFile(TwPathToString(kScreenshots / (m_screenshot + ".png")), wxBITMAP_TYPE_PNG));
        }
        wxUIActionSimulator().Char(WXK_RETURN);
    }

    wxWindow* m_frame;
    wxString m_title;
    std::string m_screenshot;
    wxTimer m_timer;
};

class ImportMessagesTest : public ::testing::Test {
protected:
    // Skips when there is no wxTheApp, which means no display. Otherwise it releases the shared
    // stores so that the launch in start() opens this test's data folder afresh.
    void SetUp() override {
        if (!wxTheApp) GTEST_SKIP() << "no display";
        releaseSharedStores();
    }
    // Destroy only queues the frame for deletion, so the 100 ms pump lets it go before the stores
    // it was built on are released.
    void TearDown() override {
        if (frame) {
            frame->Destroy();
            pump(100);
        }
        releaseSharedStores();
    }
    // The launch runs first because it fills the shared image library and site collection that the
    // frame is then built on. The window state lives in the test's own window.xml. The launch's
    // report is returned for the test that checks start-up problems.
    TwStartupReport start() {
        const TwStartupReport report = TwAppDelegate().applicationDidFinishLaunching();
        frame = new TwMainFrame(TwImageLibrary::sharedInstance(), *TwSiteCollection::sharedSingleton(),
                                data.path() / "window.xml");
        frame->SetSize(frame->FromDIP(wxSize(1000, 680)));
        frame->Show();
        frame->Raise();
        EXPECT_TRUE(pumpUntil([this] { return frame->IsShownOnScreen(); }));
        pump(300);
        return report;
    }
    // Returns -1 when no row has that title.
    int rowOf(const wxString& name) {
        for (int row = 0; row < frame->controller().rowCount(); ++row)
            if (frame->controller().rowTitle(row) == name) return row;
        return -1;
    }

    testing_support::ScopedDataFolder data;
    TwMainFrame* frame = nullptr;
};

}  // namespace

TEST_F(ImportMessagesTest, ABatchWithADamagedFileShowsTheInfoBarNamingIt) {
    start();
    const fs::path in = data.path() / "incoming";
    fs::create_directories(in);
    // Three inputs: one good photo, one short file that is not a readable photo, and a text file.
    // The report is expected to count 1 of 3 added and to name the other two.
    library_fixtures::writePhoto(in / "harbour.jpg", 64, 48, 1);
    testing_support::writeFile(in / "broken.jpg", "\xff\xd8\xff\xe0 not the bytes of a photo");
    testing_support::writeFile(in / "notes.txt", "notes");
    // Selecting Night Sky makes the drop add to that site.
    frame->controller().selectRow(rowOf("Night Sky"));
    ASSERT_FALSE(frame->importMessage()->IsShown());
    ASSERT_TRUE(frame->controller().dropFilesOnGrid({in / "harbour.jpg", in / "broken.jpg", in / "notes.txt"}));
    // Waits for the import to end and for the bar to be shown together, so the text is read only
    // after the batch has finished.
    ASSERT_TRUE(pumpUntil([this] { return !frame->controller().isImporting() && frame->importMessage()->IsShown(); }));
    const wxString text = frame->importMessage()->text();
    EXPECT_NE(text.find("1 of 3 photos were added"), wxString::npos) << text;
    EXPECT_NE(text.find("broken.jpg"), wxString::npos) << text;
    EXPECT_NE(text.find("Damaged"), wxString::npos) << text;
    EXPECT_NE(text.find("notes.txt"), wxString::npos) << text;
    // Four items: Night Sky's three photos plus harbour.jpg, the only file of the batch that was
    // added.
    EXPECT_EQ(frame->grid()->itemCount(), 4u);
    // Above the grid, inside the window, the grid still there.
    EXPECT_LT(frame->importMessage()->GetScreenRect().GetBottom(), frame->grid()->GetScreenRect().GetTop() + 1);
    EXPECT_GT(frame->grid()->GetClientSize().y, 100);
    pumpUntil([this] { return frame->grid()->visibleThumbnailsReady(); }, 3000);
    saveWindow(frame, "import-message");

    // Its close button dismisses it.
    wxCommandEvent close(wxEVT_BUTTON, wxID_CLOSE);
    close.SetEventObject(frame->importMessage());
    frame->importMessage()->GetEventHandler()->ProcessEvent(close);
    pump(300);
    EXPECT_FALSE(frame->importMessage()->IsShown());
    // Dismissing the bar also empties the controller's list of import reports.
    EXPECT_TRUE(frame->controller().importReports().empty());

    // A long report wraps to the pane instead of widening the window.
    const fs::path folder = data.path() / "Summer 2024";
    fs::create_directories(folder);
    // Eighteen good photos with long names, plus one file holding only two bytes, give a report
    // long enough to need several lines.
    for (int i = 0; i < 18; ++i)
        library_fixtures::writePhoto(folder / ("day " + std::to_string(i) + " at the harbour with friends.jpg"), 32, 24, i);
    testing_support::writeFile(folder / "a photo with a rather long name that was cut off while copying.jpg", "\xff\xd8");
    // The frame's size before the drop: a long report must not make the window grow.
    const wxSize before = frame->GetSize();
    ASSERT_TRUE(frame->controller().dropFilesOnGrid({folder}));
    ASSERT_TRUE(pumpUntil([this] { return !frame->controller().isImporting() && frame->importMessage()->IsShown(); }));
    pump(300);
    EXPECT_EQ(frame->GetSize(), before);
    EXPECT_LE(frame->importMessage()->GetSize().x, frame->grid()->GetSize().x);
    // At least four character heights tall, so the wrapped report is not clipped to a single line.
    EXPECT_GE(frame->importMessage()->GetSize().y, 4 * frame->importMessage()->GetCharHeight())
        << "tall enough for every line";
    saveWindow(frame, "import-message-long");
}

// A picture copied as image data (as a browser or an image editor copies
// it) goes through the desktop's clipboard into the site.
TEST_F(ImportMessagesTest, PastingImageDataAddsThePhoto) {
    start();
    const fs::path png = data.path() / "copied.png";
    library_fixtures::writePhoto(png, 64, 48, 3);
    // Reads the PNG's bytes so they can be put on the clipboard under the image/png format.
    const std::string bytes = testing_support::readFile(png);
    {
        // The locker opens the clipboard for this scope, and the assertion fails if it could not
        // be opened. The data object is given to the clipboard by SetData.
        wxClipboardLocker locker;
        ASSERT_FALSE(!locker);
        auto* data = new wxCustomDataObject(wxDataFormat("image/png"));
        data->SetData(bytes.size(), bytes.data());
        ASSERT_TRUE(wxTheClipboard->SetData(data));
    }
    // Coming back from the browser to the window: Paste is offered again.
    wxActivateEvent back(wxEVT_ACTIVATE, true);
    frame->GetEventHandler()->ProcessEvent(back);
    frame->controller().selectRow(rowOf("Night Sky"));
    pump(100);
    const std::size_t before = frame->grid()->itemCount();
    frame->grid()->SetFocus();
    // Ctrl+V is typed into the focused grid. The wait that follows expects exactly one more item
    // and no import still running.
    wxUIActionSimulator().Char('v', wxMOD_CONTROL);
    ASSERT_TRUE(pumpUntil([&] { return frame->grid()->itemCount() == before + 1 && !frame->controller().isImporting(); }));
    EXPECT_TRUE(frame->controller().photos().back().fileName.StartsWith("Pasted Photo"));
    EXPECT_FALSE(frame->importMessage()->IsShown());
    // Empties the clipboard so no later test pastes this image.
    wxTheClipboard->Clear();
}

TEST_F(ImportMessagesTest, TheStartUpAlertNamesTheKeptCopy) {
    // The first launch writes the sample sites. Releasing the stores lets the launch in start()
    // read the damaged sites.xml written next.
    TwAppDelegate().applicationDidFinishLaunching();  // the sample sites
    releaseSharedStores();
    // A sites.xml cut off after its opening tags, which the launch cannot read.
    testing_support::writeFile(data.path() / "sites.xml", "<plist><array><dict>");
    const TwStartupReport report = start();
    ASSERT_TRUE(TwStartupAlertFor(report));
    // The watcher is created before showStartupProblems because the alert is modal. The size check
    // right after the call expects that the alert has already been recorded and closed.
    AlertWatcher watcher(frame, TwStartupAlertFor(report)->title, "startup-alert");
    frame->controller().showStartupProblems(report);
    ASSERT_EQ(watcher.messages.size(), 1u);
    // The alert must name the path where the unreadable file was kept, which is sites.xml with
    // .unreadable appended in the data folder.
    EXPECT_NE(watcher.messages[0].find(TwPathToString(data.path() / "sites.xml.unreadable")), wxString::npos)
        << watcher.messages[0];
    // Behind it, the new site's empty grid says what publishing needs.
    frame->controller().selectRow(1);
    pump(200);
    saveWindow(frame, "empty-site");
}
