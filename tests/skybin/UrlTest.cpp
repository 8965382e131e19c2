/*
 * Unit tests for the hosting-service helpers: URL building with percent-encoded credentials, path
 * and credential encodings, credential stripping, the action map that turns message ids into URLs,
 * and the account request builder with its JSON bodies, Basic authorization and reply check. Each
 * check compares against a fixed expected string, so any change to an encoding rule or field order
 * fails here.
 */
#include "TwAccountRequests.h"
#include "TwHostingUrls.h"
#include "TwJsonValues.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlTest, BuildUrlPutsEncodedCredentialsAndPath) {
    struct Case {
        const char* base;
        const char* path;
        bool encode;
        const char* user;
        const char* password;
        const char* expected;
    };
    // The table pins these rules. A base without a scheme yields an empty string. Base and path
    // are joined with exactly one slash whether or not the base ends in one. A user without a
    // password gives "me@" with no colon. ':', '@' and '/' in credentials are escaped. With encode
    // set, spaces stay, and '-' and '?' are escaped only before the last '?', which starts a query
    // that is kept as is.
    const Case cases[] = {
        {"127.0.0.1:8787/api", "x", false, "u", "p", ""},
        {"http://h/api/", "x", false, "", "", "http://h/api/x"},
        {"http://h/api", "x", false, "", "", "http://h/api/x"},
        {"http://h/api/", "", false, "", "", "http://h/api/"},
        {"http://h/api/", "index.json", false, "me", "", "http://me@h/api/index.json"},
        {"http://h/api/", "", false, "a:b@c", "p@ss:w/rd", "http://a%3Ab%40c:p%40ss%3Aw%2Frd@h/api/"},
        {"http://h/a b?q=1 2", "", true, "", "", "http://h/a b?q=1 2"},
        {"http://h/a-b?x?q=1", "", true, "", "", "http://h/a%2Db%3Fx?q=1"},
        {"https://h/up/tok", "", false, "u", "p", "https://u:p@h/up/tok"},
    };
    // The streamed base and path name the failing row, since every row runs even after one fails.
    for (const Case& c : cases)
        EXPECT_EQ(TwBuildHostingUrl(c.base, c.path, c.encode, c.user, c.password), c.expected) << c.base << " " << c.path;
}

TEST(UrlTest, EncodingsAndCredentialStripping) {
    // Path encoding keeps spaces and '.' but escapes '-' and '?'; multibyte characters become one
    // uppercase %XX per UTF-8 byte.
    EXPECT_EQ(TwUrlEncodePath("a b-c.txt"), "a b%2Dc.txt");
    EXPECT_EQ(TwUrlEncodePath("x?y"), "x%3Fy");
    EXPECT_EQ(TwUrlEncodePath(wxString::FromUTF8("\xC3\xA9t\xC5\x82")), "%C3%A9t%C5%82");
    EXPECT_EQ(TwUrlEncodeCredential("a@b"), "a%40b");
    // Credential encoding differs from path encoding: '-' and space stay, while '!', '#' and '%'
    // are escaped.
    EXPECT_EQ(TwUrlEncodeCredential("a- b!#%"), "a- b%21%23%25");
    // Only the user and password before the host are cut; an '@' later in the path stays, and text
    // without a scheme comes back unchanged.
    EXPECT_EQ(TwUrlWithoutCredentials("http://u%40x:secret@h:1/p@q"), "http://h:1/p@q");
    EXPECT_EQ(TwUrlWithoutCredentials("http://h/p"), "http://h/p");
    EXPECT_EQ(TwUrlWithoutCredentials("no scheme"), "no scheme");
}

TEST(UrlTest, ActionMapStartsWithConnectAndIsReplacedByTheConnectReply) {
    TwActionMap map;
    // A fresh map knows only id 100, the connect message.
    EXPECT_EQ(map.Get(100), "index.json");
    EXPECT_EQ(map.MessageUrl("http://h/api", 100), "http://h/api/index.json");
    // An id the map does not hold yields an empty URL rather than the bare base.
    EXPECT_EQ(map.MessageUrl("http://h/api/", 100000), "");
    Json::Value reply;
    ASSERT_TRUE(TwJson::Parse(R"({"actions": [{"id": 100000, "url": "user/info.json"}, {"id": "7", "url": "x"},
                                               {"id": 5}, 3, {"id": 200000, "url": "sync/manifest.json"}],
                                   "urls": [{"id": "sites", "path": "/sites/"}, {"id": 1, "path": "x"}]})",
                               reply));
    // Of the actions only entries with a numeric id and a url survive: the string id "7", the
    // entry without url and the bare 3 are dropped. Of the urls only the string id "sites" is
    // kept. The old id 100 is gone, so Replace discards rather than merges.
    map.Replace(reply);
    EXPECT_FALSE(map.Has(100));
    EXPECT_EQ(map.Actions().size(), 2u);
    EXPECT_EQ(map.MessageUrl("http://h/api/", 200000), "http://h/api/sync/manifest.json");
    EXPECT_EQ(map.NamedUrls().size(), 1u);
    EXPECT_EQ(map.NamedUrl("sites"), "/sites/");
    // A reply that is not an object leaves the map empty; it does not fall back to the connect
    // action until Reset.
    map.Replace(Json::Value("not an object"));
    EXPECT_TRUE(map.Actions().empty());
    map.Reset();
    EXPECT_TRUE(map.Has(100));
}

TEST(AccountRequestsTest, BodiesAreJsonInTheGivenOrderWithEncodedStrings) {
    const TwAccountRequest list = TwAccountRequests::AccountList("me@example.com", "pa:ss");
    EXPECT_EQ(list.path, "/api/skybin/user_accounts_list.json");
    // A body is "message=" followed by JSON whose header fields always come first, in this order.
    EXPECT_EQ(list.body,
              "message={\"message_id\":100000,\"message_version\":1,\"application_id\":\"PinwheelForiPhone\","
              "\"application_version\":\"1.0\"}");
    // The authorization is Base64 of user and password joined by one colon; a colon inside the
    // password is kept as is.
    EXPECT_EQ(list.authorization, "Basic " + TwAccountRequests::Base64("me@example.com:pa:ss"));

    const TwAccountRequest create =
        TwAccountRequests::CreateAccount("u", "p", "a+b@x.org", "q\"/\n&é", "my-site");
    // String values are JSON-escaped first and then percent-encoded, so the quote, slash and
    // newline each appear as %5C plus the escaped character, and non-ASCII text becomes its UTF-8
    // bytes.
    EXPECT_EQ(create.body,
              "message={\"message_id\":1500000,\"message_version\":1,\"application_id\":\"PinwheelForiPhone\","
              "\"application_version\":\"1.0\",\"email_address\":\"a%2Bb%40x.org\","
              "\"password\":\"q%5C%22%5C%2F%5Cn%26%C3%A9\",\"slug\":\"my-site\"}");
    // Only single fields are checked here: post_id closes the EditPost body, and DeletePost puts
    // the account and post id side by side.
    EXPECT_NE(TwAccountRequests::EditPost("u", "p", 12, "t", "c", 99).body.find("\"post_id\":99}"),
              std::string::npos);
    EXPECT_NE(TwAccountRequests::AddPost("u", "p", 12, "t", "c").body.find("\"message_id\":1200100"),
              std::string::npos);
    EXPECT_NE(TwAccountRequests::DeletePost("u", "p", 12, 5).body.find("\"skybin_account\":12,\"post_id\":5"),
              std::string::npos);
}

TEST(AccountRequestsTest, Base64AndReplies) {
    EXPECT_EQ(TwAccountRequests::Base64(""), "");
    // Padding grows the output to a multiple of four: one input byte gives two '=', two bytes give
    // one, six bytes give none.
    EXPECT_EQ(TwAccountRequests::Base64("f"), "Zg==");
    EXPECT_EQ(TwAccountRequests::Base64("fo"), "Zm8=");
    EXPECT_EQ(TwAccountRequests::Base64("foobar"), "Zm9vYmFy");
    EXPECT_EQ(TwAccountRequests::BasicAuthorization("Aladdin", "open sesame"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    Json::Value response;
    // ReadReply succeeds only when "response" is an object whose status is "success", and it hands
    // back that inner object, hence id 3.
    EXPECT_TRUE(TwAccountRequests::ReadReply(R"({"response": {"status": "success", "id": 3}})", response));
    EXPECT_EQ(response["id"].asInt(), 3);
    // A failed status, text that is not JSON and a "response" that is not an object all yield
    // false.
    EXPECT_FALSE(TwAccountRequests::ReadReply(R"({"response": {"status": "failed"}})", response));
    EXPECT_FALSE(TwAccountRequests::ReadReply("<html></html>", response));
    EXPECT_FALSE(TwAccountRequests::ReadReply(R"({"response": 5})", response));
}

}  // namespace
