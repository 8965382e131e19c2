// Publishing from the window to the local stand-in service: logging in and
// binding through the hosting settings sheet, the saving and uploading
// sheets, the view-site sheet with the address; an upload the service
// fails, then Retry; a full account. Publishing to a local SFTP server:
// binding through the same sheet, the question about the server's unknown
// key; binding a site where another one is published; files of the same
// names on the server asked about, and the published site checked from the
// Site menu. Screenshots of every sheet go to <build>/screenshots.
#include "GuiTestSupport.h"
#include "SkybinLocalHarness.h"
#include "TestSupport.h"
#include "TwAppDelegate.h"
#include "TwAppSettings.h"
#include "TwDataFolder.h"
#include "TwHostingAccountCollection.h"
#include "TwImageLibrary.h"
#include "TwMainFrame.h"
#include "TwNotificationCenter.h"
#include "TwPublishFlow.h"
#include "TwPublishWindow.h"
#include "TwServerLogins.h"
#include "TwSftpHostKeys.h"
#include "TwSiteCollection.h"
#include "TwTraceLog.h"

#include "FileServers.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/image.h>

#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace fs = std::filesystem;

namespace {

// The local service is started with these credentials in startServer, and the tests type them into
// the login fields or pass them to the account collection.
constexpr const char* kUser = "ann@example.com";
constexpr const char* kPassword = "pa55word";

// Reads the screen pixels of an area, clipped to the display, into a PNG; false when no pixels
// could be read.
bool saveScreenArea(wxRect area, const fs::path& file) {
    // What lies beyond the screen cannot be read (a window taller than it).
    area.Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
    std::vector<unsigned char> rgb = ScreenPixels(area.x, area.y, area.width, area.height);
    if (rgb.empty()) return false;
    // The image is built over rgb without taking ownership, which holds because rgb outlives the
    // SaveFile call below.
    wxImage image(area.width, area.height, rgb.data(), true);
    return image.SaveFile(TwPathToString(file), wxBITMAP_TYPE_PNG);
}

// Answers a question (the server's unknown key, replacing a site) once it
// is on the screen (a native dialog, in its own modal loop), after a
// screenshot of it over the window.
class HostKeyAnswer : public wxModalDialogHook {
public:
    // Registering as a modal dialog hook means every modal dialog passes through Enter and Exit
    // while this object lives; the destructor unregisters it, so the object's scope decides when
    // questions are answered.
    HostKeyAnswer(wxWindow* frame, fs::path screenshots, const char* title = "Unknown server key")
        : m_frame(frame), m_folder(std::move(screenshots)), m_title(title) {
        // Timers run in the dialog's own loop.
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { answer(); });
        Register();
    }
    ~HostKeyAnswer() override { Unregister(); }
    // Sets how the next question is answered and what its screenshot is called; it stays in force
    // for every later question until changed, and an empty name means no screenshot.
    void answerNext(bool accept, std::string screenshot) {
        m_accept = accept;
        m_screenshot = std::move(screenshot);
    }
    std::vector<wxString> questions;  // the main sentences
    std::vector<wxString> details;    // the text below them

private:
    // Dialogs that are not message dialogs with the expected title are let through untouched; a
    // match records its texts and starts a 1200 ms one-shot timer, and returning wxID_NONE lets
    // the dialog really show so it can be captured and answered.
    int Enter(wxDialog* dialog) override {
        auto* message = dynamic_cast<wxMessageDialog*>(dialog);
        if (!message || message->GetTitle() != m_title) return wxID_NONE;
        questions.push_back(message->GetMessage());
        details.push_back(message->GetExtendedMessage());
        m_current = message;
        m_timer.StartOnce(1200);
        return wxID_NONE;
    }
    // Clearing m_current makes a timer that fires after the dialog has closed do nothing.
    void Exit(wxDialog*) override { m_current = nullptr; }
    // The click offset is scaled for the frame's display, so 16 DIPs stays inside the bottom row
    // on scaled screens.
    int FromDIPs(int pixels) const { return m_frame->FromDIP(pixels); }
    void answer() {
        if (!m_current) return;
        int x = 0, y = 0, width = 0, height = 0;
        EXPECT_TRUE(NamedWindowArea(m_title, &x, &y, &width, &height));
        wxRect area = m_frame->GetScreenRect();
        // The capture spans both the frame and the dialog, so the screenshot shows the question
        // over the window.
        area.Union(wxRect(x, y, width, height));
        if (!m_screenshot.empty()) {
            fs::create_directories(m_folder);
            EXPECT_TRUE(saveScreenArea(area, m_folder / (m_screenshot + ".png")));
        }
        // Escape refuses (Cancel is the default); OK is the right half of
        // the dialog's bottom row.
        wxUIActionSimulator sim;
        if (m_accept) {
            // Clicks three quarters across and 16 DIPs above the bottom edge; for a dialog 400
            // wide at x=100, that is x=400.
            sim.MouseMove(x + width * 3 / 4, y + height - FromDIPs(16));
            sim.MouseClick();
        } else {
            sim.Char(WXK_ESCAPE);
        }
    }

    wxWindow* m_frame;
    fs::path m_folder;
    const char* m_title;
    wxTimer m_timer;
    // Points at the dialog currently on screen, not owned; it is null when no matching question is
    // open.
    wxMessageDialog* m_current = nullptr;
    bool m_accept = false;
    std::string m_screenshot;
};

class PublishWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wxTheApp) GTEST_SKIP() << "no display";
        // Shared stores, settings and server logins are reloaded before the launch step, so no
        // test inherits another's state; TearDown does the same again.
        reset();
        // The trace log taken here is released at the end of TearDown.
        TwTraceLog::Acquire("Folioset", true);
        TwAppDelegate().applicationDidFinishLaunching();
    }
    void TearDown() override {
        if (frame) {
            frame->Destroy();
            pump(100);
        }
        // The local service is stopped before the shared state is reloaded.
        server.reset();
        reset();
        TwTraceLog::ReleaseShared();
    }
    static void reset() {
        releaseSharedStores();
        TwAppSettings::reloadSharedInstance();
        TwServerLogins::reloadShared();
    }

    // Starts the local service over the temporary root with the test account; extra options such
    // as --fault or --port are appended, and the app settings are then pointed at its base URL and
    // its API path.
    void startServer(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--root", root.path().string(), "--user", std::string(kUser) + ":" + kPassword};
        args.insert(args.end(), extra.begin(), extra.end());
        // Any running instance is stopped first, so a restart on the same --port does not meet the
        // old one.
        server.reset();
        server = std::make_unique<skybin_test::SkybinLocal>(args);
        ASSERT_TRUE(server->Started());
        TwAppSettings* settings = TwAppSettings::sharedInstance();
        settings->set(TwAppSettings::kServiceAccountHostURL, server->BaseUrl());
        settings->set(TwAppSettings::kServiceAPIBaseURL, server->BaseUrl() + "/api/skybin/");
    }
    // Opens the main window at 1080x800 unless told otherwise and selects the "Night Sky" site
    // that the publishing tests work on.
    void openFrame(wxSize size = wxSize(1080, 800)) {
        frame = new TwMainFrame(TwImageLibrary::sharedInstance(), *TwSiteCollection::sharedSingleton(),
                                data.path() / "window.xml");
        frame->SetSize(size);
        frame->Show();
        frame->Raise();
        ASSERT_TRUE(pumpUntil([this] { return frame->IsShownOnScreen(); }));
        frame->controller().selectSiteNamed("Night Sky");
        pump(300);
    }
    // Returns the open sheet only if it has the given name and is on screen, else nullptr, so
    // waitForSheet keeps polling until that particular sheet appears.
    wxDialog* sheetNamed(const char* name) {
        wxDialog* sheet = frame->publishing().openSheet();
        return sheet && sheet->GetName() == name && sheet->IsShownOnScreen() ? sheet : nullptr;
    }
    bool waitForSheet(const char* name) { return pumpUntil([&] { return sheetNamed(name) != nullptr; }); }
    template <class T>
    T* child(const char* name) {
        // A missing window or one of another type gives nullptr; with no sheet open, the parent is
        // null and wxWidgets searches every top-level window instead.
        return dynamic_cast<T*>(wxWindow::FindWindowByName(name, frame->publishing().openSheet()));
    }
    // Sends the click event straight to the button's handler, so no pointer position or focus is
    // needed, then pumps 50 ms.
    void press(wxWindow* button) {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
        pump(50);
    }
    // The frame with the sheet over it; false when the sheet closed meanwhile.
    bool screenshot(const std::string& name) {
        // Two rounds move the pointer to opposite corners of the frame and then of the sheet, with
        // a refresh and 200 ms each; a null sheet is skipped and only the frame is captured.
        wxDialog* const sheet = frame->publishing().openSheet();
        const auto sameSheet = [&] { return frame->publishing().openSheet() == sheet; };
        // GTK draws on its frame clock: nudge it with pointer movements.
        for (int round = 0; round < 2; ++round) {
            for (wxWindow* window : {static_cast<wxWindow*>(frame), static_cast<wxWindow*>(sheet)}) {
                if (!window || !sameSheet()) continue;
                window->Refresh();
                const wxRect rect = window->GetScreenRect();
                sim.MouseMove(round == 0 ? rect.GetBottomRight() - wxPoint(4, 4) : rect.GetTopLeft() + wxPoint(4, 4));
                pump(200);
            }
        }
        // If another sheet has opened or the sheet has closed in the meantime, no image is saved.
        if (!sameSheet()) return false;
        wxRect area = frame->GetScreenRect();
        if (sheet) area.Union(sheet->GetScreenRect());
        const fs::path folder = FOLIOSET_SCREENSHOT_DIR;
        fs::create_directories(folder);
        EXPECT_TRUE(saveScreenArea(area, folder / (name + ".png")));
        return true;
    }
    // Logs in and binds "Night Sky" to the account's first post location without going through any
    // sheet; the call must return "success".
    void bindOnTheService() {
        auto* accounts = TwHostingAccountCollection::sharedInstance();
        ASSERT_EQ(accounts->refreshAccountData(kUser, kPassword), "success");
        auto account = accounts->getAccountByEmail(kUser);
        auto site = TwSiteCollection::sharedSingleton()->getSiteByName("Night Sky");
        ASSERT_TRUE(account && site);
        TwPublishFlow::bind(*site, *account, *account->getActivePostLocationByIndex(0));
    }
    // The publish controller's status lines, used in the checks and, on failure, to show the last
    // line.
    std::vector<wxString> lines() const { return frame->publishing().controller().statusLines(); }

    testing_support::ScopedDataFolder data;
    // The local service keeps its files under this folder.
    testing_support::TempDir root;
    std::unique_ptr<skybin_test::SkybinLocal> server;
    TwMainFrame* frame = nullptr;
    wxUIActionSimulator sim;
};

}  // namespace

TEST_F(PublishWindowTest, PublishesASiteFromTheWindowToTheStandIn) {
    startServer();
    openFrame();
    // One photo of the site is damaged on disk: the site goes out without
    // it, and the end of publishing says so.
    const auto refs = TwImageLibrary::sharedInstance().getArrayOfImagesByFileName(
        TwSiteCollection::sharedSingleton()->getSiteByName("Night Sky")->images());
    ASSERT_FALSE(refs.empty());
    // Overwriting the first image's full-size file with text makes it unreadable; the later check
    // expects the warnings to name deep-field.jpg.
    testing_support::writeFile(refs.front().fullSizePath, "not a photo");
    // Ctrl+P on an unbound site opens the hosting settings first.
    sim.Char('p', wxMOD_CONTROL);
    ASSERT_TRUE(waitForSheet("hostingSettingsSheet"));
    child<wxTextCtrl>("email")->SetValue(kUser);
    child<wxTextCtrl>("password")->SetValue(kPassword);
    screenshot("publish-1-login");
    // Enter is sent with focus in the password field, as a user submitting the login would.
    child<wxTextCtrl>("password")->SetFocus();
    pump(50);
    sim.Char(WXK_RETURN);
    // After the login the locations view replaces the login fields, with the first location
    // already selected.
    ASSERT_TRUE(pumpUntil([&] { return child<wxWindow>("locationsView") && child<wxWindow>("locationsView")->IsShown(); }));
    EXPECT_EQ(child<wxListBox>("locationList")->GetSelection(), 0);
    screenshot("publish-2-locations");
    // Closing the settings sheet binds the site and goes on to publish.
    press(child<wxWindow>("closeButton"));

    // Saving, then uploading, then the address.
    const bool sawSaving = waitForSheet("savingSheet");
    if (sawSaving) screenshot("publish-3-saving");
    // On failure, the last status line is added to the message.
    ASSERT_TRUE(waitForSheet("viewSiteSheet")) << (lines().empty() ? "" : lines().back());
    screenshot("publish-4-view-site");
    ASSERT_NE(child<wxTextCtrl>("generationWarnings"), nullptr);
    EXPECT_NE(child<wxTextCtrl>("generationWarnings")->GetValue().Find("deep-field.jpg"), wxNOT_FOUND);
    const wxString address = child<wxStaticText>("siteAddress")->GetLabel();
    EXPECT_TRUE(address.StartsWith(wxString::FromUTF8(server->BaseUrl()))) << address;
    const auto site = TwSiteCollection::sharedSingleton()->getSiteByName("Night Sky");
    EXPECT_EQ(site->skybinUserName(), kUser);
    EXPECT_EQ(TwAppSettings::sharedInstance()->defaultAccount(), kUser);
    // Escape answers "Not Now".
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return frame->publishing().openSheet() == nullptr; }));
    EXPECT_FALSE(frame->publishing().controller().isBusy());

    // The files are on the service, as generated.
    const fs::path folder = TwStringToPath(site->settings().outputDir);
    // Each generated file is fetched at the shown address, adding a slash only when it lacks one,
    // so "a" becomes "a/index.html", and compared with the file in the output folder.
    for (const char* file : {"index.html", "stylesheets/default.css"}) {
        const std::string base(address.utf8_str());
        const auto reply = skybin_test::Get(base + (base.back() == '/' ? "" : "/") + file);
        EXPECT_EQ(reply.status, 200) << base << file;
        EXPECT_EQ(reply.body, testing_support::readFile(folder / file)) << file;
    }
}

TEST_F(PublishWindowTest, BindingWhereAnotherSiteIsPublishedAsksFirst) {
    startServer();
    bindOnTheService();  // "Night Sky" is published at the account's site
    TwSiteCollection& sites = *TwSiteCollection::sharedSingleton();
    // A second site with no binding; the frame is built directly, without openFrame, so "Night
    // Sky" is not selected.
    auto summer = std::make_shared<TwSite>("Summer");
    sites.addObject(summer);
    frame = new TwMainFrame(TwImageLibrary::sharedInstance(), sites, data.path() / "window.xml");
    frame->SetSize(wxSize(1366, 740));
    frame->Show();
    ASSERT_TRUE(pumpUntil([this] { return frame->IsShownOnScreen(); }));
    // Answers only dialogs titled "Replace", and only while this object lives.
    HostKeyAnswer answers(frame, FOLIOSET_SCREENSHOT_DIR, "Replace");
    // With a default account set, the sheet for "Summer" is expected to open straight on the
    // locations view.
    TwAppSettings::sharedInstance()->setDefaultAccount(kUser);
    frame->publishing().showHostingSettings(*summer);
    ASSERT_TRUE(waitForSheet("hostingSettingsSheet"));
    ASSERT_TRUE(child<wxWindow>("locationsView")->IsShown());
    EXPECT_EQ(child<wxListBox>("locationList")->GetSelection(), 0);

    // Cancel keeps both as they were and the sheet open.
    answers.answerNext(false, "publish-13-replace-question");
    press(child<wxWindow>("closeButton"));
    ASSERT_TRUE(pumpUntil([&] { return !answers.questions.empty(); }));
    // The extra pump lets the refusal take effect before the bindings are checked.
    pump(300);
    EXPECT_EQ(answers.questions[0], "'Night Sky' is published there. Replace it with 'Summer'?");
    EXPECT_TRUE(summer->skybinUserName().empty());
    EXPECT_EQ(sites.getSiteByName("Night Sky")->skybinUserName(), kUser);
    ASSERT_NE(sheetNamed("hostingSettingsSheet"), nullptr);

    // Replace: "Summer" takes the address, "Night Sky" gives it up.
    answers.answerNext(true, "publish-14-replace-accept");
    press(child<wxWindow>("closeButton"));
    ASSERT_TRUE(pumpUntil([&] { return frame->publishing().openSheet() == nullptr; }));
    // One question for each press of the close button: the refused one and the accepted one.
    EXPECT_EQ(answers.questions.size(), 2u);
    EXPECT_EQ(summer->skybinUserName(), kUser);
    EXPECT_TRUE(sites.getSiteByName("Night Sky")->skybinUserName().empty());
}

TEST_F(PublishWindowTest, AFailedUploadEndsOnAnErrorLineAndRetrySucceeds) {
    // The service is told to fail uploads, so publishing stops with Retry available rather than
    // the view-site sheet.
    startServer({"--fault", "upload-fail"});
    bindOnTheService();
    openFrame(wxSize(720, 480));
    // The site is already bound, so publishing starts at once without the settings sheet.
    frame->controller().publishClick();
    ASSERT_TRUE(waitForSheet("uploadingSheet"));
    TwPublishController& flow = frame->publishing().controller();
    ASSERT_TRUE(pumpUntil([&] { return flow.canRetryUpload(); }));
    pump(300);
    EXPECT_FALSE(sheetNamed("viewSiteSheet"));
    ASSERT_FALSE(lines().empty());
    EXPECT_NE(lines().back(), "Finished.");
    // The status list in the sheet shows every status line, one row each.
    EXPECT_EQ(child<wxListBox>("statusList")->GetCount(), lines().size());
    screenshot("publish-5-upload-error");

    // The service works again; Retry (focused after the error) publishes.
    const int port = server->Port();
    server.reset();
    startServer({"--port", std::to_string(port)});
    ASSERT_EQ(server->Port(), port);
    ASSERT_TRUE(child<wxWindow>("retryButton")->HasFocus());
    press(child<wxWindow>("retryButton"));
    // gtest evaluates the streamed message only when the assertion fails, so Stop() runs just in
    // that case and its result joins the message.
    ASSERT_TRUE(waitForSheet("viewSiteSheet")) << (lines().empty() ? "" : lines().back()) << server->Stop();
    screenshot("publish-6-view-site-small");
    // Dismisses the view-site sheet through its wxID_CANCEL button.
    press(wxWindow::FindWindowById(wxID_CANCEL, frame->publishing().openSheet()));

    // A full account ends on the quota sheet.
    server.reset();
    // The refuse-close fault makes the service refuse to finish the upload, which the app is
    // expected to show as the quota sheet.
    startServer({"--port", std::to_string(port), "--fault", "refuse-close"});
    frame->controller().publishClick();
    ASSERT_TRUE(waitForSheet("quotaSheet")) << (lines().empty() ? "" : lines().back());
    screenshot("publish-7-quota");
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return frame->publishing().openSheet() == nullptr; }));
}

TEST_F(PublishWindowTest, PublishesToAnSftpServerOnceItsKeyIsAccepted) {
    testing_support::SftpServer sftp;
    // Without an SSH server to start, the test is skipped.
    if (!sftp.Started()) GTEST_SKIP() << "no sshd";
    openFrame();
    HostKeyAnswer answers(frame, FOLIOSET_SCREENSHOT_DIR);
    frame->controller().publishClick();
    ASSERT_TRUE(waitForSheet("hostingSettingsSheet"));
    // The choice of the server, its address and password; Enter binds.
    auto* toServer = child<wxRadioButton>("toServer");
    // SetValue does not send an event, so the radio event is sent by hand to switch the sheet to
    // the server view.
    toServer->SetValue(true);
    wxCommandEvent choose(wxEVT_RADIOBUTTON, toServer->GetId());
    choose.SetEventObject(toServer);
    toServer->GetEventHandler()->ProcessEvent(choose);
    pump(100);
    ASSERT_TRUE(child<wxWindow>("serverView")->IsShown());
    EXPECT_TRUE(child<wxWindow>("serverAddress")->HasFocus());
    // A wrong address, sent from the password field: the address takes the focus.
    child<wxTextCtrl>("serverAddress")->SetValue("ftp://nobody");
    child<wxTextCtrl>("serverPassword")->SetFocus();
    pump(50);
    sim.Char(WXK_RETURN);
    pump(100);
    EXPECT_FALSE(child<wxStaticText>("serverAddressError")->GetLabel().empty());
    EXPECT_TRUE(child<wxWindow>("serverAddress")->HasFocus());
    // Plain FTP is said under the address.
    child<wxTextCtrl>("serverAddress")->SetValue("ftp://ann@127.0.0.1/www/");
    pump(50);
    // An ftp address is accepted but shows a warning under the address mentioning that it is
    // unencrypted.
    EXPECT_TRUE(child<wxStaticText>("serverAddressWarning")->IsShown());
    EXPECT_NE(child<wxStaticText>("serverAddressWarning")->GetLabel().Find("unencrypted"), wxNOT_FOUND);
    screenshot("publish-8-plain-ftp");
    const std::string folder = sftp.root().string() + "/site/";
    const std::string address = "sftp://" + sftp.user() + "@127.0.0.1:" + std::to_string(sftp.port()) + folder;
    child<wxTextCtrl>("serverAddress")->SetValue(address);
    EXPECT_FALSE(child<wxStaticText>("serverAddressError")->IsShown());
    EXPECT_FALSE(child<wxStaticText>("serverAddressWarning")->IsShown());
    // An SFTP server takes a password, a key file and its passphrase, or
    // the SSH agent's keys.
    auto* login = child<wxChoice>("serverLogin");
    EXPECT_TRUE(login->IsShown());
    // SetSelection sends no event either, so the choice event is sent by hand; index 1 shows the
    // key file and its passphrase field, index 2 hides both, and index 0 hides the key file.
    const auto chooseLogin = [&](int kind) {
        login->SetSelection(kind);
        wxCommandEvent chosen(wxEVT_CHOICE, login->GetId());
        chosen.SetEventObject(login);
        login->GetEventHandler()->ProcessEvent(chosen);
        pump(100);
    };
    chooseLogin(1);
    EXPECT_TRUE(child<wxWindow>("keyFile")->IsShown());
    EXPECT_TRUE(child<wxWindow>("serverPassword")->IsShown());
    screenshot("publish-8-server-key-file");
    chooseLogin(2);
    EXPECT_FALSE(child<wxWindow>("keyFile")->IsShown());
    EXPECT_FALSE(child<wxWindow>("serverPassword")->IsShown());
    screenshot("publish-8-server-agent");
    chooseLogin(0);
    EXPECT_FALSE(child<wxWindow>("keyFile")->IsShown());
    child<wxTextCtrl>("serverPassword")->SetValue(sftp.password());
    screenshot("publish-8-server");
    child<wxTextCtrl>("serverPassword")->SetFocus();
    pump(50);

    // The first connection meets an unknown key: refused, the error stays.
    answers.answerNext(false, "publish-9-host-key");
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(waitForSheet("uploadingSheet"));
    TwPublishController& flow = frame->publishing().controller();
    // Both the recorded question and a possible retry are awaited, since the question comes from
    // inside the upload.
    ASSERT_TRUE(pumpUntil([&] { return !answers.questions.empty() && flow.canRetryUpload(); }))
        << (lines().empty() ? "" : lines().back());
    EXPECT_NE(answers.details[0].Find("SHA256:"), wxNOT_FOUND) << answers.details[0];
    EXPECT_NE(answers.questions[0].Find(wxString::Format("127.0.0.1:%d", sftp.port())), wxNOT_FOUND);
    pump(200);
    EXPECT_FALSE(fs::exists(sftp.root() / "site" / "index.html"));
    const auto site = TwSiteCollection::sharedSingleton()->getSiteByName("Night Sky");
    // The site keeps its server address although the key was refused.
    EXPECT_EQ(site->publishTo(), wxString::FromUTF8(address));

    // Retry on a small window asks again; accepted, the site goes up.
    frame->SetSize(wxSize(720, 480));
    answers.answerNext(true, "publish-10-host-key-small");
    press(child<wxWindow>("retryButton"));
    ASSERT_TRUE(waitForSheet("viewSiteSheet")) << wxJoin(wxArrayString(lines().size(), lines().data()), '\n')
                                               << " asked " << answers.questions.size();
    // Retry asks about the key again, so two questions have been recorded in all.
    EXPECT_EQ(answers.questions.size(), 2u);
    const std::vector<wxString> shown = lines();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Uploaded file: index.html"), shown.end());
    EXPECT_EQ(shown.back(), "Finished.");
    // No web address: the sheet says where the files went, no browser.
    EXPECT_EQ(child<wxStaticText>("siteAddress")->GetLabel(), wxString::FromUTF8(address));
    screenshot("publish-11-server-done-small");
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return frame->publishing().openSheet() == nullptr; }));

    const fs::path generated = TwStringToPath(site->settings().outputDir);
    for (const char* file : {"index.html", "stylesheets/default.css"})
        EXPECT_EQ(testing_support::readFile(sftp.root() / "site" / file), testing_support::readFile(generated / file))
            << file;

    // The settings sheet opens on the server again, small window too.
    frame->publishing().showHostingSettings(*site);
    ASSERT_TRUE(waitForSheet("hostingSettingsSheet"));
    EXPECT_EQ(child<wxTextCtrl>("serverAddress")->GetValue(), wxString::FromUTF8(address));
    screenshot("publish-12-server-small");
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return frame->publishing().openSheet() == nullptr; }));
}

TEST_F(PublishWindowTest, AFirstPublishOverFilesOfTheSameNamesAsksBeforeReplacingThem) {
    testing_support::SftpServer sftp;
    if (!sftp.Started()) GTEST_SKIP() << "no sshd";
    // Writing the server's known-hosts line beforehand means no key question is asked in this
    // test.
    testing_support::writeFile(TwStringToPath(TwSftpHostKeys::DefaultFile()), sftp.KnownHostsLine() + "\n");
    const std::string address = "sftp://" + sftp.user() + "@127.0.0.1:" + std::to_string(sftp.port()) +
                                sftp.root().string() + "/site/";
    TwServerLogin login;
    login.address = *TwServerAddress::parse(wxString::FromUTF8(address));
    login.password = wxString::FromUTF8(sftp.password());
    wxString error;
    // Stores the login so publishing can connect without the settings sheet; on failure the error
    // text is shown.
    ASSERT_TRUE(TwServerLogins::shared().remember(login, &error)) << error;
    const auto site = TwSiteCollection::sharedSingleton()->getSiteByName("Night Sky");
    // Binding is done by setting the site's server address directly, and the server already holds
    // an index.html of its own.
    site->setPublishTo(wxString::FromUTF8(address));
    sftp.Put("site/index.html", "their page");
    openFrame();
    // This hook answers only the question about files in the way.
    HostKeyAnswer answers(frame, FOLIOSET_SCREENSHOT_DIR, TwPublishController::kFilesInTheWayAction);

    // Cancel: nothing is sent, the reason and Retry stay.
    answers.answerNext(false, "publish-15-files-in-the-way");
    frame->controller().publishClick();
    ASSERT_TRUE(waitForSheet("uploadingSheet"));
    TwPublishController& flow = frame->publishing().controller();
    ASSERT_TRUE(pumpUntil([&] { return !answers.questions.empty() && flow.canRetryUpload(); }))
        << (lines().empty() ? "" : lines().back());
    EXPECT_EQ(answers.questions[0], TwPublishController::kFilesInTheWayQuestion);
    pump(200);
    // After Cancel the last status line gives the reason the files were kept, and the server's
    // file is unchanged.
    EXPECT_EQ(lines().back(), TwPublishController::kFilesInTheWayKept);
    EXPECT_EQ(testing_support::readFile(sftp.root() / "site" / "index.html"), "their page");
    screenshot("publish-16-files-kept");

    // Retry asks again; Replace Files publishes over them.
    answers.answerNext(true, "");
    press(child<wxWindow>("retryButton"));
    ASSERT_TRUE(waitForSheet("viewSiteSheet")) << (lines().empty() ? "" : lines().back());
    EXPECT_EQ(answers.questions.size(), 2u);
    const fs::path generated = TwStringToPath(site->settings().outputDir);
    EXPECT_EQ(testing_support::readFile(sftp.root() / "site" / "index.html"),
              testing_support::readFile(generated / "index.html"));
    screenshot("publish-17-files-replaced");
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return frame->publishing().openSheet() == nullptr; }));

    // Deleted by hand: Site > Check the published site, by keyboard, brings it back.
    fs::remove(sftp.root() / "site" / "index.html");
    frame->SetFocus();
    // Alt+S opens the Site menu, captured by saveScreenArea directly since no sheet is open, and
    // 'c' then picks the check item.
    sim.Char('s', wxMOD_ALT);
    pump(500);
    const fs::path shots = FOLIOSET_SCREENSHOT_DIR;
    EXPECT_TRUE(saveScreenArea(frame->GetScreenRect(), shots / "publish-18-site-menu.png"));
    sim.Char('c');
    ASSERT_TRUE(waitForSheet("viewSiteSheet")) << (lines().empty() ? "" : lines().back());
    const std::vector<wxString> shown = lines();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Uploaded file: index.html"), shown.end());
    EXPECT_EQ(testing_support::readFile(sftp.root() / "site" / "index.html"),
              testing_support::readFile(generated / "index.html"));
    screenshot("publish-19-checked");
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return frame->publishing().openSheet() == nullptr; }));
}
