// The publishing flow without a display: scripted sheets, binding,
// generator and uploads; the uploads report through the notification bus
// the way the upload window does.
#include "TestSupport.h"
#include "TwGallery.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwPublishController.h"
#include "TwSkybinUploadWindow.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using Sheet = TwPublishSheet;
using Stage = TwPublishController::Stage;

constexpr const char* kBegin = "Uploading to Skybin account for: ann@example.com";

struct Event {
    enum Kind { Show, Close, Alert, Open } kind;
    wxString what;
    bool operator==(const Event&) const = default;
};

class ScriptedView : public TwPublishView {
public:
    void alert(const wxString& title, const wxString& message) override { events.push_back({Event::Alert, title + ": " + message}); }
    bool confirm(const wxString&, const wxString&) override { return confirmAnswer; }
    void showSheet(Sheet sheet) override {
        events.push_back({Event::Show, name(sheet)});
        shown.push_back(sheet);
    }
    void closeSheet(Sheet sheet) override { events.push_back({Event::Close, name(sheet)}); }
    void publishChanged() override {}
    void openWebAddress(const wxString& address) override { events.push_back({Event::Open, address}); }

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
    bool wasShown(Sheet sheet) const { return std::find(shown.begin(), shown.end(), sheet) != shown.end(); }
    bool alerted() const {
        return std::any_of(events.begin(), events.end(), [](const Event& e) { return e.kind == Event::Alert; });
    }

    std::vector<Event> events;
    std::vector<Sheet> shown;
    bool confirmAnswer = true;
};

class ScriptedBinding : public TwPublishBinding {
public:
    std::optional<TwUploadTarget> target(const TwGallery& site) const override {
        if (!bound && site.skybinUserName().empty()) return std::nullopt;
        return TwUploadTarget{"ann@example.com", "pa55word", 7, active, true};
    }
    bool bound = true;
    bool active = true;
};

// Generation that can be held at its start until the test lets it go.
class ScriptedGeneration : public TwSiteGeneration {
public:
    void prepare(TwGallery&) override { ++prepared; }
    TwGenerationOutcome generate(TwGallery& snapshot, const std::atomic<bool>& cancel) override {
        std::unique_lock lock(m_lock);
        m_running = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !hold || cancelled; });
        snapshot.gallerySettings().saveInfo = TwPlistValue::dictionary();
        snapshot.gallerySettings().saveInfo.set("ran", TwPlistValue::string(std::string("yes")));
        if (cancel) return {TwGenerationOutcome::Status::Cancelled, {}};
        return outcome;
    }
    void cancel() override {
        const std::lock_guard lock(m_lock);
        cancelled = true;
        m_changed.notify_all();
    }
    void waitUntilRunning() {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] { return m_running; });
    }

    TwGenerationOutcome outcome;
    bool hold = false;
    bool cancelled = false;
    int prepared = 0;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_running = false;
};

struct UploadRecord {
    int retries = 0;
    int cancels = 0;
    bool destroyed = false;
    bool attemptOver = true;
    const void* identity = nullptr;
};

class ScriptedUpload : public TwPublishUpload {
public:
    explicit ScriptedUpload(std::shared_ptr<UploadRecord> record) : m_record(std::move(record)) {
        m_record->identity = this;
        post(TW_BEGIN_UPLOAD, kBegin);
    }
    ~ScriptedUpload() override { m_record->destroyed = true; }
    const void* identity() const override { return this; }
    bool isAttemptOver() const override { return m_record->attemptOver; }
    bool retry() override {
        ++m_record->retries;
        post(TW_BEGIN_UPLOAD, kBegin);
        return true;
    }
    void cancel() override { ++m_record->cancels; }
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
    std::unique_ptr<TwPublishUpload> start(const TwUploadTarget&, const wxString&) override {
        records.push_back(std::make_shared<UploadRecord>());
        auto upload = std::make_unique<ScriptedUpload>(records.back());
        live = upload.get();
        return upload;
    }
    std::vector<std::shared_ptr<UploadRecord>> records;
    ScriptedUpload* live = nullptr;
};

void settle() { testing_support::runUntil([] { return false; }, std::chrono::milliseconds(30)); }

class PublishControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        site.gallerySettings().outputDir = wxString::FromUTF8(folder.path().string());
        testing_support::writeFile(folder / "index.html", std::string(300, 'h'));
        testing_support::writeFile(folder / "images" / "a.jpg", std::string(700, 'j'));
        testing_support::writeFile(folder / ".hidden", "x");
    }
    void TearDown() override {
        controller.reset();
        settle();
    }

    TwPublishHost host() {
        return {[this] { return importing; }, [this] {
                    ++saves;
                    return true;
                }};
    }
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
    void post(const char* name, const wxString& text) { uploads.live->post(name, text); }

    testing_support::TempDir folder;
    TwGallery site{"Walks"};
    bool importing = false;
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
    ASSERT_EQ(controller->stage(), Stage::Binding);
    EXPECT_TRUE(view.wasShown(Sheet::HostingSettings));
    controller->hostingSettingsEnded(false);
    settle();
    EXPECT_EQ(controller->stage(), Stage::Idle);
    EXPECT_EQ(generation.prepared, 0);
    EXPECT_TRUE(uploads.records.empty());
    EXPECT_EQ(view.events.back(), (Event{Event::Close, "settings"}));

    // Generation fails: an error line with Retry, no upload, no view-site.
    binding.bound = true;
    generation.outcome = {TwGenerationOutcome::Status::Failed, "disk full"};
    controller->publish(site);
    ASSERT_TRUE(testing_support::runUntil([&] { return controller->canRetryUpload(); }));
    EXPECT_TRUE(uploads.records.empty());
    EXPECT_EQ(controller->statusLines(), std::vector<wxString>{"The site could not be saved: disk full"});
    EXPECT_FALSE(view.wasShown(Sheet::ViewSite));
    // Retry generates again; this time it works and the upload starts.
    generation.outcome = {};
    controller->retryUploadClick();
    ASSERT_TRUE(testing_support::runUntil([&] { return !uploads.records.empty(); }));
    controller->cancelUploadClick();

    // An inactive post location is an error too.
    binding.active = false;
    const std::size_t before = uploads.records.size();
    publishToUpload();
    EXPECT_EQ(controller->statusLines(), std::vector<wxString>{TwPublishController::kNotBound});
    EXPECT_TRUE(controller->canRetryUpload());
    EXPECT_EQ(uploads.records.size(), before);
}

TEST_F(PublishControllerTest, CancelDuringGenerationUploadsNothingAndKeepsTheRecord) {
    make();
    generation.hold = true;
    controller->publish(site);
    generation.waitUntilRunning();
    settle();
    EXPECT_EQ(controller->stage(), Stage::Saving);
    EXPECT_TRUE(view.wasShown(Sheet::Saving));
    // Progress comes from the generator's own texts.
    TwNotificationCenter::defaultCenter().post(TW_SAVED_FILE_NOTIFICATION, "Processing image 3 of 8", TwDelivery::Soon);
    settle();
    EXPECT_EQ(controller->savingDone(), 3u);
    EXPECT_EQ(controller->savingTotal(), 8u);
    controller->cancelSaveClick();
    ASSERT_TRUE(testing_support::runUntil([&] { return controller->stage() == Stage::Idle; }));
    EXPECT_TRUE(uploads.records.empty());
    EXPECT_EQ(view.events.back(), (Event{Event::Close, "saving"}));
    // The snapshot's record of saved files reaches the site.
    EXPECT_EQ(site.gallerySettings().saveInfo.get("ran").asString(), "yes");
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
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        view = ScriptedView();
        make();
        publishToUpload();
        ASSERT_EQ(controller->stage(), Stage::Uploading);
        EXPECT_EQ(controller->filesTotal(), 2u);  // hidden files are not uploaded
        EXPECT_EQ(controller->bytesTotal(), 1000u);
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
    EXPECT_FALSE(controller->applicationShouldTerminate());
    EXPECT_EQ(controller->stage(), Stage::Saving);
    view.confirmAnswer = true;
    EXPECT_TRUE(controller->applicationShouldTerminate());
    EXPECT_TRUE(generation.cancelled);
    EXPECT_EQ(controller->stage(), Stage::Idle);
    settle();
    EXPECT_TRUE(uploads.records.empty());
}
