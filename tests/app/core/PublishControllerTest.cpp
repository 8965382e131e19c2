// The publishing flow without a display: scripted sheets, binding,
// generator and uploads; the uploads report through the notification bus
// the way the upload window does.
#include "ScriptedServerLogins.h"
#include "TestSupport.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwPublishBackends.h"
#include "TwPublishController.h"
#include "TwSite.h"
#include "TwSkybinUploadWindow.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using Sheet = TwPublishSheet;
using Stage = TwPublishController::Stage;

// Every scripted upload posts this line when it is created and again on each retry. Most expected
// status lists therefore begin with it.
constexpr const char* kBegin = "Uploading to Skybin account for: ann@example.com";

// One recorded view call. The defaulted == lets tests compare the last event with an expected one.
struct Event {
    enum Kind { Show, Close, Alert, Open } kind;
    wxString what;
    bool operator==(const Event&) const = default;
};

// Records what the controller asks of the window instead of drawing it. Both kinds of question are
// logged in questions and answered with confirmAnswer, so a test can count the asks, read their
// text and steer the answer.
class ScriptedView : public TwPublishView {
public:
    void alert(const wxString& title, const wxString& message) override { events.push_back({Event::Alert, title + ": " + message}); }
    bool confirm(const wxString& title, const wxString& message, const wxString&) override {
        questions.push_back(title + ": " + message);
        return confirmAnswer;
    }
    // Logged as "action: message detail". The files-in-the-way test matches this layout when it
    // checks the question's prefix and file list.
    bool confirmAction(const wxString& message, const wxString& detail, const wxString& action) override {
        questions.push_back(action + ": " + message + " " + detail);
        return confirmAnswer;
    }
    void showSheet(Sheet sheet) override {
        events.push_back({Event::Show, name(sheet)});
        shown.push_back(sheet);
    }
    void closeSheet(Sheet sheet) override { events.push_back({Event::Close, name(sheet)}); }
    void publishChanged() override {}
    void openWebAddress(const wxString& address) override { events.push_back({Event::Open, address}); }

    // Short labels for events. A sheet not listed maps to an empty string.
    static wxString name(Sheet sheet) {
        switch (sheet) {
        case Sheet::HostingSettings: return "settings";
        case Sheet::Saving: return "saving";
        case Sheet::Uploading: return "uploading";
        case Sheet::ViewSite: return "view-site";
        case Sheet::Quota: return "quota";
        }
        return "";
    }
    // shown keeps every sheet ever shown and is not emptied by events.clear(). Only replacing the
    // whole view resets it.
    bool wasShown(Sheet sheet) const { return std::find(shown.begin(), shown.end(), sheet) != shown.end(); }
    bool alerted() const {
        return std::any_of(events.begin(), events.end(), [](const Event& e) { return e.kind == Event::Alert; });
    }

    std::vector<Event> events;
    std::vector<Sheet> shown;
    std::vector<wxString> questions;
    bool confirmAnswer = true;
};

// Returns no target only when bound is false and the site has no Skybin user name. Otherwise it
// returns a fixed Skybin account. When server is set, the target carries the parsed server and a
// login with password "pw" and no key file.
class ScriptedBinding : public TwPublishBinding {
public:
    std::optional<TwUploadTarget> target(const TwSite& site) const override {
        if (!bound && site.skybinUserName().empty()) return std::nullopt;
        TwUploadTarget target;
        target.user = "ann@example.com";
        target.password = "pa55word";
        target.postLocation = 7;
        target.active = active;
        target.hasPassword = true;
        if (server) {
            target.server = TwServerAddress::parse(server);
            target.login = {*target.server, {}, {}, "pw"};
        }
        return target;
    }
    bool bound = true;
    bool active = true;
    const char* server = nullptr;  // publishes to this server
};

// Generation that can be held at its start until the test lets it go.
class ScriptedGeneration : public TwSiteGeneration {
public:
    // Counts how often the controller prepares the site before generating.
    void prepare(TwSite&) override { ++prepared; }
    // Signals that it is running, then blocks while hold is set and cancel() has not been called.
    // The "ran" entry is written to the snapshot before the cancel flag is checked, so even a
    // cancelled run leaves a record. The cancel test expects that record to reach the site.
    TwGenerationOutcome generate(TwSite& snapshot, const std::atomic<bool>& cancel) override {
        std::unique_lock lock(m_lock);
        m_running = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !hold || cancelled; });
        snapshot.settings().saveInfo = TwPlistValue::dictionary();
        snapshot.settings().saveInfo.set("ran", TwPlistValue::string(std::string("yes")));
        if (cancel) return {TwGenerationOutcome::Status::Cancelled, {}, {}};
        return outcome;
    }
    // Sets cancelled under the same lock and wakes generate, which releases a held generation.
    void cancel() override {
        const std::lock_guard lock(m_lock);
        cancelled = true;
        m_changed.notify_all();
    }
    // Blocks the test until generate has been entered. The test can then act while generation is
    // certainly under way.
    void waitUntilRunning() {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] { return m_running; });
    }

    // A default outcome counts as success. Tests assign {} to make a retried generation work.
    TwGenerationOutcome outcome;
    bool hold = false;
    bool cancelled = false;
    int prepared = 0;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_running = false;
};

// State shared by an upload and the test through shared_ptr, so counts stay readable after the
// controller destroys the upload. A non-empty fingerprint means a server key is on offer until
// accepted. inTheWay lists clashing files until replaceFilesInTheWay clears it. attemptOver tells
// the controller whether the current attempt has ended.
struct UploadRecord {
    int retries = 0;
    int cancels = 0;
    bool destroyed = false;
    bool attemptOver = true;
    const void* identity = nullptr;
    TwUploadTarget target;
    wxString fingerprint;  // offered until accepted
    int accepted = 0;
    std::vector<wxString> inTheWay;  // until told to replace them
};

class ScriptedUpload : public TwPublishUpload {
public:
    // The record learns this object's address, which tests later use to post as this upload after
    // it is gone. The begin line is posted at once, so the controller's lines start with kBegin.
    explicit ScriptedUpload(std::shared_ptr<UploadRecord> record) : m_record(std::move(record)) {
        m_record->identity = this;
        post(TW_BEGIN_UPLOAD, kBegin);
    }
    ~ScriptedUpload() override { m_record->destroyed = true; }
    const void* identity() const override { return this; }
    bool isAttemptOver() const override { return m_record->attemptOver; }
    // Each retry is counted and posts the begin line again. The StatusLines table shows that line
    // replaces everything listed before it.
    bool retry() override {
        ++m_record->retries;
        post(TW_BEGIN_UPLOAD, kBegin);
        return true;
    }
    void cancel() override { ++m_record->cancels; }
    wxString offeredHostKeyFingerprint() const override { return m_record->fingerprint; }
    // Always succeeds. It counts the acceptance and clears the fingerprint, leaving the
    // out-parameter untouched.
    bool acceptOfferedHostKey(wxString*) override {
        ++m_record->accepted;
        m_record->fingerprint.clear();
        return true;
    }
    std::vector<wxString> filesInTheWay() const override { return m_record->inTheWay; }
    void replaceFilesInTheWay() override { m_record->inTheWay.clear(); }
    // Posts as this upload, so the controller can tell the live upload from older ones. Only
    // uploaded-file notices carry a TwUploadedFile payload, with size 100. SoonModal delivery is
    // queued, so tests must settle before checking the result.
    void post(const char* name, const wxString& text) const {
        std::shared_ptr<const void> payload;
        if (wxString(name) == TW_UPLOADED_FILE) payload = std::make_shared<TwUploadedFile>(TwUploadedFile{text, 100});
        TwNotificationCenter::defaultCenter().post(TwNotification{name, text, this, payload}, TwDelivery::SoonModal);
    }

private:
    std::shared_ptr<UploadRecord> m_record;
};

class ScriptedUploads : public TwUploadStarter {
public:
    // Makes a new record per start and keeps the target the controller chose. live always points
    // at the newest upload, which the fixture's post sends from.
    std::unique_ptr<TwPublishUpload> start(const TwUploadTarget& target, const wxString&) override {
        records.push_back(std::make_shared<UploadRecord>());
        records.back()->target = target;
        auto upload = std::make_unique<ScriptedUpload>(records.back());
        live = upload.get();
        return upload;
    }
    std::vector<std::shared_ptr<UploadRecord>> records;
    ScriptedUpload* live = nullptr;
};

// Runs the test event loop for 30 ms with a condition that is never met, so queued notifications
// are delivered before the test checks results.
void settle() { testing_support::runUntil([] { return false; }, std::chrono::milliseconds(30)); }

class PublishControllerTest : public ::testing::Test {
protected:
    // Two visible files of 300 and 700 bytes and one hidden file. The StatusLines test expects 2
    // files and 1000 bytes, so the hidden file must be skipped.
    void SetUp() override {
        site.settings().outputDir = wxString::FromUTF8(folder.path().string());
        testing_support::writeFile(folder / "index.html", std::string(300, 'h'));
        testing_support::writeFile(folder / "images" / "a.jpg", std::string(700, 'j'));
        testing_support::writeFile(folder / ".hidden", "x");
    }
    // The controller goes first. Settling afterwards lets queued deliveries run while the view,
    // binding and uploads they refer to still exist.
    void TearDown() override {
        controller.reset();
        settle();
    }

    // The first callback answers whether an import is running. The second counts save attempts and
    // returns saveWorks.
    TwPublishHost host() {
        return {[this] { return importing; }, [this] {
                    ++saves;
                    return saveWorks;
                }};
    }
    // The last argument is the address that quotaUpgradeClick opens, as the quota row of
    // StatusLines checks.
    void make() {
        controller = std::make_unique<TwPublishController>(view, host(), binding, generation, uploads,
                                                           "http://127.0.0.1:8787/skybin/plans");
    }
    // Publishes and runs until the upload started (or the flow stopped).
    void publishToUpload() {
        controller->publish(site);
        ASSERT_TRUE(testing_support::runUntil([&] {
            return (controller->stage() == Stage::Uploading && !controller->statusLines().empty()) ||
                   controller->stage() == Stage::Idle;
        }));
    }
    // Sends as the newest upload, the one the current publish started.
    void post(const char* name, const wxString& text) { uploads.live->post(name, text); }

    testing_support::TempDir folder;
    TwSite site{"Walks"};
    bool importing = false;
    bool saveWorks = true;
    int saves = 0;
    ScriptedView view;
    ScriptedBinding binding;
    ScriptedGeneration generation;
    ScriptedUploads uploads;
    std::unique_ptr<TwPublishController> controller;
};

}  // namespace

TEST_F(PublishControllerTest, StopsBeforeUploadingWhenItMust) {
    make();
    // An import is running: the wait alert, nothing saved or generated.
    importing = true;
    controller->publish(site);
    settle();
    EXPECT_TRUE(view.alerted());
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(controller->stage(), Stage::Idle);
    importing = false;

    // Not bound and the hosting settings sheet is cancelled: nothing more.
    view.events.clear();
    binding.bound = false;
    controller->publish(site);
    settle();
    // With no target, publishing waits in Binding while the hosting settings sheet is up.
    ASSERT_EQ(controller->stage(), Stage::Binding);
    EXPECT_TRUE(view.wasShown(Sheet::HostingSettings));
    // false is the cancelled sheet. The flow goes idle without preparing or generating, and the
    // settings sheet is the last thing closed.
    controller->hostingSettingsEnded(false);
    settle();
    EXPECT_EQ(controller->stage(), Stage::Idle);
    EXPECT_EQ(generation.prepared, 0);
    EXPECT_TRUE(uploads.records.empty());
    EXPECT_EQ(view.events.back(), (Event{Event::Close, "settings"}));

    // Generation fails: an error line with Retry, no upload, no view-site.
    binding.bound = true;
    generation.outcome = {TwGenerationOutcome::Status::Failed, "disk full", {}};
    controller->publish(site);
    // A failed generation ends in a retryable state with the failure reason as the only line.
    ASSERT_TRUE(testing_support::runUntil([&] { return controller->canRetryUpload(); }));
    EXPECT_TRUE(uploads.records.empty());
    EXPECT_EQ(controller->statusLines(), std::vector<wxString>{"The site could not be saved: disk full"});
    EXPECT_FALSE(view.wasShown(Sheet::ViewSite));
    // Retry generates again; this time it works and the upload starts.
    generation.outcome = {};
    controller->retryUploadClick();
    ASSERT_TRUE(testing_support::runUntil([&] { return !uploads.records.empty(); }));
    // The upload is cancelled so the next publish starts from a clean state.
    controller->cancelUploadClick();

    // An inactive post location is an error too.
    binding.active = false;
    // An inactive target stops the flow before any upload is started. The kNotBound line is shown
    // and Retry stays available.
    const std::size_t before = uploads.records.size();
    publishToUpload();
    EXPECT_EQ(controller->statusLines(), std::vector<wxString>{TwPublishController::kNotBound});
    EXPECT_TRUE(controller->canRetryUpload());
    EXPECT_EQ(uploads.records.size(), before);
}

TEST_F(PublishControllerTest, APublishThatCannotGoOnOrLacksPartsEndsOnAMessage) {
    make();
    // sites.xml cannot be saved (the main window says so): the site is
    // published from memory all the same.
    saveWorks = false;
    generation.outcome.warnings = {"The photo \"b.jpg\" could not be rendered; it was left out"};
    publishToUpload();
    ASSERT_EQ(controller->stage(), Stage::Uploading);
    EXPECT_EQ(generation.prepared, 1);
    // What the site was made without is listed once it is published.
    post(TW_FINSHED_UPLOAD, "http://127.0.0.1:8787/sites/ann/");
    ASSERT_TRUE(testing_support::runUntil([&] { return view.wasShown(Sheet::ViewSite); }));
    EXPECT_EQ(controller->generationWarnings(), generation.outcome.warnings);
    controller->viewSiteNoClick();

    // Without an address to show, an alert tells it.
    view.events.clear();
    publishToUpload();
    // No address to offer, so there is no view-site sheet. The first warning is shown in an alert
    // headed kWarningsTitle, and the flow goes idle.
    post(TW_FINSHED_UPLOAD, "");
    ASSERT_TRUE(testing_support::runUntil([&] { return view.alerted(); }));
    EXPECT_EQ(view.events.back(), (Event{Event::Alert, wxString(TwPublishController::kWarningsTitle) + ": " +
                                                          generation.outcome.warnings.front()}));
    EXPECT_EQ(controller->stage(), Stage::Idle);

    // The sheet bound the site, but no password is known for it.
    view.events.clear();
    binding.bound = false;
    controller->publish(site);
    settle();
    ASSERT_EQ(controller->stage(), Stage::Binding);
    // The sheet ended as accepted, but the binding still gives no target (bound is false and the
    // site has no Skybin user name). The controller gives up with the kNeedsPassword alert under
    // kWaitTitle.
    controller->hostingSettingsEnded(true);
    EXPECT_EQ(controller->stage(), Stage::Idle);
    EXPECT_EQ(view.events.back(), (Event{Event::Alert, wxString(TwPublishController::kWaitTitle) + ": " +
                                                          TwPublishController::kNeedsPassword}));
}

TEST_F(PublishControllerTest, CancelDuringGenerationUploadsNothingAndKeepsTheRecord) {
    make();
    generation.hold = true;
    controller->publish(site);
    // Waiting for generate and then settling makes sure the Saving stage and its sheet are up
    // before the progress notice is posted.
    generation.waitUntilRunning();
    settle();
    EXPECT_EQ(controller->stage(), Stage::Saving);
    EXPECT_TRUE(view.wasShown(Sheet::Saving));
    // Progress comes from the generator's own texts.
    TwNotificationCenter::defaultCenter().post(TW_SAVED_FILE_NOTIFICATION, "Processing image 3 of 8", TwDelivery::Soon);
    settle();
    EXPECT_EQ(controller->savingDone(), 3u);
    EXPECT_EQ(controller->savingTotal(), 8u);
    // Cancelling releases the held generate through cancel(), which then returns Cancelled. No
    // upload starts, and closing the saving sheet is the last event.
    controller->cancelSaveClick();
    ASSERT_TRUE(testing_support::runUntil([&] { return controller->stage() == Stage::Idle; }));
    EXPECT_TRUE(uploads.records.empty());
    EXPECT_EQ(view.events.back(), (Event{Event::Close, "saving"}));
    // The snapshot's record of saved files reaches the site.
    EXPECT_EQ(site.settings().saveInfo.get("ran").asString(), "yes");
}

TEST_F(PublishControllerTest, StatusLines) {
    struct Step {
        const char* name;
        const char* text;
    };
    struct Row {
        const char* why;
        std::vector<Step> steps;
        std::vector<wxString> lines;
        bool viewSite;
        bool quota;
    };
    // Each row posts its notices in one turn after the begin line. The error row shows that
    // identical consecutive errors are listed once and multi-line errors are split. The quota row
    // shows that the quota text as finish shows only the quota sheet, with no "Finished." line. A
    // finish after an error neither adds "Finished." nor offers the site.
    const std::vector<Row> rows = {
        {"uploaded appends; finished with an address offers it",
         {{TW_UPLOADED_FILE, "Uploaded file: index.html"}, {TW_FINSHED_UPLOAD, "http://127.0.0.1:8787/sites/walks/"}},
         {kBegin, "Uploaded file: index.html", "Finished."},
         true,
         false},
        {"two uploads of one name in one turn are both kept",
         {{TW_UPLOADED_FILE, "Uploaded file: a.jpg"}, {TW_UPLOADED_FILE, "Uploaded file: a.jpg"}},
         {kBegin, "Uploaded file: a.jpg", "Uploaded file: a.jpg"},
         false,
         false},
        {"begin replaces the lines",
         {{TW_UPLOADED_FILE, "Uploaded file: a.jpg"}, {TW_BEGIN_UPLOAD, "Uploading again"}},
         {"Uploading again"},
         false,
         false},
        {"an error is not repeated, a different one is listed, line by line",
         {{TW_ERROR_UPLOAD, "Upload failed."},
          {TW_ERROR_UPLOAD, "Upload failed."},
          {TW_ERROR_UPLOAD, "Other.\nWhy"},
          {TW_ERROR_UPLOAD, "Other.\nWhy"}},
         {kBegin, "Upload failed.", "Other.", "Why"},
         false,
         false},
        {"a full account: the quota sheet only",
         {{TW_FINSHED_UPLOAD, TwSkybinUploadWindow::kQuotaError}},
         {kBegin},
         false,
         true},
        {"finished after an error is no success",
         {{TW_ERROR_UPLOAD, "Upload failed."}, {TW_FINSHED_UPLOAD, "http://127.0.0.1:8787/sites/walks/"}},
         {kBegin, "Upload failed."},
         false,
         false},
        {"an empty address offers nothing", {{TW_FINSHED_UPLOAD, ""}}, {kBegin, "Finished."}, false, false},
        {"a non-web address offers nothing",
         {{TW_FINSHED_UPLOAD, "file:///etc/passwd"}},
         {kBegin, "Finished."},
         false,
         false},
    };
    // Every row gets a new view and controller. The previous controller is destroyed and settled
    // at the end of the row, so its upload's notices cannot leak into the next row.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        view = ScriptedView();
        make();
        publishToUpload();
        ASSERT_EQ(controller->stage(), Stage::Uploading);
        EXPECT_EQ(controller->filesTotal(), 2u);  // hidden files are not uploaded
        EXPECT_EQ(controller->bytesTotal(), 1000u);
        // All steps are posted before any delivery runs, so they reach the controller in a single
        // turn.
        for (const Step& step : row.steps) post(step.name, step.text);  // all in one turn
        settle();
        EXPECT_EQ(controller->statusLines(), row.lines);
        EXPECT_EQ(view.wasShown(Sheet::ViewSite), row.viewSite);
        EXPECT_EQ(view.wasShown(Sheet::Quota), row.quota);
        if (row.viewSite) {
            controller->viewSiteYesClick();
            EXPECT_EQ(view.events.back(), (Event{Event::Open, "http://127.0.0.1:8787/sites/walks/"}));
        }
        if (row.quota) {
            controller->quotaUpgradeClick();
            EXPECT_EQ(view.events.back(), (Event{Event::Open, "http://127.0.0.1:8787/skybin/plans"}));
        }
        controller.reset();
        settle();
    }
}

TEST_F(PublishControllerTest, RetryAndCancelReachOnlyTheLiveUpload) {
    make();
    publishToUpload();
    const std::shared_ptr<UploadRecord> first = uploads.records.at(0);
    // A file failed while the others still go up: Retry waits for the end.
    first->attemptOver = false;
    post(TW_ERROR_UPLOAD, "Upload failed.");
    settle();
    EXPECT_FALSE(controller->canRetryUpload());
    EXPECT_TRUE(controller->isCommunicating());
    // Once the attempt is over, the next error makes Retry available and communication stops.
    first->attemptOver = true;
    post(TW_ERROR_UPLOAD, "There has been an error while connecting to Skybin.");
    settle();
    ASSERT_TRUE(controller->canRetryUpload());
    EXPECT_FALSE(controller->isCommunicating());
    // Retry starts over with the begin line.
    controller->retryUploadClick();
    settle();
    EXPECT_EQ(first->retries, 1);
    EXPECT_EQ(controller->statusLines(), std::vector<wxString>{kBegin});
    EXPECT_FALSE(controller->canRetryUpload());
    controller->retryUploadClick();  // not now: nothing failed
    EXPECT_EQ(first->retries, 1);
    // Cancel reaches the upload once and appends kCancelled. After settling, the upload object has
    // been destroyed.
    controller->cancelUploadClick();
    EXPECT_EQ(controller->statusLines().back(), TwPublishController::kCancelled);
    EXPECT_EQ(first->cancels, 1);
    settle();
    EXPECT_TRUE(first->destroyed);  // one upload object per publish

    // A second publish: its Retry and Cancel never touch the first upload,
    // and what the first one still says is not listed.
    publishToUpload();
    const std::shared_ptr<UploadRecord> second = uploads.records.at(1);
    TwNotificationCenter::defaultCenter().post(TwNotification{TW_ERROR_UPLOAD, "stale", first->identity, nullptr},
                                               TwDelivery::SoonModal);
    post(TW_ERROR_UPLOAD, "Upload failed.");
    settle();
    EXPECT_EQ(controller->statusLines(), (std::vector<wxString>{kBegin, "Upload failed."}));
    controller->retryUploadClick();
    controller->cancelUploadClick();
    EXPECT_EQ(first->retries, 1);
    EXPECT_EQ(first->cancels, 1);
    EXPECT_EQ(second->retries, 1);
    EXPECT_EQ(second->cancels, 1);
}

TEST_F(PublishControllerTest, QuittingWhileSavingAsksThenWaitsForTheWorker) {
    make();
    generation.hold = true;
    controller->publish(site);
    generation.waitUntilRunning();
    view.confirmAnswer = false;
    // A declined question keeps the flow saving and refuses to quit.
    EXPECT_FALSE(controller->applicationShouldTerminate());
    EXPECT_EQ(controller->stage(), Stage::Saving);
    view.confirmAnswer = true;
    // Once confirmed, generation is cancelled and the controller is idle before returning, so no
    // upload starts afterwards.
    EXPECT_TRUE(controller->applicationShouldTerminate());
    EXPECT_TRUE(generation.cancelled);
    EXPECT_EQ(controller->stage(), Stage::Idle);
    settle();
    EXPECT_TRUE(uploads.records.empty());
}

TEST_F(PublishControllerTest, PublishesToTheUsersOwnServer) {
    binding.server = "sftp://ann@127.0.0.1:2222/www/";
    make();
    publishToUpload();
    ASSERT_EQ(uploads.records.size(), 1u);
    const TwUploadTarget& target = uploads.records[0]->target;
    ASSERT_TRUE(target.server);
    EXPECT_EQ(target.server->url(), "sftp://ann@127.0.0.1:2222/www/");
    EXPECT_EQ(target.login.password, "pw");
    // The communicating text names the server's host and port.
    EXPECT_EQ(controller->communicatingText(), "Communicating with 127.0.0.1:2222...");
    // Without a web address the end sheet says where the files went and
    // offers no browser.
    post(TW_UPLOADED_FILE, "Uploaded file: index.html");
    // A finish with the server's own address still shows the view-site sheet. canViewSite is
    // false, so Yes only closes the sheet and the flow goes idle.
    post(TW_FINSHED_UPLOAD, "sftp://ann@127.0.0.1:2222/www/");
    settle();
    ASSERT_TRUE(view.wasShown(Sheet::ViewSite));
    EXPECT_EQ(controller->siteAddress(), "sftp://ann@127.0.0.1:2222/www/");
    EXPECT_FALSE(controller->canViewSite());
    controller->viewSiteYesClick();
    EXPECT_EQ(view.events.back(), (Event{Event::Close, "view-site"}));
    EXPECT_EQ(controller->stage(), Stage::Idle);

    // Only a web address is offered to the browser.
    for (const char* address : {"file:///etc/passwd", "https://example.com/walks/"}) {
        SCOPED_TRACE(address);
        view = ScriptedView();
        publishToUpload();
        post(TW_FINSHED_UPLOAD, address);
        settle();
        const bool web = address[0] == 'h';
        EXPECT_EQ(controller->canViewSite(), web);
        EXPECT_EQ(controller->siteAddress(), web ? address : "sftp://ann@127.0.0.1:2222/www/");
        controller->viewSiteYesClick();
        if (web) EXPECT_EQ(view.events.back(), (Event{Event::Open, address}));
        else EXPECT_EQ(view.events.back(), (Event{Event::Close, "view-site"}));
    }
}

TEST_F(PublishControllerTest, AnUnknownServerKeyIsAskedAboutOncePerAttempt) {
    binding.server = "sftp://ann@[::1]:2222/www/";
    make();
    publishToUpload();
    const std::shared_ptr<UploadRecord> upload = uploads.records.at(0);
    // Offers a key, then reports an error and the end of the attempt, which is when the controller
    // asks about the key.
    const auto refusedByTheKey = [&] {
        upload->fingerprint = "SHA256:q8Xo3mS0bF1u5dJ2kV8w3yQ6TzP9rL4nC7eA1hG0iMk";
        post(TW_ERROR_UPLOAD, "The server's key is not known.");
        post(TW_FINSHED_UPLOAD, "");
        settle();
    };

    // Refused: nothing trusted, the error line and Retry stay, no second ask.
    view.confirmAnswer = false;
    refusedByTheKey();
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_TRUE(view.questions[0].StartsWith(wxString(TwPublishController::kHostKeyTitle) + ": ")) << view.questions[0];
    for (const char* part : {"[::1]:2222", "SHA256:q8Xo3mS0bF1u5dJ2kV8w3yQ6TzP9rL4nC7eA1hG0iMk",
                             TwPublishController::kHostKeyAdvice})
        EXPECT_NE(view.questions[0].Find(part), wxNOT_FOUND) << part;
    EXPECT_EQ(upload->accepted, 0);
    EXPECT_EQ(upload->retries, 0);
    EXPECT_EQ(controller->statusLines(), (std::vector<wxString>{kBegin, "The server's key is not known.",
                                                                TwPublishController::kHostKeyRefused}));
    EXPECT_TRUE(controller->canRetryUpload());
    EXPECT_FALSE(view.wasShown(Sheet::ViewSite));

    // Retry meets the key again and asks again; accepted, it retries at once.
    controller->retryUploadClick();
    settle();
    EXPECT_EQ(upload->retries, 1);
    view.confirmAnswer = true;
    refusedByTheKey();
    EXPECT_EQ(view.questions.size(), 2u);
    EXPECT_EQ(upload->accepted, 1);
    EXPECT_EQ(upload->retries, 2);
    EXPECT_EQ(controller->statusLines(), std::vector<wxString>{kBegin});

    // A hosting-service upload never asks, whatever it says.
    binding.server = nullptr;
    controller->cancelUploadClick();
    publishToUpload();
    uploads.records.back()->fingerprint = "SHA256:x";
    post(TW_ERROR_UPLOAD, "Upload failed.");
    settle();
    EXPECT_EQ(view.questions.size(), 2u);
}

// A site bound to a server publishes there only with a login that can log
// in; otherwise the flow opens the hosting settings sheet first.
TEST(PublishBindingTest, AServerBindingNeedsAKnownLoginThatCanLogIn) {
    testing_support::ScopedDataFolder data;
    ScriptedLogins logins;
    // Builds targets from the logins kept in ScriptedLogins. The rows show the rules. The login
    // must match the site's user and host. An FTP or FTPS login needs a password, while a key file
    // alone works only for SFTP. The site's address must be a server address.
    const TwAccountBinding binding(logins);
    TwSite site("Walks");
    // Arguments are address, key file and password. The parsed address is dereferenced, so each
    // address here must parse.
    const auto login = [](const char* address, const char* key, const char* password) {
        return TwServerLogin{*TwServerAddress::parse(address), key, {}, password};
    };
    struct Row {
        const char* why;
        const char* publishTo;
        std::vector<TwServerLogin> known;
        bool bound;
    };
    const std::vector<Row> rows = {
        {"no login", "sftp://ann@127.0.0.1:2222/www/", {}, false},
        {"another user's login", "sftp://ann@127.0.0.1:2222/www/", {login("sftp://bob@127.0.0.1:2222/", "", "pw")}, false},
        {"no password", "ftps://ann@127.0.0.1/www/", {login("ftps://ann@127.0.0.1/", "", "")}, false},
        {"a key file is for SFTP only", "ftp://ann@127.0.0.1/www/", {login("ftp://ann@127.0.0.1/", "/k", "")}, false},
        {"not an address", "http://example.com/", {login("sftp://ann@127.0.0.1/", "", "pw")}, false},
        {"a password", "ftps://ann@127.0.0.1/www/", {login("ftps://ann@127.0.0.1/", "", "pw")}, true},
        {"an SFTP key file", "sftp://ann@127.0.0.1:2222/www/", {login("sftp://ann@127.0.0.1:2222/", "/k", "")}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        logins.kept = row.known;
        site.setPublishTo(row.publishTo);
        const std::optional<TwUploadTarget> target = binding.target(site);
        ASSERT_EQ(target.has_value(), row.bound);
        if (!target) continue;
        ASSERT_TRUE(target->server);
        // The target points at the site's own folder, not the login's root, but keeps the login's
        // password and key file.
        EXPECT_EQ(target->server->url(), row.publishTo);  // the site's folder, not the login's
        EXPECT_EQ(target->login.password, row.known[0].password);
        EXPECT_EQ(target->login.keyFile, row.known[0].keyFile);
        EXPECT_TRUE(target->active && target->hasPassword);
    }
}

TEST_F(PublishControllerTest, FilesInTheWayOnTheServerAreReplacedOnlyWhenTheUserSaysSo) {
    binding.server = "sftp://ann@127.0.0.1:2222/www/";
    make();
    publishToUpload();
    const std::shared_ptr<UploadRecord> upload = uploads.records.at(0);
    // A normal publish does not ask the upload to check the published site.
    EXPECT_FALSE(upload->target.verify);
    // Reports files in the way, then ends the attempt, which is when the controller asks whether
    // to replace them.
    const auto stopped = [&] {
        upload->inTheWay = {"index.html", "stylesheets/site.css"};
        post(TW_ERROR_UPLOAD, "Files of the same names are on the server.");
        post(TW_FINSHED_UPLOAD, "");
        settle();
    };

    view.confirmAnswer = false;
    stopped();
    ASSERT_EQ(view.questions.size(), 1u);
    const wxString question = view.questions[0];
    // The question starts with kFilesInTheWayAction and kFilesInTheWayQuestion. The detail lists
    // each file followed by a newline.
    EXPECT_TRUE(question.StartsWith(wxString(TwPublishController::kFilesInTheWayAction) + ": " +
                                    TwPublishController::kFilesInTheWayQuestion))
        << question;
    EXPECT_NE(question.Find("index.html\nstylesheets/site.css\n"), wxNOT_FOUND) << question;
    EXPECT_EQ(upload->retries, 0);
    // Declining keeps the server's files, adds kFilesInTheWayKept and leaves Retry available
    // without retrying.
    EXPECT_EQ(controller->statusLines().back(), TwPublishController::kFilesInTheWayKept);
    EXPECT_TRUE(controller->canRetryUpload());

    controller->retryUploadClick();
    settle();
    // After one retry, agreeing replaces the files through the upload and retries again, for 2
    // retries in all.
    view.confirmAnswer = true;
    stopped();
    EXPECT_EQ(view.questions.size(), 2u);
    EXPECT_TRUE(upload->inTheWay.empty());
    EXPECT_EQ(upload->retries, 2);

    // Checking the published site sends the same upload with the check.
    controller->cancelUploadClick();
    // Checking the published site starts a new upload to the same target with verify set.
    controller->checkPublishedSite(site);
    ASSERT_TRUE(testing_support::runUntil([&] { return uploads.records.size() == 2; }));
    EXPECT_TRUE(uploads.records[1]->target.verify);
}
