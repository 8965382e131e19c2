// The client against the local stand-in: whole publishes over HTTP and HTTPS.
#include "HostingClientTestSupport.h"
#include "SkybinLocalHarness.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace skybin_test;
using namespace hosting_client_test;
using testing_support::TempDir;

namespace {

// The password holds a colon and an at sign, the same characters that separate the parts of the
// "--user" argument and of the address, so the credentials must survive being joined and taken
// apart again.
constexpr const char* kUser = "ann@example.com";
constexpr const char* kPassword = "s3cret:pass@word";

std::string ReadBytes(const fs::path& path) { return testing_support::readFile(path); }

// The parameter picks the scheme: false runs each test over plain HTTP, and true runs it over
// HTTPS with a certificate the server program generates first.
class HostingClientPublishTest : public testing::TestWithParam<bool> {
protected:
    // The certificate has to exist before the server starts, because its paths go into the
    // server's arguments. The client is made last so that it gets the same CA file, which stays
    // empty for HTTP.
    void SetUp() override {
        std::vector<std::string> args = {"--root", root.path().string(), "--user", std::string(kUser) + ":" + kPassword};
        if (GetParam()) {
            // A fatal assertion here ends SetUp, and gtest then skips the test body.
            ASSERT_EQ(RunSkybinLocal({"--make-cert", certs.path().string()}).exitCode, 0);
            caFile = (certs / "skybin-local.crt").string();
            args.insert(args.end(), {"--tls-cert", caFile, "--tls-key", (certs / "skybin-local.key").string()});
        }
        server = std::make_unique<SkybinLocal>(args);
        ASSERT_TRUE(server->Started());
        client = MakeClient(recorder, caFile);
    }

    // Every file of the folder is served back with the same bytes.
    void ExpectPublished(const std::string& slug, const fs::path& site, const std::vector<std::string>& rels) {
        // The reads use the same CA file as the client, so over HTTPS they accept the generated
        // certificate too.
        HttpOptions options;
        options.caFile = caFile;
        for (const std::string& rel : rels) {
            // For example, slug "me" and rel "images/photo3.jpg" give BaseUrl() +
            // "/sites/me/images/photo3.jpg".
            const HttpReply reply = Get(server->BaseUrl() + "/sites/" + slug + "/" + rel, options);
            EXPECT_EQ(reply.status, 200) << rel;
            EXPECT_EQ(reply.body, ReadBytes(site / rel)) << rel;
        }
    }

    // Members are destroyed in reverse order, so the client goes before the recorder it reports to
    // and before the server, and the server goes before the root folder it serves from is removed.
    TempDir root;
    TempDir certs;
    TempDir work;
    std::string caFile;
    std::unique_ptr<SkybinLocal> server;
    Recorder recorder;
    std::unique_ptr<TwHostingClient> client;
};

TEST_P(HostingClientPublishTest, PublishesAFolderAndThenOnlyWhatChanged) {
    const fs::path site = work / "site";
    // MakeSite returns the relative paths of the files it wrote, and ExpectPublished later checks
    // each of them.
    const std::vector<std::string> rels = MakeSite(site, 20);
    const LoginResult login = Login(*client, recorder, server->BaseUrl(), kUser, kPassword);
    ASSERT_EQ(login.code, RC_OK) << login.text;
    ASSERT_GE(login.accountId, 0);
    EXPECT_EQ(client->GetState(), CS_READY);

    // 20 files and the images folder: two manifest pages, 20 uploads.
    Event done = Publish(*client, recorder, login.accountId, site);
    ASSERT_EQ(done.code, RC_DONE) << done.text;
    // The whole recorded sequence has to match, so an extra or missing callback fails the test and
    // not just a wrong final code.
    EXPECT_EQ(recorder.Sequence(), "c0 t0 f1");
    EXPECT_EQ(recorder.UploadCount(), 20u);
    EXPECT_EQ(client->GetState(), CS_READY);
    EXPECT_FALSE(client->IsAccountFull());
    ExpectPublished(login.slug, site, rels);

    // Unchanged: nothing is uploaded.
    recorder.Clear();
    done = Publish(*client, recorder, login.accountId, site);
    ASSERT_EQ(done.code, RC_DONE) << done.text;
    EXPECT_EQ(recorder.UploadCount(), 0u);

    // One photo changed: only that one goes.
    recorder.Clear();
    // Only this file's bytes change. The two publishes that follow differ only in it, so the count
    // of 1 shows that unchanged files are skipped.
    testing_support::writeFile(site / "images/photo3.jpg", "a new photo");
    done = Publish(*client, recorder, login.accountId, site);
    ASSERT_EQ(done.code, RC_DONE) << done.text;
    EXPECT_EQ(recorder.UploadCount(), 1u);
    // rels still lists photo3.jpg, so this also checks that the new bytes are the ones served.
    ExpectPublished(login.slug, site, rels);

    // The client is destroyed before the server stops, so the request log collected next holds
    // everything the client sent.
    client.reset();
    const std::vector<std::string> requests = RequestLines(server->Stop());
    size_t puts = 0;
    // rfind(prefix, 0) == 0 is a starts-with test. The expected total is 20 uploads from the first
    // publish, 0 from the second and 1 from the third.
    for (const std::string& line : requests) puts += line.rfind("PUT ", 0) == 0;
    // Each file reaches the service once, though uploads run side by side.
    EXPECT_EQ(puts, 21u);
    // The first publish closes only after its last upload was answered.
    size_t seenPuts = 0;
    // The lines are walked in the order they were logged. The first line that contains "close"
    // ends the walk, and at that point all 20 uploads of the first publish must already be
    // counted.
    for (const std::string& line : requests) {
        if (line.rfind("PUT ", 0) == 0) ++seenPuts;
        if (line.find("close") == std::string::npos) continue;
        EXPECT_EQ(seenPuts, 20u);
        break;
    }
}

TEST_P(HostingClientPublishTest, PreparedListPublishesAsTheApplicationFillsIt) {
    const fs::path site = work / "site";
    const std::vector<std::string> rels = MakeSite(site, 5);
    const LoginResult login = Login(*client, recorder, server->BaseUrl(), kUser, kPassword);
    ASSERT_EQ(login.code, RC_OK) << login.text;
    // The application fills the list that the client hands out before the synchronisation starts.
    // Here the fill comes from the same folder, so the published result can be checked the same
    // way.
    TwSyncList* list = client->EditFileList();
    ASSERT_NE(list, nullptr);
    FillListFromFolder(*list, site);
    const TwSyncRequest request = UploadRequest(login.accountId, site, SYNC_PREPARED_LIST);
    // A non-negative return means the synchronisation was accepted.
    ASSERT_GE(client->StartSync(&request), 0);
    // A second synchronisation is refused while this one runs.
    EXPECT_LT(client->StartSync(&request), 0);
    // The result is empty if no 'f' event arrives in time, which the next assertion catches.
    const auto done = recorder.WaitForKind('f');
    ASSERT_TRUE(done);
    EXPECT_EQ(done->code, RC_DONE) << done->text;
    ExpectPublished(login.slug, site, rels);
}

// The names become test-name suffixes: false gives "Http" and true gives "Https".
INSTANTIATE_TEST_SUITE_P(Schemes, HostingClientPublishTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Https" : "Http"; });

}  // namespace
