/*
 * Runs the upload window end to end against a local service harness, started per test with a
 * temporary root and one user. The fixture writes a small site and records every begin,
 * uploaded-file, error and finished notification, as name and text, in `seen` in arrival order.
 * Tests start an upload through TwUploadLauncher, spin the main loop with runUntil until an
 * expected notification arrives, then check the sequence and fetch published files over HTTP.
 * TearDown releases the window and unsubscribes, pumps the loop briefly, then stops the server and
 * resets the account and settings singletons.
 */
#include "SkybinLocalHarness.h"
#include "TestSupport.h"
#include "TwAppSettings.h"
#include "TwHostingAccountCollection.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwSkybinUploadWindow.h"

#include <gtest/gtest.h>

#include <set>

namespace fs = std::filesystem;
using testing_support::ScopedDataFolder;
using testing_support::TempDir;

namespace {

// These are the credentials the harness is started with in startServer and that bind logs in with.
constexpr const char* kUser = "ann@example.com";
constexpr const char* kPassword = "pa55word";

// One recorded notification, with its text converted to UTF-8 so it compares with plain strings.
struct Seen {
    std::string name;
    std::string text;
};

class UploadWindowTest : public ::testing::Test {
protected:
    // The member `data` is built before SetUp runs, so this reload reads the fixture's own data
    // folder.
    void SetUp() override {
        TwAppSettings::reloadSharedInstance();
        testing_support::writeFile(site / "index.html", "<html>home</html>");
        testing_support::writeFile(site / "gallery.html", "<html>gallery</html>");
        // The site has two pages and a 3000-byte image in a subfolder; later tests add more files.
        testing_support::writeFile(site / "images" / "logo.png", std::string(3000, 'p'));
        auto& center = TwNotificationCenter::defaultCenter();
        // Each observer is registered under `this`, so TearDown removes all four with one call.
        for (const char* name : {TW_BEGIN_UPLOAD, TW_UPLOADED_FILE, TW_ERROR_UPLOAD, TW_FINSHED_UPLOAD}) {
            center.addObserver(this, name, [this](const TwNotification& n) {
                seen.push_back({n.name, std::string(n.text.utf8_str())});
            });
        }
    }
    void TearDown() override {
        TwUploadLauncher::releaseCurrent();
        TwNotificationCenter::defaultCenter().removeObserver(this);
        // A predicate that is never true just runs the main loop for 50 ms, so deliveries still
        // queued are handled while the server and singletons still exist.
        testing_support::runUntil([] { return false; }, std::chrono::milliseconds(50));
        server.reset();
        TwHostingAccountCollection::releaseSingleton();
        TwAppSettings::reloadSharedInstance();
    }

    // Extra arguments go after root and user. A failed ASSERT here returns only from this helper,
    // not from the test.
    void startServer(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--root", root.path().string(), "--user", std::string(kUser) + ":" + kPassword};
        args.insert(args.end(), extra.begin(), extra.end());
        server = std::make_unique<skybin_test::SkybinLocal>(args);
        ASSERT_TRUE(server->Started());
        TwAppSettings* settings = TwAppSettings::sharedInstance();
        // Both the account host and the API base point at the harness, so every request of the
        // upload reaches it.
        settings->set(TwAppSettings::kServiceAccountHostURL, server->BaseUrl());
        settings->set(TwAppSettings::kServiceAPIBaseURL, server->BaseUrl() + "/api/skybin/");
    }

    // Logs in through the account module and returns the first active post location.
    long bind() {
        // Gives -1 when no account came back, which later uploads treat as a location like any
        // other.
        TwHostingAccountCollection::initializeSingletonInstance();
        wxString error;
        EXPECT_EQ(TwHostingAccountCollection::sharedInstance()->refreshAccountData(kUser, kPassword, &error), "success") << error;
        auto account = TwHostingAccountCollection::sharedInstance()->getAccountByEmail(kUser);
        return account ? account->getActivePostLocationUIDByIndex(0) : -1;
    }

    // Earlier records count too, which is why tests clear `seen` before waiting on a second
    // attempt.
    bool waitFor(const char* name, std::chrono::seconds limit = std::chrono::seconds(20)) {
        return testing_support::runUntil(
            [&] {
                for (const Seen& s : seen)
                    if (s.name == name) return true;
                return false;
            },
            limit);
    }
    std::vector<std::string> texts(const char* name) const {
        std::vector<std::string> out;
        for (const Seen& s : seen)
            if (s.name == name) out.push_back(s.text);
        return out;
    }

    ScopedDataFolder data;
    TempDir root;
    TempDir siteDir;
    // This relies on siteDir being declared before site, so it is already built when site is
    // initialised. The folder name contains a space.
    fs::path site = siteDir / "My Site";
    std::unique_ptr<skybin_test::SkybinLocal> server;
    std::vector<Seen> seen;
};

}  // namespace

TEST_F(UploadWindowTest, PublishesAndEndsWithTheSiteAddress) {
    startServer();
    const long location = bind();
    TwUploadLauncher::uploadToSkybin(kUser, kPassword, location, wxString::FromUTF8(site.string()));
    ASSERT_TRUE(waitFor(TW_FINSHED_UPLOAD));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().name, TW_BEGIN_UPLOAD);
    // The first notification is the begin, and its text names the user.
    EXPECT_EQ(seen.front().text, std::string("Uploading to Skybin account for: ") + kUser);
    EXPECT_EQ(seen.back().name, TW_FINSHED_UPLOAD);
    const std::string address = seen.back().text;
    // The finished text is the site's address and starts with the server's base URL.
    EXPECT_EQ(address.rfind(server->BaseUrl(), 0), 0u) << address;
    EXPECT_TRUE(texts(TW_ERROR_UPLOAD).empty());
    const auto uploaded = texts(TW_UPLOADED_FILE);
    const std::set<std::string> files(uploaded.begin(), uploaded.end());
    // Uploaded-file texts carry only the file name, not its folder: logo.png, not images/logo.png.
    EXPECT_TRUE(files.count("Uploaded file: index.html"));
    EXPECT_TRUE(files.count("Uploaded file: logo.png"));
    // The window lets go once its upload is over.
    EXPECT_TRUE(testing_support::runUntil([] { return TwUploadLauncher::current() == nullptr; }));
    // Adds a slash only when the address lacks one, then fetches a page that was never checked by
    // name above.
    const auto page = skybin_test::Get(address + (address.back() == '/' ? "" : "/") + "gallery.html");
    EXPECT_EQ(page.body, "<html>gallery</html>");
}

TEST_F(UploadWindowTest, PublishingAgainTakesWhatLeftTheSiteOffTheServiceAndNothingElse) {
    // The user has a second site on the service; its folder must stay as it is.
    testing_support::writeFile(root / "accounts.json", std::string(R"({"next_account_id": 1003, "users": [{"email": ")") +
                                                           kUser + R"(", "accounts": [{"id": 1001, "slug": "ann"},
                                                           {"id": 1002, "slug": "ann-two"}]}]})");
    // The second account's site holds a file with the same relative path as one in the user's
    // site, and it must survive the clean-up.
    testing_support::writeFile(root / "sites" / "ann-two" / "thumbnails" / "a.jpg", "other site");
    testing_support::writeFile(site / "thumbnails" / "a.jpg", std::string(700, 't'));
    testing_support::writeFile(site / "fullsize" / "a.jpg", std::string(900, 'f'));
    testing_support::writeFile(site / "about.html", "<html>about</html>");
    startServer();
    const long location = bind();
    // The first active location is account 1001, slug "ann", not the second site.
    ASSERT_EQ(location, 1001);
    TwUploadLauncher::uploadToSkybin(kUser, kPassword, location, wxString::FromUTF8(site.string()));
    ASSERT_TRUE(waitFor(TW_FINSHED_UPLOAD));
    std::string address = texts(TW_FINSHED_UPLOAD).back();
    if (address.back() != '/') address += '/';
    ASSERT_EQ(skybin_test::Get(address + "fullsize/a.jpg").status, 200);

    // The photo left the site (its thumbnail and its whole folder), and so did a page.
    fs::remove(site / "thumbnails" / "a.jpg");
    fs::remove_all(site / "fullsize");
    fs::remove(site / "about.html");
    testing_support::writeFile(site / "index.html", "<html>home again</html>");
    // The first window must be gone before the second upload starts, and `seen` is cleared so
    // waitFor only sees the new attempt.
    testing_support::runUntil([] { return TwUploadLauncher::current() == nullptr; });
    seen.clear();
    TwUploadLauncher::uploadToSkybin(kUser, kPassword, location, wxString::FromUTF8(site.string()));
    ASSERT_TRUE(waitFor(TW_FINSHED_UPLOAD));
    EXPECT_TRUE(texts(TW_ERROR_UPLOAD).empty()) << texts(TW_ERROR_UPLOAD).front();
    // The deleted thumbnail, the whole fullsize folder and the removed page are all 404 after the
    // second publish.
    for (const char* gone : {"thumbnails/a.jpg", "fullsize/a.jpg", "fullsize/", "about.html"})
        EXPECT_EQ(skybin_test::Get(address + gone).status, 404) << gone;
    EXPECT_EQ(skybin_test::Get(address + "index.html").body, "<html>home again</html>");
    EXPECT_EQ(skybin_test::Get(address + "images/logo.png").status, 200);
    // The thumbnails folder stays because the local site still has it, though it is now empty.
    EXPECT_TRUE(fs::is_directory(root / "sites" / "ann" / "thumbnails"));
    EXPECT_EQ(skybin_test::Get(server->BaseUrl() + "/sites/ann-two/thumbnails/a.jpg").body, "other site");
}

// Runs each failing case through a fresh attempt on the same fixture.
TEST_F(UploadWindowTest, FailuresAreErrorsNeverFinishedWithAnAddress) {
    startServer();
    const long location = bind();
    struct Row {
        const char* password;
        long location;
        const char* expected;
    } rows[] = {
        {"wrong", location, TwUploadAdapter::kCheckCredentials},
        {kPassword, location + 999, TwUploadAdapter::kAccountNotValid},
    };
    for (const Row& row : rows) {
        seen.clear();
        TwUploadLauncher::uploadToSkybin(kUser, row.password, row.location, wxString::FromUTF8(site.string()));
        ASSERT_TRUE(waitFor(TW_ERROR_UPLOAD)) << row.expected;
        // Runs the loop 200 ms after the error, so a finished notification sent late would already
        // be recorded.
        testing_support::runUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(texts(TW_ERROR_UPLOAD).front(), row.expected);
        EXPECT_TRUE(texts(TW_FINSHED_UPLOAD).empty());
        // After a failed attempt the window stays current and marks its attempt as over.
        ASSERT_NE(TwUploadLauncher::current(), nullptr);
        EXPECT_TRUE(TwUploadLauncher::current()->isAttemptOver());
    }
    // An empty output folder is no success either.
    seen.clear();
    fs::create_directories(siteDir / "Empty");
    TwUploadLauncher::uploadToSkybin(kUser, kPassword, location, wxString::FromUTF8((siteDir / "Empty").string()));
    ASSERT_TRUE(waitFor(TW_ERROR_UPLOAD));
    // A folder with no files ends in an error, not in an address.
    EXPECT_EQ(texts(TW_ERROR_UPLOAD).front(), "There are no files to upload.");
    EXPECT_TRUE(texts(TW_FINSHED_UPLOAD).empty());
}

TEST_F(UploadWindowTest, FullAccountEndsWithTheQuotaError) {
    // The 100-byte quota is far below the 3000-byte image, so the account fills during the upload.
    startServer({"--quota-bytes", "100"});
    const long location = bind();
    TwUploadLauncher::uploadToSkybin(kUser, kPassword, location, wxString::FromUTF8(site.string()));
    ASSERT_TRUE(waitFor(TW_FINSHED_UPLOAD));
    // The upload still ends with finished, but its text is the quota error instead of an address.
    EXPECT_EQ(texts(TW_FINSHED_UPLOAD).back(), TwSkybinUploadWindow::kQuotaError);
}

TEST_F(UploadWindowTest, RetryAfterAnOutageThenCancelReachesOnlyTheCurrentUpload) {
    startServer();
    const long location = bind();
    const int port = server->Port();
    // The service is stopped before the upload starts, so no request gets any answer.
    server->Stop();
    TwSkybinUploadWindow* window =
        TwUploadLauncher::uploadToSkybin(kUser, kPassword, location, wxString::FromUTF8(site.string()));
    ASSERT_TRUE(waitFor(TW_ERROR_UPLOAD));
    EXPECT_TRUE(texts(TW_FINSHED_UPLOAD).empty());
    // No answer at all is told apart from a refused login.
    const std::string unreachable = "Cannot reach the service at http://127.0.0.1:" + std::to_string(port);
    // The error text starts with the unreachable message and the service address.
    EXPECT_EQ(texts(TW_ERROR_UPLOAD).front().rfind(unreachable, 0), 0u) << texts(TW_ERROR_UPLOAD).front();
    ASSERT_EQ(TwUploadLauncher::current(), window);

    // Restarting on the same port keeps the address already in the settings valid.
    startServer({"--port", std::to_string(port)});
    ASSERT_EQ(server->Port(), port);
    seen.clear();
    // The retry goes through the notification center, and the current window hears it.
    TwNotificationCenter::defaultCenter().post(TW_RETRY_UPLOAD, wxString("retry"), TwDelivery::SoonModal);
    ASSERT_TRUE(waitFor(TW_FINSHED_UPLOAD));
    EXPECT_EQ(seen.front().name, TW_BEGIN_UPLOAD);
    // The retried attempt begins again and finishes with an address, not the quota error.
    EXPECT_NE(texts(TW_FINSHED_UPLOAD).back(), TwSkybinUploadWindow::kQuotaError);

    // Once over, the window no longer hears cancel or retry.
    testing_support::runUntil([] { return TwUploadLauncher::current() == nullptr; });
    seen.clear();
    TwNotificationCenter::defaultCenter().post(TW_RETRY_UPLOAD, wxString("retry"), TwDelivery::SoonModal);
    testing_support::runUntil([] { return false; }, std::chrono::milliseconds(300));
    // Once the window is released, a retry starts nothing.
    EXPECT_TRUE(texts(TW_BEGIN_UPLOAD).empty());
}

TEST_F(UploadWindowTest, CancelStopsTheUploadQuietly) {
    // Each request stalls for 2 s, so cancel lands while the upload is still under way.
    startServer({"--fault", "stall:2000"});
    const long location = bind();
    TwSkybinUploadWindow* window =
        TwUploadLauncher::uploadToSkybin(kUser, kPassword, location, wxString::FromUTF8(site.string()));
    ASSERT_TRUE(waitFor(TW_BEGIN_UPLOAD));
    window->cancelClick();
    EXPECT_EQ(window->statusTableStrings().back(), "Canceled.");
    testing_support::runUntil([] { return false; }, std::chrono::milliseconds(500));
    // Cancel leaves only its status line: no finished and no error follow within 500 ms.
    EXPECT_TRUE(texts(TW_FINSHED_UPLOAD).empty());
    EXPECT_TRUE(texts(TW_ERROR_UPLOAD).empty());
}

TEST_F(UploadWindowTest, AFileIsReportedUploadedOnlyOnceTheServiceTookIt) {
    // The service refuses uploads, so no file is ever reported as uploaded.
    startServer({"--fault", "upload-fail"});
    const long location = bind();
    TwUploadLauncher::uploadToSkybin(kUser, kPassword, location, wxString::FromUTF8(site.string()));
    ASSERT_TRUE(waitFor(TW_ERROR_UPLOAD));
    testing_support::runUntil([] { return TwUploadLauncher::current() == nullptr; }, std::chrono::seconds(2));
    EXPECT_TRUE(texts(TW_UPLOADED_FILE).empty());
    EXPECT_TRUE(texts(TW_FINSHED_UPLOAD).empty());
}

TEST_F(UploadWindowTest, RetryWhileUploadsRunCancelsThemAndPublishesCleanly) {
    for (int i = 0; i < 10; ++i)
        testing_support::writeFile(site / "images" / ("p" + std::to_string(i) + ".jpg"), std::string(500 + i, 'j'));
    // Ten extra images, 500 to 509 bytes, with each request stalled for 300 ms, keep uploads
    // running when the retry is posted.
    startServer({"--fault", "stall:300"});
    const long location = bind();
    TwUploadLauncher::uploadToSkybin(kUser, kPassword, location, wxString::FromUTF8(site.string()));
    ASSERT_TRUE(waitFor(TW_UPLOADED_FILE));
    TwNotificationCenter::defaultCenter().post(TW_RETRY_UPLOAD, wxString("retry"), TwDelivery::SoonModal);
    ASSERT_TRUE(waitFor(TW_FINSHED_UPLOAD, std::chrono::seconds(40)));
    EXPECT_TRUE(texts(TW_ERROR_UPLOAD).empty()) << texts(TW_ERROR_UPLOAD).front();
    // Two begins show that the retry started a second attempt, and that attempt published
    // everything.
    EXPECT_EQ(texts(TW_BEGIN_UPLOAD).size(), 2u);
    const std::string address = texts(TW_FINSHED_UPLOAD).back();
    EXPECT_EQ(skybin_test::Get(address + (address.back() == '/' ? "" : "/") + "images/p9.jpg").body,
              std::string(509, 'j'));
}

TEST_F(UploadWindowTest, CancelDuringTheUploadWaitsForTheServiceToTakeTheClose) {
    for (int i = 0; i < 10; ++i)
        testing_support::writeFile(site / "images" / ("p" + std::to_string(i) + ".jpg"), std::string(500 + i, 'j'));
    startServer({"--fault", "stall:300"});
    const long location = bind();
    TwSkybinUploadWindow* window =
        TwUploadLauncher::uploadToSkybin(kUser, kPassword, location, wxString::FromUTF8(site.string()));
    ASSERT_TRUE(waitFor(TW_UPLOADED_FILE));
    window->cancelClick();
    // The window stays until the service answered the close it sent.
    EXPECT_EQ(TwUploadLauncher::current(), window);
    EXPECT_TRUE(testing_support::runUntil([] { return TwUploadLauncher::current() == nullptr; },
                                          std::chrono::seconds(20)));
    EXPECT_TRUE(texts(TW_FINSHED_UPLOAD).empty());
    EXPECT_TRUE(texts(TW_ERROR_UPLOAD).empty());
    const std::string log = server->Stop();
    size_t closes = 0;
    // Counts every "sync/close" in the server log: exactly one close was sent.
    for (size_t at = log.find("sync/close"); at != std::string::npos; at = log.find("sync/close", at + 1)) ++closes;
    EXPECT_EQ(closes, 1u) << log;
    // Nothing of the cancelled upload was published.
    std::error_code ec;
    // The error code keeps the walk from throwing if nothing was ever created under sites.
    for (const auto& entry : fs::recursive_directory_iterator(root / "sites", ec))
        EXPECT_NE(entry.path().filename(), "index.html") << entry.path();
}

TEST_F(UploadWindowTest, TwoFilesOfOneNameAreTwoStatusLinesOfThisWindow) {
    // The window is built directly, without the launcher, to report files itself.
    TwSkybinUploadWindow window;
    std::vector<const void*> senders;
    // Registered under &senders, so it can be removed apart from the fixture's observers.
    TwNotificationCenter::defaultCenter().addObserver(&senders, TW_UPLOADED_FILE, [&senders](const TwNotification& n) {
        senders.push_back(n.object);
    });
    // A photo and its thumbnail, reported in the same turn of the main loop.
    window.FileUploaded(wxString::FromUTF8((site / "fullsize" / "a.jpg").string()));
    window.FileUploaded(wxString::FromUTF8((site / "thumbnails" / "a.jpg").string()));
    testing_support::runUntil([] { return false; }, std::chrono::milliseconds(100));
    TwNotificationCenter::defaultCenter().removeObserver(&senders);
    // Two files of the same name in different folders give two status lines, not one.
    EXPECT_EQ(texts(TW_UPLOADED_FILE), (std::vector<std::string>{"Uploaded file: a.jpg", "Uploaded file: a.jpg"}));
    // Both notifications name this window as their sender.
    EXPECT_EQ(senders, (std::vector<const void*>{&window, &window}));
}
