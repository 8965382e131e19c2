// skybin-local as a peer: bad input, transactions, quota, faults,
// persistence and TLS, all over real HTTP on loopback.
#include "SkybinLocalHarness.h"
#include "TestSupport.h"
#include "TwMd5.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <memory>
#include <thread>

using namespace skybin_test;
namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

const HttpOptions kMe{"me@example.com", "secret1", ""};

Json::Value Parse(const std::string& body) {
    Json::Value v;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    reader->parse(body.data(), body.data() + body.size(), &v, &errors);
    return v;
}

std::string Msg(Json::Value v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

Json::Value FileEntry(int id, const std::string& path, const std::string& name, const std::string& content) {
    Json::Value f;
    f["id"] = id;
    f["path"] = path;
    f["name"] = name;
    f["size"] = static_cast<Json::UInt>(content.size());
    f["hash"] = TwMd5OfBytes(content);
    f["type"] = "file";
    return f;
}

class StandInTest : public ::testing::Test {
public:
    void Start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--root", root.path().string(), "--user", "me@example.com:secret1"};
        args.insert(args.end(), extra.begin(), extra.end());
        server = std::make_unique<SkybinLocal>(args);
        ASSERT_TRUE(server->Started());
    }
    std::string Api(const std::string& action) const { return server->BaseUrl() + "/api/skybin/" + action; }

    Json::Value Call(const std::string& action, Json::Value msg, const HttpOptions& options = kMe) {
        if (!session.empty() && !msg.isMember("session_id")) msg["session_id"] = session;
        return Parse(PostMessage(Api(action), Msg(msg), options).body);
    }

    void Login() {
        Json::Value msg;
        msg["message_id"] = 100;
        const Json::Value reply = Call("index.json", msg);
        session = reply["response"]["session_id"].asString();
        ASSERT_FALSE(session.empty());
        msg["message_id"] = 100000;
        account = Call("user/info.json", msg)["response"]["skybin_accounts"][0]["id"].asInt();
        ASSERT_GT(account, 0);
    }

    Json::Value Manifest(const std::vector<Json::Value>& files) {
        Json::Value msg;
        msg["message_id"] = 200000;
        msg["skybin_account"] = account;
        msg["files"] = Json::Value(Json::arrayValue);
        for (const auto& f : files) msg["files"].append(f);
        msg["last"] = true;
        return Call("sync/manifest.json", msg)["response"];
    }

    Json::Value Close(int reason) {
        Json::Value msg;
        msg["message_id"] = 400000;
        msg["reason_code"] = reason;
        return Call("sync/close.json", msg)["response"];
    }

    std::string SiteFile(const std::string& rel) { return Get(server->BaseUrl() + "/sites/me/" + rel).body; }

    TempDir root;
    std::unique_ptr<SkybinLocal> server;
    std::string session;
    int account = 0;
};

TEST(SkybinLocalCommandLine, HelpAndBadUsage) {
    const RunResult help = RunSkybinLocal({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--make-cert DIR"), std::string::npos);
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{}, {"--root", "/tmp/x", "--bogus"}, {"--root", "/tmp/x", "--user", "nocolon"},
          {"--root", "/tmp/x", "--fault", "nonsense"}, {"--root", "/tmp/x", "--port", "70000"},
          {"--root", "/tmp/x", "--max-body-bytes", "0"}, {"--root", "/tmp/x", "--idle-transaction-seconds", "1h"}}) {
        EXPECT_EQ(RunSkybinLocal(bad).exitCode, 2);
    }
}

TEST_F(StandInTest, PublishesATransactionOnlyWhenItsUploadsAreCompleteAndCorrect) {
    Start();
    Login();
    const Json::Value answer = Manifest({FileEntry(1, "/", "index.html", "<p>one</p>"),
                                         FileEntry(2, "/images/", "a.jpg", "jpegbytes")});
    ASSERT_EQ(answer["files"].size(), 2u);
    const std::string first = answer["files"][0]["upload_url"].asString();
    const std::string second = answer["files"][1]["upload_url"].asString();

    // Wrong size, wrong digest and wrong credentials are refused; nothing is kept.
    Json::Value reply = Parse(Put(first, "<p>one!</p>", kMe).body)["response"];
    EXPECT_EQ(reply["status"].asString(), "failed");
    EXPECT_EQ(reply["errors"][0]["error_code"].asInt(), 413);
    reply = Parse(Put(first, "<p>two</p>", kMe).body)["response"];
    EXPECT_EQ(reply["errors"][0]["error_code"].asInt(), 422);
    EXPECT_EQ(Put(first, "<p>one</p>", {"me@example.com", "wrong", ""}).status, 401);
    EXPECT_EQ(Parse(Put(first, "<p>one</p>", kMe).body)["response"]["status"].asString(), "success");

    // The second file never arrived: the close is refused and nothing is published.
    reply = Close(1);
    EXPECT_EQ(reply["message_id"].asInt(), 400100);
    EXPECT_EQ(reply["status"].asString(), "failed");
    EXPECT_EQ(reply["errors"][0]["error_code"].asInt(), 409);
    EXPECT_FALSE(fs::exists(root / "sites" / "me" / "index.html"));
    EXPECT_EQ(Put(second, "jpegbytes", kMe).status, 404) << "the transaction's addresses are gone";

    // A complete transaction is published; the same files are then up to date.
    const Json::Value again = Manifest({FileEntry(1, "/", "index.html", "<p>one</p>"),
                                        FileEntry(2, "/images/", "a.jpg", "jpegbytes")});
    EXPECT_EQ(Parse(Put(again["files"][0]["upload_url"].asString(), "<p>one</p>", kMe).body)["response"]["status"],
              "success");
    EXPECT_EQ(Parse(Put(again["files"][1]["upload_url"].asString(), "jpegbytes", kMe).body)["response"]["status"],
              "success");
    EXPECT_EQ(SiteFile("index.html").find("<p>one</p>"), std::string::npos) << "not published before the close";
    EXPECT_EQ(Close(4)["status"].asString(), "success");
    EXPECT_EQ(SiteFile(""), "<p>one</p>");
    EXPECT_EQ(SiteFile("images/a.jpg"), "jpegbytes");
    // The site's address without its final "/" leads to the site.
    const HttpReply bare = Get(server->BaseUrl() + "/sites/me");
    EXPECT_EQ(bare.status, 301);
    EXPECT_NE(bare.headers.find("Location: /sites/me/\r\n"), std::string::npos) << bare.headers;
    const Json::Value upToDate = Manifest({FileEntry(1, "/", "index.html", "<p>one</p>")});
    EXPECT_EQ(upToDate["files"][0]["upload_code"].asInt(), 0);
    EXPECT_FALSE(upToDate["files"][0].isMember("reason_severity"));

    // A transaction stopped by the user (reason with bit 1) is discarded.
    const Json::Value stopped = Manifest({FileEntry(1, "/", "index.html", "<p>new</p>")});
    Put(stopped["files"][0]["upload_url"].asString(), "<p>new</p>", kMe);
    EXPECT_EQ(Close(1 + 2)["status"].asString(), "success");
    EXPECT_EQ(SiteFile("index.html"), "<p>one</p>");
    EXPECT_TRUE(fs::is_empty(root / "staging"));
}

TEST_F(StandInTest, RefusesUnsafePathsAndMalformedEntries) {
    Start();
    Login();
    Json::Value noHash = FileEntry(4, "/", "x.txt", "x");
    noHash["hash"] = "nothex";
    Json::Value textSize = FileEntry(5, "/", "y.txt", "y");
    textSize["size"] = "1";
    const Json::Value answer = Manifest({FileEntry(1, "/../../", "escape.txt", "x"), FileEntry(2, "/", "..", "x"),
                                         FileEntry(3, "/a\\b/", "c.txt", "x"), noHash, textSize});
    ASSERT_EQ(answer["files"].size(), 5u);
    for (const Json::Value& file : answer["files"]) {
        EXPECT_EQ(file["upload_code"].asInt(), 0);
        EXPECT_EQ(file["reason_severity"].asInt(), 2);
    }
    for (const char* action : {"fs/listing.json", "fs/delete.json", "fs/mkdir.json"}) {
        Json::Value msg;
        msg["message_id"] = std::string(action) == "fs/listing.json" ? 600000
                            : std::string(action) == "fs/delete.json" ? 800000 : 820000;
        msg["skybin_account"] = account;
        msg["path"] = "/../outside";
        msg["recursive"] = 1;
        EXPECT_EQ(Call(action, msg)["response"]["status"].asString(), "failed") << action;
    }
    EXPECT_FALSE(fs::exists(root.path().parent_path() / "outside"));
    EXPECT_FALSE(fs::exists(root / "sites" / "outside"));
    EXPECT_FALSE(fs::exists(root / "escape.txt"));
}

TEST_F(StandInTest, ProtocolErrorsUseTheHeadersEnvelope) {
    Start();
    Login();
    struct Case {
        const char* label;
        std::string action;
        std::string body;
        HttpOptions options;
        int code;
    };
    Json::Value unknown;
    unknown["message_id"] = 100000;
    unknown["session_id"] = "0123456789abcdef0123456789abcdef";
    Json::Value other;
    other["message_id"] = 100000;
    other["session_id"] = session;
    const std::vector<Case> cases = {
        {"bad credentials", "index.json", R"({"message_id":100})", {"me@example.com", "nope", ""}, 401},
        {"unknown user", "index.json", R"({"message_id":100})", {"who@example.com", "x", ""}, 401},
        {"unknown session", "user/info.json", Msg(unknown), kMe, 440},
        {"no session", "user/info.json", R"({"message_id":100000})", kMe, 440},
        {"not json", "index.json", "{\"message_id\":", kMe, 1},
        {"not an object", "index.json", "[100]", kMe, 1},
        {"no message id", "index.json", R"({"x":1})", kMe, 1},
        {"huge message id", "index.json", R"({"message_id":1e300})", kMe, 1},
        {"wrong action", "sync/close.json", R"({"message_id":100})", kMe, 2},
        {"no credentials", "user/info.json", Msg(other), {}, 401},
    };
    for (const Case& c : cases) {
        const HttpReply reply = PostMessage(Api(c.action), c.body, c.options);
        const Json::Value v = Parse(reply.body);
        EXPECT_FALSE(v.isMember("response")) << c.label;
        EXPECT_EQ(v["headers"]["status"].asString(), "failed") << c.label;
        EXPECT_EQ(v["headers"]["errors"][0]["error_code"].asInt(), c.code) << c.label << ": " << reply.body;
    }
    const HttpReply empty = PostRaw(Api("index.json"), "", "");
    EXPECT_EQ(Parse(empty.body)["headers"]["errors"][0]["error_code"].asInt(), 1);
    const std::string log = server->Stop();
    EXPECT_EQ(log.find("secret1"), std::string::npos);
    EXPECT_EQ(log.find("nope"), std::string::npos);
}

TEST_F(StandInTest, AFullAccountRefusesFilesAsWarningsAndThenTheClose) {
    Start({"--quota-bytes", "20"});
    Login();
    const Json::Value answer = Manifest({FileEntry(1, "/", "small.txt", "0123456789"),
                                         FileEntry(2, "/", "big.txt", std::string(15, 'b'))});
    EXPECT_EQ(answer["files"][0]["upload_code"].asInt(), 1);
    EXPECT_EQ(answer["files"][1]["upload_code"].asInt(), 0);
    EXPECT_EQ(answer["files"][1]["reason_code"].asInt(), 507);
    EXPECT_EQ(answer["files"][1]["reason_severity"].asInt(), 1);
    Put(answer["files"][0]["upload_url"].asString(), "0123456789", kMe);
    const Json::Value close = Close(1);
    EXPECT_EQ(close["status"].asString(), "failed");
    EXPECT_EQ(close["errors"][0]["error_code"].asInt(), 507);
    EXPECT_EQ(close["errors"][0]["error_description"].asString(), "Your account is full.");
    EXPECT_FALSE(fs::exists(root / "sites" / "me" / "small.txt"));
}

TEST_F(StandInTest, TheAccountQuotaCountsEveryOpenTransaction) {
    Start({"--quota-bytes", "20"});
    Login();
    const std::string first = session;
    const Json::Value reserved = Manifest({FileEntry(1, "/", "a.txt", std::string(15, 'a'))});
    ASSERT_EQ(reserved["files"][0]["upload_code"].asInt(), 1);

    // A second session of the same user cannot reserve the same room again.
    session.clear();
    Login();
    const std::string second = session;
    const Json::Value refused = Manifest({FileEntry(1, "/", "b.txt", std::string(15, 'b'))});
    EXPECT_EQ(refused["files"][0]["upload_code"].asInt(), 0);
    EXPECT_EQ(refused["files"][0]["reason_code"].asInt(), 507);

    session = first;
    Put(reserved["files"][0]["upload_url"].asString(), std::string(15, 'a'), kMe);
    EXPECT_EQ(Close(1)["status"].asString(), "success");
    session = second;
    EXPECT_EQ(Close(1)["errors"][0]["error_code"].asInt(), 507);
    EXPECT_TRUE(fs::exists(root / "sites" / "me" / "a.txt"));
    EXPECT_FALSE(fs::exists(root / "sites" / "me" / "b.txt"));
}

TEST_F(StandInTest, RefusesABodyItsSenderMayNotSendBeforeReadingIt) {
    Start({"--max-body-bytes", "100000"});
    Login();
    const Json::Value answer = Manifest({FileEntry(1, "/", "a.txt", "12345")});
    const std::string uploadPath = answer["files"][0]["upload_url"].asString().substr(server->BaseUrl().size());
    const std::string me = "Authorization: Basic bWVAZXhhbXBsZS5jb206c2VjcmV0MQ==\r\n";    // me@example.com:secret1
    const std::string wrong = "Authorization: Basic bWVAZXhhbXBsZS5jb206d3Jvbmc=\r\n";    // me@example.com:wrong
    struct Case {
        const char* label;
        std::string head;  // request line and headers; the body they announce is never sent
        const char* status;
        const char* code;
    };
    const std::vector<Case> cases = {
        {"anonymous", "POST /api/skybin/index.json HTTP/1.1\r\nContent-Length: 2000000000\r\n", "413", "1"},
        {"wrong password", "POST /api/skybin/user/info.json HTTP/1.1\r\n" + wrong + "Content-Length: 2000000\r\n",
         "413", "1"},
        {"over --max-body-bytes", "POST /api/skybin/user/info.json HTTP/1.1\r\n" + me + "Content-Length: 100001\r\n",
         "413", "1"},
        {"upload, wrong password", "PUT " + uploadPath + " HTTP/1.1\r\n" + wrong + "Content-Length: 5\r\n", "401",
         "401"},
        {"upload, unknown address", "PUT /upload/0123456789abcdef0123456789abcdef HTTP/1.1\r\n" + me +
                                        "Content-Length: 2000000000\r\n", "404", "404"},
        {"upload, not the manifest's size", "PUT " + uploadPath + " HTTP/1.1\r\n" + me + "Content-Length: 2000000000\r\n",
         "200", "413"},
        {"upload, waiting for 100 Continue",
         "PUT " + uploadPath + " HTTP/1.1\r\n" + wrong + "Expect: 100-continue\r\nContent-Length: 5\r\n", "401", "401"},
    };
    for (const Case& c : cases) {
        const std::string reply =
            Exchange(server->Port(), c.head + "Host: 127.0.0.1\r\n\r\n", std::chrono::seconds(10));
        EXPECT_EQ(reply.rfind(std::string("HTTP/1.1 ") + c.status, 0), 0u) << c.label << ": " << reply;
        EXPECT_NE(reply.find(std::string("\"error_code\":") + c.code + ","), std::string::npos) << c.label << ": " << reply;
    }
    // A chunked upload is read no further than the manifest's size.
    const Json::Value longer = Parse(Put(server->BaseUrl() + uploadPath, std::string(300000, 'x'), kMe, true).body);
    EXPECT_EQ(longer["response"]["errors"][0]["error_code"].asInt(), 413);
    EXPECT_EQ(Parse(Put(server->BaseUrl() + uploadPath, "12345", kMe).body)["response"]["status"], "success");
}

TEST_F(StandInTest, ATransactionIdleForTooLongIsDroppedWithItsSession) {
    Start({"--idle-transaction-seconds", "3"});
    Login();
    const std::string idle = session;
    const Json::Value staged = Manifest({FileEntry(1, "/", "idle.txt", "idle")});
    Put(staged["files"][0]["upload_url"].asString(), "idle", kMe);
    session.clear();
    Login();
    const std::string busy = session;
    const Json::Value kept = Manifest({FileEntry(1, "/", "busy.txt", "busy")});

    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Put(kept["files"][0]["upload_url"].asString(), "busy", kMe);
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));

    Json::Value close;
    close["message_id"] = 400000;
    close["reason_code"] = 1;
    close["session_id"] = idle;
    EXPECT_EQ(Call("sync/close.json", close)["headers"]["errors"][0]["error_code"].asInt(), 440);
    close["session_id"] = busy;
    EXPECT_EQ(Call("sync/close.json", close)["response"]["status"].asString(), "success");
    EXPECT_FALSE(fs::exists(root / "sites" / "me" / "idle.txt"));
    EXPECT_TRUE(fs::exists(root / "sites" / "me" / "busy.txt"));
    EXPECT_TRUE(fs::is_empty(root / "staging"));
}

TEST_F(StandInTest, ASlowLoginHoldsUpNoOtherRequest) {
    Start({"--fault", "slow-login:4000"});
    std::thread slow([this] {
        EXPECT_EQ(PostMessage(Api("index.json"), R"({"message_id":100})", {"me@example.com", "wrong", ""}).status, 401);
    });
    // Give the slow login a head start; an anonymous connect then answers at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    HttpOptions anonymous;
    anonymous.timeoutMs = 2500;
    const HttpReply reply = PostMessage(Api("index.json"), R"({"message_id":100})", anonymous);
    EXPECT_EQ(reply.curlCode, 0);
    EXPECT_EQ(Parse(reply.body)["response"]["message_id"].asInt(), 100100);
    slow.join();
}

TEST_F(StandInTest, FaultSwitches) {
    struct Case {
        std::vector<std::string> faults;
        std::function<void(StandInTest&)> check;
    };
    const std::vector<Case> cases = {
        {{"--fault", "html"},
         [](StandInTest& t) {
             const HttpReply reply = PostMessage(t.Api("index.json"), R"({"message_id":100})", kMe);
             EXPECT_EQ(reply.body.rfind("<!DOCTYPE", 0), 0u);
         }},
        {{"--fault", "upload-fail"},
         [](StandInTest& t) {
             t.Login();
             const Json::Value answer = t.Manifest({FileEntry(1, "/", "a.txt", "a")});
             const Json::Value reply = Parse(Put(answer["files"][0]["upload_url"].asString(), "a", kMe).body);
             EXPECT_EQ(reply["response"]["message_id"].asInt(), 300200);
             EXPECT_EQ(reply["response"]["status"].asString(), "failed");
         }},
        {{"--fault", "refuse-close"},
         [](StandInTest& t) {
             t.Login();
             EXPECT_EQ(t.Close(1)["errors"][0]["error_code"].asInt(), 507);
         }},
        {{"--fault", "expire-session:1"},
         [](StandInTest& t) {
             Json::Value msg;
             msg["message_id"] = 100;
             t.session = t.Call("index.json", msg)["response"]["session_id"].asString();
             msg["message_id"] = 100000;
             EXPECT_EQ(t.Call("user/info.json", msg)["headers"]["errors"][0]["error_code"].asInt(), 440);
         }},
        {{"--fault", "drop:1"},
         [](StandInTest& t) {
             EXPECT_EQ(PostMessage(t.Api("index.json"), R"({"message_id":100})", kMe).curlCode, 0);
             EXPECT_NE(PostMessage(t.Api("index.json"), R"({"message_id":100})", kMe).curlCode, 0);
         }},
        {{"--fault", "stall:300"},
         [](StandInTest& t) {
             EXPECT_EQ(PostMessage(t.Api("index.json"), R"({"message_id":100})", kMe).status, 200);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults.back());
        session.clear();
        Start(c.faults);
        c.check(*this);
        server->Stop();
    }
}

TEST_F(StandInTest, AccountsAndSitesSurviveARestart) {
    Start();
    Login();
    const Json::Value answer = Manifest({FileEntry(1, "/", "index.html", "kept")});
    Put(answer["files"][0]["upload_url"].asString(), "kept", kMe);
    ASSERT_EQ(Close(1)["status"].asString(), "success");
    server->Stop();

    // Restarted without --user: the account and its password hash persist.
    server = std::make_unique<SkybinLocal>(std::vector<std::string>{"--root", root.path().string()});
    ASSERT_TRUE(server->Started());
    EXPECT_EQ(SiteFile(""), "kept");
    session.clear();
    Login();
    const std::string stored = testing_support::readFile(root / "accounts.json");
    EXPECT_EQ(stored.find("secret1"), std::string::npos) << "passwords are stored hashed";

    // A corrupt account file stops the start and is left as it was.
    server->Stop();
    testing_support::writeFile(root / "accounts.json", "{corrupt");
    const RunResult run = RunSkybinLocal({"--root", root.path().string(), "--port", "0"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(testing_support::readFile(root / "accounts.json"), "{corrupt");
}

TEST_F(StandInTest, ServesHttpsWithItsOwnCertificate) {
    TempDir certs;
    ASSERT_EQ(RunSkybinLocal({"--make-cert", certs.path().string()}).exitCode, 0);
    const std::string crt = (certs / "skybin-local.crt").string();
    EXPECT_EQ(fs::status(certs / "skybin-local.key").permissions() & fs::perms::group_all, fs::perms::none);
    Start({"--tls-cert", crt, "--tls-key", (certs / "skybin-local.key").string()});
    ASSERT_EQ(server->BaseUrl().rfind("https://127.0.0.1:", 0), 0u);
    HttpOptions options = kMe;
    options.caFile = crt;
    const HttpReply reply = PostMessage(Api("index.json"), R"({"message_id":100})", options);
    EXPECT_EQ(reply.curlCode, 0);
    EXPECT_EQ(Parse(reply.body)["response"]["message_id"].asInt(), 100100);
    // Without the certificate as CA the peer check fails, as it should.
    EXPECT_NE(PostMessage(Api("index.json"), R"({"message_id":100})", kMe).curlCode, 0);
}

TEST_F(StandInTest, FileOperationsOnThePublishedSite) {
    Start();
    Login();
    std::vector<Json::Value> files;
    for (int i = 0; i < 120; ++i) files.push_back(FileEntry(i + 1, "/many/", "f" + std::to_string(1000 + i), "x"));
    const Json::Value answer = Manifest(files);
    ASSERT_EQ(answer["files"].size(), 120u) << Msg(answer);
    for (const Json::Value& f : answer["files"])
        ASSERT_EQ(Parse(Put(f["upload_url"].asString(), "x", kMe).body)["response"]["status"], "success") << Msg(f);
    ASSERT_EQ(Close(1)["status"].asString(), "success");
    ASSERT_TRUE(fs::is_directory(root / "sites" / "me" / "many"));

    Json::Value msg;
    msg["message_id"] = 210000;
    msg["skybin_account"] = account;
    msg["path"] = "/many";
    msg["hash"] = 1;
    Json::Value page = Call("sync/download_folder.json", msg)["response"];
    EXPECT_EQ(page["files"].size(), 100u);
    EXPECT_EQ(page["pagination"]["total_pages"].asInt(), 2);
    EXPECT_EQ(page["files"][0]["hash"].asString(), TwMd5OfBytes("x"));
    msg["page"] = 2;
    page = Call("sync/download_folder.json", msg)["response"];
    EXPECT_EQ(page["files"].size(), 20u) << Msg(page);

    Json::Value del;
    del["message_id"] = 800000;
    del["skybin_account"] = account;
    del["path"] = "/many";
    del["recursive"] = 0;
    EXPECT_EQ(Call("fs/delete.json", del)["response"]["status"].asString(), "failed") << "not empty";
    del["recursive"] = 1;
    EXPECT_EQ(Call("fs/delete.json", del)["response"]["status"].asString(), "success") << Msg(Call("fs/delete.json", del));
    del["path"] = "/";
    EXPECT_EQ(Call("fs/delete.json", del)["response"]["status"].asString(), "failed") << "the root stays";
    EXPECT_FALSE(fs::exists(root / "sites" / "me" / "many"));

    // Another user's hosting account is out of reach.
    Json::Value list;
    list["message_id"] = 600000;
    list["skybin_account"] = 999;
    list["path"] = "/";
    EXPECT_EQ(Call("fs/listing.json", list)["response"]["status"].asString(), "failed");
}

}  // namespace
