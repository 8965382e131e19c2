// The client's messages, built by its factory and sent the way its jobs send
// them, answered by skybin-local and read back through the client's parser:
// every message of the catalogue, and the account module's requests.
#include "SkybinLocalHarness.h"
#include "TestSupport.h"
#include "TwAccountRequests.h"
#include "TwHostingMessageFactory.h"
#include "TwHostingMessageIds.h"
#include "TwHostingUrls.h"
#include "TwJsonValues.h"
#include "TwMd5.h"
#include "TwReplyParser.h"
#include "TwSyncListFromDescription.h"

#include <gtest/gtest.h>

#include <regex>

using namespace skybin_test;

namespace {

const std::string kUser = "me@example.com";
// Holds @, :, / and #, which all have meaning inside a URL, so the credentials in the built URL
// must survive them.
const std::string kPassword = "p@ss:w/rd#1";

// Each test gets a fresh server root and a skybin-local process with one user. built starts as the
// base API URL carrying that user's credentials, and actions stays empty until a connect reply
// fills it.
class ConformanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<SkybinLocal>(
            std::vector<std::string>{"--root", root.path().string(), "--user", kUser + ":" + kPassword});
        // An assertion in SetUp ends the test before any message is sent to a server that failed
        // to start.
        ASSERT_TRUE(server->Started());
        factory.Init("FOLIODESK", "0.1", "", "", "");
        built = TwBuildHostingUrl(wxString::FromUTF8(server->BaseUrl() + "/api/skybin/"), "", false,
                                  wxString::FromUTF8(kUser), wxString::FromUTF8(kPassword));
    }

    // Sends a message to the built URL plus its action path (and the final
    // "/" the engine adds), parses the reply and moves to its "response".
    Json::Value Send(const std::string& text, int messageId, int expectedReply) {
        // The URL is looked up in the action map, so every Send except the first connect depends
        // on actions.Replace having run.
        const wxString url = actions.MessageUrl(built, messageId);
        EXPECT_FALSE(url.empty()) << "no action for " << messageId;
        const HttpReply reply = PostMessage(std::string(url.utf8_str()) + "/", text);
        // curlCode 0 only shows the transport worked; Read checks the content.
        EXPECT_EQ(reply.curlCode, 0);
        return Read(reply.body, expectedReply);
    }

    // Checks the envelope that every reply shares: a parse, the expected reply id, a "response"
    // object with status "success" and a string session_id. It returns that object. These are
    // EXPECTs, so a bad reply is reported and the test goes on.
    Json::Value Read(const std::string& body, int expectedReply) {
        TwReplyParser parser;
        EXPECT_TRUE(parser.Parse(body)) << body;
        EXPECT_EQ(parser.GetMsgId(), expectedReply) << body;
        EXPECT_TRUE(parser.SetRoot("response")) << body;
        const Json::Value root = parser.GetRoot();
        EXPECT_EQ(root["status"].asString(), "success") << body;
        EXPECT_TRUE(root["session_id"].isString()) << body;
        return root;
    }

    testing_support::TempDir root;
    std::unique_ptr<SkybinLocal> server;
    TwHostingMessageFactory factory;
    TwActionMap actions;
    // The credentialled URL that Send posts to; tests replace it when an account's api_url or new
    // credentials take over.
    wxString built;
};

bool SafeAddress(const std::string& url) {
    static const std::regex pattern(R"(^https?://[A-Za-z0-9.:-]+/[A-Za-z0-9._/~-]*$)");
    return std::regex_match(url, pattern);
}

TEST_F(ConformanceTest, EveryLibraryMessageIsAnsweredWithTheFieldsTheClientReads) {
    // 100: connect; the reply lists every action, its own included.
    Json::Value reply = Send(factory.MakeConnectMsg(), HOSTING_MSG_CONNECT, HOSTING_REPLY_CONNECT);
    // Every later Send looks its action path up in this map.
    actions.Replace(reply);
    // Each catalogue id must have an action path made only of letters, digits, '.', '_', '/' and
    // '~'.
    for (const int id : {100, 100000, 500000, 200000, 210000, 300000, 400000, 600000, 700000, 800000, 810000, 820000}) {
        ASSERT_TRUE(actions.Has(id)) << id;
        EXPECT_TRUE(std::regex_match(actions.Get(id), std::regex("[A-Za-z0-9._/~]+"))) << actions.Get(id);
    }
    // Every message after this carries the session id from the connect reply.
    factory.SetSessionId(reply["session_id"].asString());

    // 100000: user information with the hosting accounts.
    reply = Send(factory.MakeFetchUserInfoMsg(), HOSTING_MSG_USER_INFO, HOSTING_REPLY_USER_INFO);
    ASSERT_TRUE(reply["user_account"].isObject());
    ASSERT_TRUE(reply["skybin_accounts"].isArray());
    // The server was started with a single user, so exactly one hosting account is expected.
    ASSERT_EQ(reply["skybin_accounts"].size(), 1u);
    const Json::Value account = reply["skybin_accounts"][0];
    EXPECT_TRUE(account["id"].isInt());
    for (const char* key : {"slug", "publish_url", "api_url", "status", "type", "stream_activated", "site_url"})
        EXPECT_TRUE(account[key].isString()) << key;
    EXPECT_TRUE(account["expires_on"].isIntegral());
    EXPECT_EQ(account["site_url"], account["publish_url"]);
    EXPECT_EQ(account["status"].asString(), "active");
    EXPECT_TRUE(SafeAddress(account["publish_url"].asString()));
    EXPECT_TRUE(SafeAddress(account["api_url"].asString()));
    const int accountId = account["id"].asInt();
    // From here on, messages go to the account's own api_url with the same credentials, not to the
    // base URL.
    built = TwBuildHostingUrl(wxString::FromUTF8(account["api_url"].asString()), "", false, wxString::FromUTF8(kUser),
                              wxString::FromUTF8(kPassword));

    // 200000: a manifest page; the new file gets an upload address.
    TwSyncList list;
    // One in-memory page of 24 bytes plus one folder entry; the manifest reply must list both.
    auto page = std::make_unique<TwSyncEntry>(TwSyncList::NextId(), wxFileName("index.html"), FT_BUFFER, "");
    page->SetBuffer("<html>conformance</html>");
    const unsigned long pageId = page->GetId();
    list.AddFileItem(std::move(page));
    list.AddFileItem(std::make_unique<TwSyncEntry>(TwSyncList::NextId(), wxFileName::DirName("/tmp/images"), FT_FOLDER, ""));
    factory.SetSyncContext("/", true);
    reply = Send(factory.MakeManifestMsg(list, TwHostingMessageFactory::kManifestPageSize, accountId, 24), HOSTING_MSG_MANIFEST,
                 HOSTING_REPLY_MANIFEST);
    ASSERT_TRUE(reply["files"].isArray());
    ASSERT_EQ(reply["files"].size(), 2u);
    std::string uploadUrl;
    for (const Json::Value& file : reply["files"]) {
        EXPECT_TRUE(file["id"].isUInt64());
        EXPECT_TRUE(file["upload_code"].isInt());
        if (file["id"].asUInt64() == pageId) {
            // Only the new page needs an upload address; the folder entry gets code 0.
            EXPECT_EQ(file["upload_code"].asInt(), 1);
            uploadUrl = file["upload_url"].asString();
        } else {
            EXPECT_EQ(file["upload_code"].asInt(), 0);
        }
    }
    ASSERT_TRUE(SafeAddress(uploadUrl)) << uploadUrl;

    // The upload itself (a PUT to the address with the credentials) answers 300200.
    const std::string transferUrl(TwBuildHostingUrl(wxString::FromUTF8(uploadUrl), "", false, wxString::FromUTF8(kUser),
                                                    wxString::FromUTF8(kPassword)).utf8_str());
    // The PUT reply is an envelope of its own, checked with the after-upload reply id.
    HttpReply put = Put(transferUrl + "/", "<html>conformance</html>");
    Read(put.body, HOSTING_REPLY_AFTER_UPLOAD);

    // 300000: an upload request for one more entry.
    TwSyncEntry extra(TwSyncList::NextId(), wxFileName("extra.css"), FT_BUFFER, "");
    extra.SetBuffer("p{}");
    reply = Send(factory.MakeRequestUploadMsg(extra, 1, ""), HOSTING_MSG_REQUEST_UPLOAD, HOSTING_REPLY_REQUEST_UPLOAD);
    EXPECT_EQ(reply["upload_code"].asInt(), 1);
    EXPECT_EQ(reply["id"].asUInt64(), extra.GetId());
    put = Put(std::string(TwBuildHostingUrl(wxString::FromUTF8(reply["upload_url"].asString()), "", false,
                                            wxString::FromUTF8(kUser), wxString::FromUTF8(kPassword))
                              .utf8_str()),
              "p{}", {}, true);
    Read(put.body, HOSTING_REPLY_AFTER_UPLOAD);

    // 400000: the close publishes the transaction.
    Send(factory.MakeCloseSessionMsg(1), HOSTING_MSG_CLOSE_SESSION, HOSTING_REPLY_CLOSE_SESSION);
    // The page is served at publish_url only after the close, so this shows the close published
    // the transaction.
    EXPECT_EQ(Get(account["publish_url"].asString() + "/").body, "<html>conformance</html>");

    // 600000 and the free-form command message.
    reply = Send(factory.MakeFetchDirListingMsg(accountId, "/"), HOSTING_MSG_DIR_LISTING, HOSTING_REPLY_DIR_LISTING);
    // Two entries in the listing of "/"; the create, move and delete steps further down must bring
    // it back to two.
    EXPECT_EQ(reply["files"].size(), 2u);
    std::string command;
    // A free-form message built from an id and a raw JSON parameter string must get the same
    // listing reply as the dedicated one.
    ASSERT_TRUE(factory.MakeCommandMsg(accountId, HOSTING_MSG_DIR_LISTING, R"({"path": "/"})", command));
    Send(command, HOSTING_MSG_DIR_LISTING, HOSTING_REPLY_DIR_LISTING);

    // 210000: a folder download page, read by the download list.
    reply = Send(factory.MakeDownloadFolderMsg(accountId, "/", true, -1), HOSTING_MSG_DOWNLOAD_FOLDER,
                 HOSTING_REPLY_DOWNLOAD_FOLDER);
    // Everything fits on one page.
    EXPECT_EQ(reply["pagination"]["page"].asInt(), 1);
    EXPECT_EQ(reply["pagination"]["total_pages"].asInt(), 1);
    TwSyncSettings settings;
    settings.localRoot = "/tmp/target";
    settings.download = true;
    TwSyncListForDownload download(settings);
    // The reply goes to the download list as compact JSON text; its last item must carry the
    // uploaded page's MD5 and length (24 bytes).
    ASSERT_TRUE(download.FillList(wxString::FromUTF8(TwJson::Compact(reply)), ""));
    ASSERT_EQ(download.GetCount(false), 2u);
    EXPECT_EQ(download.GetItems().back()->GetRemoteHash(), TwMd5OfBytes("<html>conformance</html>"));
    EXPECT_EQ(download.GetItems().back()->GetSize(), 24);

    // 700000: the file arrives as an attachment.
    const HttpReply file = PostMessage(std::string(actions.MessageUrl(built, HOSTING_MSG_GET_FILE).utf8_str()) + "/",
                                       factory.MakeGetFileMsg(accountId, "/index.html"));
    EXPECT_EQ(file.body, "<html>conformance</html>");
    EXPECT_NE(file.headers.find("Content-Disposition: attachment; filename=\"index.html\""), std::string::npos);

    // 820000, 810000, 800000.
    Send(factory.MakeCreateDirMsg(accountId, "/old", false, "0755"), HOSTING_MSG_CREATE_DIR, HOSTING_REPLY_CREATE_DIR);
    Send(factory.MakeMoveMsg(accountId, "/old", "/new"), HOSTING_MSG_MOVE, HOSTING_REPLY_MOVE);
    Send(factory.MakeDeleteMsg(accountId, "/new", false), HOSTING_MSG_DELETE, HOSTING_REPLY_DELETE);
    reply = Send(factory.MakeFetchDirListingMsg(accountId, "/"), HOSTING_MSG_DIR_LISTING, HOSTING_REPLY_DIR_LISTING);
    EXPECT_EQ(reply["files"].size(), 2u);
}

// Connects without credentials in the URL, asks for a new account, then logs in with the e-mail
// and password from the reply.
TEST_F(ConformanceTest, AccountCreationWithoutCredentials) {
    built = wxString::FromUTF8(server->BaseUrl() + "/api/skybin/");
    Json::Value reply = Send(factory.MakeConnectMsg(), HOSTING_MSG_CONNECT, HOSTING_REPLY_CONNECT);
    actions.Replace(reply);
    factory.SetSessionId(reply["session_id"].asString());
    reply = Send(factory.MakeCreateAccountMsg(), HOSTING_MSG_CREATE_ACCOUNT, HOSTING_REPLY_CREATE_ACCOUNT);
    ASSERT_TRUE(reply["user_account"]["email_address"].isString());
    ASSERT_TRUE(reply["user_account"]["password"].isString());
    ASSERT_TRUE(reply.isMember("skybin_account"));
    // The new user logs in with what the reply gave.
    built = TwBuildHostingUrl(wxString::FromUTF8(server->BaseUrl() + "/api/skybin/"), "", false,
                              wxString::FromUTF8(reply["user_account"]["email_address"].asString()),
                              wxString::FromUTF8(reply["user_account"]["password"].asString()));
    reply = Send(factory.MakeFetchUserInfoMsg(), HOSTING_MSG_USER_INFO, HOSTING_REPLY_USER_INFO);
    EXPECT_EQ(reply["skybin_accounts"].size(), 1u);
}

// Account requests go straight to host plus their own path with their own authorization, bypassing
// the action map. ReadReply decides success.
TEST_F(ConformanceTest, AccountModuleRequests) {
    const std::string host = server->BaseUrl();
    auto send = [&](const TwAccountRequest& request, Json::Value& response) {
        const HttpReply reply = PostRaw(host + request.path, request.body, request.authorization);
        EXPECT_EQ(reply.curlCode, 0);
        return TwAccountRequests::ReadReply(reply.body, response);
    };
    Json::Value response;
    ASSERT_TRUE(send(TwAccountRequests::AccountList(kUser, kPassword), response));
    ASSERT_TRUE(response["user_account"].isObject());
    for (const char* key : {"name_first", "name_last"}) EXPECT_TRUE(response["user_account"][key].isString());
    for (const char* key : {"storage_limit", "storage_available", "storage_used"})
        EXPECT_TRUE(response["user_account"][key].isIntegral());
    ASSERT_EQ(response["skybin_accounts"].size(), 1u);
    const Json::Value account = response["skybin_accounts"][0];
    EXPECT_EQ(account["site_url"], account["publish_url"]);
    EXPECT_TRUE(account["default"].isBool());
    EXPECT_TRUE(account["site_activated"].asBool());
    const int64_t id = account["id"].asInt64();

    // A wrong password must make ReadReply report failure.
    EXPECT_FALSE(send(TwAccountRequests::AccountList(kUser, "wrong"), response));

    // The title and body contain &, quotes, <, > and /, and the edit brings in a non-ASCII é that
    // must appear verbatim in the served page.
    ASSERT_TRUE(send(TwAccountRequests::AddPost(kUser, kPassword, id, "Hello & \"welcome\"", "a/b <c>"), response));
    const int64_t postId = response["id"].asInt64();
    EXPECT_TRUE(SafeAddress(response["url"].asString()));
    ASSERT_TRUE(send(TwAccountRequests::EditPost(kUser, kPassword, id, "T", "Edited é", postId), response));
    EXPECT_NE(Get(response["url"].asString()).body.find("Edited é"), std::string::npos);
    EXPECT_TRUE(send(TwAccountRequests::DeletePost(kUser, kPassword, id, postId), response));
    // Deleting the same post a second time must fail.
    EXPECT_FALSE(send(TwAccountRequests::DeletePost(kUser, kPassword, id, postId), response));

    ASSERT_TRUE(send(TwAccountRequests::CreateAccount("", "", "new+1@example.com", "secret!/:", "new-site"), response));
    EXPECT_TRUE(send(TwAccountRequests::AccountList("new+1@example.com", "secret!/:"), response));
    EXPECT_EQ(response["skybin_accounts"][0]["slug"].asString(), "new-site");
    // A second account asking for the slug "new-site", already taken, is refused with error code
    // 1002 in errors[0].
    EXPECT_FALSE(send(TwAccountRequests::CreateAccount("", "", "other@example.com", "secret12", "new-site"), response));
    EXPECT_EQ(response["errors"][0]["error_code"].asInt(), 1002);
}

}  // namespace
