// The client's single remote operations and the edges of an upload against
// the stand-in: listing, folder download over several pages, delete, move,
// create folder, cancel during an upload, and credentials with letters
// outside ASCII.
#include "HostingClientTestSupport.h"
#include "SkybinLocalHarness.h"
#include "TestSupport.h"

#include "TwJsonValues.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace skybin_test;
using namespace hosting_client_test;
using testing_support::TempDir;

namespace {

constexpr const char* kUser = "ann@example.com";
constexpr const char* kPassword = "right-password";

// Counts lines that start with the method and a space, so "PUT" matches "PUT /upload/a" but not a
// longer method name that begins the same way.
size_t CountOf(const std::vector<std::string>& lines, const std::string& method) {
    size_t n = 0;
    for (const std::string& line : lines) n += line.rfind(method + " ", 0) == 0;
    return n;
}

// The client exists from construction, but the server and the login exist only after Start, so
// every test calls Start first.
class HostingClientRemoteTest : public testing::Test {
protected:
    // Extra arguments are appended after the root and the user, for example {"--fault",
    // "stall:150"}. User and password can be replaced for a test of other credentials.
    void Start(std::vector<std::string> extra = {}, const std::string& user = kUser,
               const std::string& password = kPassword) {
        std::vector<std::string> args = {"--root", root.path().string(), "--user", user + ":" + password};
        args.insert(args.end(), extra.begin(), extra.end());
        server = std::make_unique<SkybinLocal>(args);
        ASSERT_TRUE(server->Started());
        login = Login(*client, recorder, server->BaseUrl(), user, password);
        ASSERT_EQ(login.code, RC_OK) << login.text;
    }
    // Files are published under root/sites/<slug>, so tests can check the server's disk directly.
    fs::path SiteDir() const { return root / "sites" / login.slug; }
    // Remote paths begin with the account's slug; for example, slug "me" and rel "/extra" give
    // "/me/extra".
    std::string Remote(const std::string& rel) const { return "/" + login.slug + rel; }
    // The job-status report of a remote operation, or its error output.
    Event ResultOf(long job) {
        // A negative job number is an error code, and GetErrorText turns it into the text printed
        // on failure.
        EXPECT_GE(job, 0) << TwHostingClient::GetErrorText(static_cast<int>(job));
        // If the wait gives up, found keeps this initial value, so a caller that compares the kind
        // with 's' fails instead of reading some other event.
        Event found{'-', -100, 0, {}};
        recorder.WaitFor([&](const std::vector<Event>& events) {
            for (const Event& e : events) {
                // Events of other jobs are ignored. For this job, only a status report or an error
                // output ends the wait, and other output such as file-done notices does not.
                if (e.job != static_cast<unsigned long>(job)) continue;
                if (e.kind == 's' || (e.kind == 'o' && e.code == RC_ERROR)) {
                    found = e;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // The static form works on a snapshot and is used inside WaitFor predicates. The member form
    // reads the recorder's current events.
    static size_t FilesDone(const std::vector<Event>& events) {
        size_t n = 0;
        for (const Event& e : events) n += e.kind == 'o' && e.code == RC_FILE_DONE;
        return n;
    }
    size_t FilesDone() { return FilesDone(recorder.Events()); }

    TempDir root;
    TempDir work;
    std::unique_ptr<SkybinLocal> server;
    Recorder recorder;
    // The recorder is declared before the client, so it already exists when MakeClient is given
    // it.
    std::unique_ptr<TwHostingClient> client = MakeClient(recorder);
    LoginResult login;
};

TEST_F(HostingClientRemoteTest, ListsCreatesMovesAndDeletesOnThePublishedSite) {
    Start();
    const fs::path site = work / "site";
    MakeSite(site, 3);
    ASSERT_EQ(Publish(*client, recorder, login.accountId, site).code, RC_DONE);

    // With account -1 the account is taken from the path's slug. The last check of this test shows
    // that a path with no known slug is refused.
    Event result = ResultOf(client->GetDirListing(-1, wxString::FromUTF8(Remote("/")), 0));
    ASSERT_EQ(result.kind, 's') << result.text;
    Json::Value listing;
    ASSERT_TRUE(TwJson::Parse(result.text, listing)) << result.text;
    std::vector<std::string> names;
    for (const Json::Value& entry : listing["files"]) names.push_back(entry["name"].asString());
    // The names come back in sorted order: the folder first, then the two files.
    EXPECT_EQ(names, (std::vector<std::string>{"images", "index.html", "style.css"}));
    EXPECT_EQ(listing["skybin_account"].asInt(), login.accountId);

    // The flag is set while /extra does not exist yet, and both levels appear on disk.
    EXPECT_EQ(ResultOf(client->MkDir(-1, wxString::FromUTF8(Remote("/extra/deep")), true, "0755", 0)).kind, 's');
    EXPECT_TRUE(fs::is_directory(SiteDir() / "extra" / "deep"));

    EXPECT_EQ(ResultOf(client->Move(-1, wxString::FromUTF8(Remote("/style.css")),
                                    wxString::FromUTF8(Remote("/extra/style.css")), 0))
                  .kind,
              's');
    EXPECT_FALSE(fs::exists(SiteDir() / "style.css"));
    EXPECT_TRUE(fs::is_regular_file(SiteDir() / "extra" / "style.css"));

    EXPECT_EQ(ResultOf(client->Delete(-1, wxString::FromUTF8(Remote("/index.html")), false, 0)).kind, 's');
    EXPECT_FALSE(fs::exists(SiteDir() / "index.html"));
    // Unlike the file delete above, this one passes true, and it removes a folder that still holds
    // deep/ and style.css.
    EXPECT_EQ(ResultOf(client->Delete(-1, wxString::FromUTF8(Remote("/extra")), true, 0)).kind, 's');
    EXPECT_FALSE(fs::exists(SiteDir() / "extra"));

    // What the service refuses comes back as an error of that job; the
    // client stays ready.
    result = ResultOf(client->Delete(-1, wxString::FromUTF8(Remote("/no-such-file")), false, 0));
    EXPECT_EQ(result.kind, 'o');
    EXPECT_EQ(result.code, RC_ERROR);
    EXPECT_EQ(client->GetState(), CS_READY);
    // A path outside the user's sites names no account.
    EXPECT_EQ(client->GetDirListing(-1, "/someone-else/", 0), HOSTING_ERR_NO_VALID_ACCOUNT);
}

TEST_F(HostingClientRemoteTest, FolderDownloadFetchesEveryPage) {
    Start();
    const fs::path site = work / "site";
    MakeSite(site, 2);
    ASSERT_EQ(Publish(*client, recorder, login.accountId, site).code, RC_DONE);
    // More files than two pages of the folder-download manifest hold.
    constexpr int kFiles = 205;
    fs::create_directories(SiteDir() / "many");
    // Each body is distinct, so a mixed-up file is caught; file3.txt, for example, holds "content
    // 23757" (3 × 7919).
    for (int i = 0; i < kFiles; ++i)
        testing_support::writeFile(SiteDir() / "many" / ("file" + std::to_string(i) + ".txt"),
                                   "content " + std::to_string(i * 7919));

    const fs::path target = work / "download";
    TwSyncRequest request;
    request.accountId = -1;
    request.flags = HOSTING_SYNC_DOWNLOAD;
    request.syncType = SYNC_LOCAL_FOLDER;
    request.sourceRoot = wxString::FromUTF8(Remote("/many/"));
    request.targetRoot = wxString::FromUTF8(target.string() + "/");
    recorder.Clear();
    ASSERT_GE(client->StartSync(&request), 0);
    // 205 files get 30 seconds, longer than the default wait.
    ASSERT_TRUE(recorder.WaitFor(
        [&](const std::vector<Event>& events) { return FilesDone(events) >= static_cast<size_t>(kFiles); }, std::chrono::seconds(30)))
        << FilesDone();
    // Waiting for the ready state makes sure the synchronisation has ended before the files are
    // read.
    ASSERT_TRUE(recorder.WaitFor([&](const std::vector<Event>&) { return client->GetState() == CS_READY; }));
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "file" + std::to_string(i) + ".txt";
        EXPECT_EQ(testing_support::readFile(target / name), "content " + std::to_string(i * 7919)) << name;
    }
    const auto requests = RequestLines(server->Stop());
    // The count must be exact, so a file reported twice fails here.
    EXPECT_EQ(FilesDone(), static_cast<size_t>(kFiles));
    // Three manifest pages, one request per file.
    size_t posts = 0;
    for (const std::string& line : requests) posts += line.rfind("POST ", 0) == 0;
    // This adds up to 2 + 3 + 2 + 205 = 212 POST lines.
    EXPECT_EQ(posts, 2u /*login*/ + 3u /*manifest*/ + 2u /*publish*/ + static_cast<size_t>(kFiles));
}

TEST_F(HostingClientRemoteTest, CancelDuringAnUploadClosesTheTransactionAtTheService) {
    // Every request takes a while, so the cancel meets uploads still to run.
    Start({"--fault", "stall:150"});
    const fs::path site = work / "site";
    MakeSite(site, 16);
    TwSyncList* list = client->EditFileList();
    ASSERT_NE(list, nullptr);
    FillListFromFolder(*list, site);
    recorder.Clear();
    const TwSyncRequest request = UploadRequest(login.accountId, site, SYNC_PREPARED_LIST);
    ASSERT_GE(client->StartSync(&request), 0);
    // Waiting for the first confirmed file makes the cancel land partway through the uploads.
    ASSERT_TRUE(recorder.WaitFor([&](const std::vector<Event>& events) { return FilesDone(events) >= 1; }));
    EXPECT_EQ(client->StopCurrentSync(false, 0), 0);
    const auto done = recorder.WaitForKind('f');
    ASSERT_TRUE(done);
    // The service acknowledged the cancel: nothing was published.
    EXPECT_EQ(done->code, RC_DONE) << done->text;
    EXPECT_EQ(client->GetCloseReason(), 2);
    EXPECT_EQ(client->GetState(), CS_READY);
    // With the transaction cancelled, the site stays unpublished even though some files were
    // already uploaded.
    EXPECT_FALSE(fs::exists(SiteDir() / "index.html"));
    const size_t confirmed = FilesDone();
    EXPECT_LT(confirmed, 16u);

    // The next publish starts cleanly and leaves the whole site.
    recorder.Clear();
    // Every request still stalls, so this publish gets 30 seconds.
    ASSERT_EQ(Publish(*client, recorder, login.accountId, site, std::chrono::seconds(30)).code, RC_DONE);
    for (const auto& entry : fs::recursive_directory_iterator(site)) {
        if (entry.is_regular_file()) {
            EXPECT_TRUE(fs::exists(SiteDir() / fs::relative(entry.path(), site))) << entry.path();
        }
    }
    const auto requests = RequestLines(server->Stop());
    // connect, user information, manifest (2 pages), the cancel's close,
    // then the next publish's manifests and close.
    size_t closes = 0;
    // Any line containing "close" counts: one from the cancel and one from the second publish.
    for (const std::string& line : requests) closes += line.find("close") != std::string::npos;
    EXPECT_EQ(closes, 2u);
    // Together the two runs send fewer than two full rounds of 16 uploads.
    EXPECT_LT(CountOf(requests, "PUT"), 16u + 16u);
}

TEST_F(HostingClientRemoteTest, CredentialsWithLettersOutsideAsciiLogInAndPublish) {
    // Both the user and the password contain letters outside ASCII, and they go through the
    // server's "--user" argument as well as the client's login.
    Start({}, "zoë@example.com", "pässwörd-ñ-密码");
    const fs::path site = work / "site";
    MakeSite(site, 3);
    EXPECT_EQ(Publish(*client, recorder, login.accountId, site).code, RC_DONE);
    EXPECT_TRUE(fs::exists(SiteDir() / "index.html"));
}

}  // namespace
