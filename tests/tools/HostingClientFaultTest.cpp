// The client against the stand-in's fault switches: every failure ends with
// one report, in a state from which a retry starts cleanly.
#include "HostingClientTestSupport.h"
#include "SkybinLocalHarness.h"
#include "TestSupport.h"

#include "TwJsonValues.h"
#include "TwTransferEngine.h"

#include <gtest/gtest.h>

#include <atomic>

namespace fs = std::filesystem;
using namespace skybin_test;
using namespace hosting_client_test;
using testing_support::TempDir;

namespace {

constexpr const char* kUser = "ann@example.com";
constexpr const char* kPassword = "right-password";
// Upper bound on waiting for a publish to end under a fault.
constexpr auto kBound = std::chrono::seconds(8);

// Start launches skybin-local with fault switches on the same root, and Stop ends it. The client
// is made once per test and survives server restarts, so each retry reuses the client that just
// failed.
class HostingClientFaultTest : public testing::Test {
protected:
    void Start(std::vector<std::string> faults) {
        std::vector<std::string> args = {"--root", root.path().string(), "--user", std::string(kUser) + ":" + kPassword};
        // Fault switches follow the user arguments, e.g. {"--fault", "drop:3"}.
        args.insert(args.end(), faults.begin(), faults.end());
        server = std::make_unique<SkybinLocal>(args);
        ASSERT_TRUE(server->Started());
    }
    // Stops the stand-in; the requests it saw, by method and path.
    std::vector<std::string> Stop() {
        // The server pointer is reset so that a later Start can launch a fresh process on the same
        // root.
        std::vector<std::string> lines = RequestLines(server->Stop());
        server.reset();
        return lines;
    }
    static size_t CountOf(const std::vector<std::string>& lines, const std::string& method) {
        size_t n = 0;
        // Counts lines that begin with the method followed by a space, e.g. "PUT /x" for "PUT".
        for (const std::string& line : lines) n += line.rfind(method + " ", 0) == 0;
        return n;
    }
    LoginResult LogIn(const std::string& password = kPassword) {
        return Login(*client, recorder, server->BaseUrl(), kUser, password);
    }
    // The service works again: a restarted stand-in without faults takes a
    // fresh login and a full publish.
    void ExpectRetrySucceeds(const fs::path& site) {
        // Restarts without faults on the same root, so the accounts and anything already stored
        // are kept.
        Start({});
        recorder.Clear();
        const LoginResult login = LogIn();
        ASSERT_EQ(login.code, RC_OK) << login.text;
        const Event done = Publish(*client, recorder, login.accountId, site);
        EXPECT_EQ(done.code, RC_DONE) << done.text;
        // The exact event sequence of a clean publish.
        EXPECT_EQ(recorder.Sequence(), "c0 t0 f1");
        EXPECT_EQ(client->GetState(), CS_READY);
        HttpOptions none;
        // Every regular file of the site must be served under /sites/<slug>/ at its forward-slash
        // relative path, with the same bytes.
        for (const auto& entry : fs::recursive_directory_iterator(site)) {
            if (!entry.is_regular_file()) continue;
            const std::string rel = fs::relative(entry.path(), site).generic_string();
            EXPECT_EQ(Get(server->BaseUrl() + "/sites/" + login.slug + "/" + rel, none).body,
                      testing_support::readFile(entry.path()))
                << rel;
        }
    }

    TempDir root;
    TempDir work;
    std::unique_ptr<SkybinLocal> server;
    Recorder recorder;
    std::unique_ptr<TwHostingClient> client = MakeClient(recorder);
};

TEST_F(HostingClientFaultTest, ConnectionDroppedDuringUploadEndsTheSyncOnce) {
    const fs::path site = work / "site";
    MakeSite(site, 2);
    Start({"--fault", "drop:3"});
    const LoginResult login = LogIn();
    ASSERT_EQ(login.code, RC_OK) << login.text;
    const Event done = Publish(*client, recorder, login.accountId, site, kBound);
    EXPECT_EQ(done.code, RC_ERROR) << done.text;
    // The failure text names the file that failed.
    EXPECT_NE(done.text.find("style.css"), std::string::npos) << done.text;
    EXPECT_EQ(recorder.Sequence(), "c0 t0 f4");
    EXPECT_EQ(client->GetState(), CS_READY);
    const auto requests = Stop();
    EXPECT_EQ(CountOf(requests, "POST"), 4u);  // connect, user information, manifest, close
    // Each dropped upload is tried once more (on one connection from then
    // on); none a third time.
    EXPECT_EQ(CountOf(requests, "PUT"), 4u);
    ExpectRetrySucceeds(site);
}

TEST_F(HostingClientFaultTest, FailedUploadRepliesFailTheirEntriesAndDiscardTheTransaction) {
    const fs::path site = work / "site";
    MakeSite(site, 3);
    Start({"--fault", "upload-fail"});
    const LoginResult login = LogIn();
    ASSERT_EQ(login.code, RC_OK) << login.text;
    const Event done = Publish(*client, recorder, login.accountId, site, kBound);
    EXPECT_EQ(done.code, RC_ERROR) << done.text;
    EXPECT_NE(done.text.find("The upload failed (fault switch)."), std::string::npos) << done.text;
    EXPECT_EQ(recorder.Sequence(), "c0 t0 f4");
    EXPECT_EQ(client->GetState(), CS_READY);
    const auto requests = Stop();
    EXPECT_EQ(CountOf(requests, "POST"), 4u);
    EXPECT_EQ(CountOf(requests, "PUT"), 3u);
    // Nothing of the discarded transaction was published.
    EXPECT_FALSE(fs::exists(root / "sites"  / login.slug / "index.html"));
    ExpectRetrySucceeds(site);
}

TEST_F(HostingClientFaultTest, StalledTransferTimesOutAndIsCancelled) {
    const fs::path site = work / "site";
    MakeSite(site, 1);
    Start({"--fault", "stall:500"});
    // The engine's own low-speed limit must not end the job first.
    client->GetFtpWorker()->SetLowSpeedLimit(1, 3600);
    std::atomic<bool> armed{false};
    std::atomic<long> offsetSeconds{0};
    // Once armed, every reading of the clock is 35 seconds later than the last.
    client->SetWatchdogClock([&] {
        if (armed) offsetSeconds += 35;
        return std::chrono::steady_clock::now() + std::chrono::seconds(offsetSeconds.load());
    });
    const LoginResult login = LogIn();
    ASSERT_EQ(login.code, RC_OK) << login.text;
    // Armed only after login, so the login itself is not timed out.
    armed = true;
    const Event done = Publish(*client, recorder, login.accountId, site, kBound);
    EXPECT_EQ(done.code, RC_TIMEOUT) << done.text;
    EXPECT_NE(done.text.find("Communication timeout, no network activity seen for"), std::string::npos);
    EXPECT_EQ(recorder.Sequence(), "c0 f6");
    EXPECT_EQ(client->GetState(), CS_READY);
    // The cancelled job leaves no current file behind.
    EXPECT_EQ(client->GetCurrentFile(), wxString());
    // Disarmed so the retry's watchdog sees real time.
    armed = false;
    // A retry with a working clock gets through the slow service.
    recorder.Clear();
    ASSERT_EQ(LogIn().code, RC_OK);
    const Event retry = Publish(*client, recorder, login.accountId, site, kBound);
    EXPECT_EQ(retry.code, RC_DONE) << retry.text;
    const auto requests = Stop();
    // Connect and user information; the cancelled manifest (the stand-in logs
    // a request once its answer is written, and nobody reads this one); then
    // the retry's connect, user information, manifest and close.
    EXPECT_EQ(CountOf(requests, "POST"), 6u);
    EXPECT_EQ(CountOf(requests, "PUT"), 2u);
}

TEST_F(HostingClientFaultTest, InactiveAccountIsRefusedAndSuspendedOneNeverStarts) {
    const fs::path site = work / "site";
    MakeSite(site, 2);
    Start({});
    // A first start and stop leaves accounts.json in the root; the test edits it and restarts.
    Stop();
    Json::Value accounts;
    ASSERT_TRUE(TwJson::Parse(testing_support::readFile(root / "accounts.json"), accounts));
    Json::Value& hosting = accounts["users"][0]["accounts"];
    ASSERT_TRUE(hosting.isArray() && hosting.size() == 1) << TwJson::Compact(accounts);
    // This is a reference into accounts, so the later change to "suspended" edits the same parsed
    // document before it is written again.
    hosting[0]["status"] = "inactive";
    testing_support::writeFile(root / "accounts.json", TwJson::Compact(accounts));
    Start({});
    LoginResult login = LogIn();
    ASSERT_EQ(login.code, RC_OK) << login.text;
    Json::Value reply;
    ASSERT_TRUE(TwJson::Parse(login.text, reply));
    const int accountId = reply["skybin_accounts"][0]["id"].asInt();
    const Event done = Publish(*client, recorder, accountId, site, kBound);
    EXPECT_EQ(done.code, RC_ERROR) << done.text;
    EXPECT_NE(done.text.find("not active"), std::string::npos) << done.text;
    EXPECT_EQ(recorder.Sequence(), "c0 t0 f4");
    EXPECT_EQ(client->GetState(), CS_READY);
    EXPECT_EQ(CountOf(Stop(), "POST"), 4u);

    hosting[0]["status"] = "suspended";
    testing_support::writeFile(root / "accounts.json", TwJson::Compact(accounts));
    Start({});
    ASSERT_EQ(LogIn().code, RC_OK);
    const TwSyncRequest request = UploadRequest(accountId, site, SYNC_LOCAL_FOLDER);
    // The refusal comes straight from StartSync, before any message; only the login's two POSTs
    // reach the server.
    EXPECT_EQ(client->StartSync(&request), HOSTING_ERR_SUSPENDED);
    EXPECT_EQ(client->GetState(), CS_READY);
    EXPECT_EQ(CountOf(Stop(), "POST"), 2u);
}

TEST_F(HostingClientFaultTest, DigestMismatchFailsThatFileAndRetryPublishes) {
    const fs::path site = work / "site";
    MakeSite(site, 3);
    Start({});
    const LoginResult login = LogIn();
    ASSERT_EQ(login.code, RC_OK) << login.text;
    TwSyncList* list = client->EditFileList();
    ASSERT_NE(list, nullptr);
    FillListFromFolder(*list, site);
    for (const auto& item : list->GetItems())
        if (item->GetFullName() == "style.css") item->SetHash("0123456789abcdef0123456789abcdef");
    const TwSyncRequest request = UploadRequest(login.accountId, site, SYNC_PREPARED_LIST);
    ASSERT_GE(client->StartSync(&request), 0);
    const auto done = recorder.WaitForKind('f', 0, kBound);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->code, RC_ERROR) << done->text;
    EXPECT_NE(done->text.find("style.css"), std::string::npos) << done->text;
    EXPECT_NE(done->text.find("does not match its MD5 digest"), std::string::npos) << done->text;
    EXPECT_EQ(done->text.find("index.html"), std::string::npos) << done->text;
    EXPECT_EQ(recorder.Sequence(), "c0 t0 f4");
    EXPECT_EQ(client->GetState(), CS_READY);
    const auto requests = Stop();
    EXPECT_EQ(CountOf(requests, "POST"), 4u);
    EXPECT_EQ(CountOf(requests, "PUT"), 3u);
    ExpectRetrySucceeds(site);
}

TEST_F(HostingClientFaultTest, HtmlPageIsAnErrorWithItsTextNotAFullAccount) {
    Start({"--fault", "html"});
    // Connects directly, without the LogIn helper, so the failed connect can be checked on its
    // own.
    const long job = client->Connect(server->BaseUrl() + "/api/skybin/", kUser, kPassword, "basic");
    ASSERT_GE(job, 0);
    const auto done = recorder.WaitForKind('f', 0, kBound);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->code, RC_FAILED);
    EXPECT_NE(done->text.find("Server could not continue dialog"), std::string::npos) << done->text;
    EXPECT_NE(done->text.find("maintenance"), std::string::npos) << done->text;
    EXPECT_EQ(recorder.Sequence(), "f5");
    // Login never completed, so the state is CS_IDLE, where a failed publish leaves CS_READY.
    EXPECT_EQ(client->GetState(), CS_IDLE);
    EXPECT_FALSE(client->IsAccountFull());
    EXPECT_FALSE(client->GetLastServerErrorText().empty());
    EXPECT_EQ(CountOf(Stop(), "POST"), 1u);
    const fs::path site = work / "site";
    MakeSite(site, 2);
    ExpectRetrySucceeds(site);
}

TEST_F(HostingClientFaultTest, RefusedCloseReportsTheQuotaError) {
    const fs::path site = work / "site";
    MakeSite(site, 3);
    Start({"--fault", "refuse-close"});
    LoginResult login = LogIn();
    ASSERT_EQ(login.code, RC_OK) << login.text;
    Event done = Publish(*client, recorder, login.accountId, site, kBound);
    // A refused close is RC_FAILED, not RC_ERROR, and it sets the account-full flag even though
    // all three uploads went through.
    EXPECT_EQ(done.code, RC_FAILED) << done.text;
    EXPECT_NE(done.text.find("Your account is full."), std::string::npos) << done.text;
    EXPECT_EQ(recorder.Sequence(), "c0 t0 f5");
    EXPECT_TRUE(client->IsAccountFull());
    EXPECT_EQ(client->GetState(), CS_READY);
    auto requests = Stop();
    EXPECT_EQ(CountOf(requests, "POST"), 4u);
    EXPECT_EQ(CountOf(requests, "PUT"), 3u);

    // Over the quota: every file is refused with a warning, nothing is sent,
    // and the close is refused by the service.
    Start({"--quota-bytes", "10"});
    recorder.Clear();
    login = LogIn();
    ASSERT_EQ(login.code, RC_OK) << login.text;
    done = Publish(*client, recorder, login.accountId, site, kBound);
    EXPECT_EQ(done.code, RC_FAILED) << done.text;
    EXPECT_TRUE(client->IsAccountFull());
    requests = Stop();
    EXPECT_EQ(CountOf(requests, "PUT"), 0u);
    ExpectRetrySucceeds(site);
    // A successful publish clears the account-full flag.
    EXPECT_FALSE(client->IsAccountFull());
}

TEST_F(HostingClientFaultTest, ManifestPageFailureEndsTheSyncAndRetryStartsAfresh) {
    const fs::path site = work / "site";
    // Twenty files, so the manifest spans more than one page.
    MakeSite(site, 20);
    // The second manifest page is the session's fourth message.
    Start({"--fault", "expire-session:3"});
    const LoginResult login = LogIn();
    ASSERT_EQ(login.code, RC_OK) << login.text;
    const Event done = Publish(*client, recorder, login.accountId, site, kBound);
    EXPECT_EQ(done.code, RC_ERROR) << done.text;
    EXPECT_EQ(recorder.Sequence(), "c0 t0 f4");
    EXPECT_EQ(client->GetState(), CS_READY);
    const auto requests = Stop();
    EXPECT_EQ(CountOf(requests, "POST"), 5u);  // connect, user information, two pages, close
    // Only an upper bound is checked for the uploads started before the failure.
    EXPECT_LE(CountOf(requests, "PUT"), 15u);
    ExpectRetrySucceeds(site);
    // The retry uploads all 20 files.
    EXPECT_EQ(recorder.UploadCount(), 20u);
}

TEST_F(HostingClientFaultTest, BadCredentialsAreALoginErrorAndRetryLogsIn) {
    Start({});
    const LoginResult refused = LogIn("wrong-password");
    EXPECT_EQ(refused.code, RC_ERROR);
    EXPECT_NE(refused.text.find("Invalid user name or password."), std::string::npos) << refused.text;
    // The error text must not echo the password.
    EXPECT_EQ(refused.text.find("wrong-password"), std::string::npos);
    // A refused login is a single event and leaves the client in CS_IDLE.
    EXPECT_EQ(recorder.Sequence(), "c4");
    EXPECT_EQ(client->GetState(), CS_IDLE);
    EXPECT_EQ(CountOf(Stop(), "POST"), 1u);
    const fs::path site = work / "site";
    MakeSite(site, 2);
    ExpectRetrySucceeds(site);
}

}  // namespace
