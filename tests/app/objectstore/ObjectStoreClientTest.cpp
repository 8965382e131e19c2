// The object-storage client against a loopback HTTP server that plays a
// busy or strange storage: retries with back-off, each one signed afresh,
// and the sentences for what a storage (or something else) answers.
#include "../../transfer/LoopbackHttp.h"
#include "TwObjectStoreClient.h"
#include "TwObjectStoreErrors.h"
#include "TwSha256.h"
#include "TwText.h"

#include <gtest/gtest.h>

namespace {

// Path style puts the bucket in the URL path, which is why the handlers are registered under
// "/photos/…".
TwObjectStoreAddress addressAt(int port) {
    TwObjectStoreAddress address;
    address.bucket = "photos";
    address.endpoint = wxString::Format("http://127.0.0.1:%d", port);
    address.pathStyle = true;
    return address;
}

// The short first pause keeps the back-off waits quick. The next test counts four requests in all
// for four attempts, so the first try is one of the attempts.
TwObjectStoreClient::Options quickRetries() {
    TwObjectStoreClient::Options options;
    options.firstPause = std::chrono::milliseconds(10);
    options.attempts = 4;
    return options;
}

TEST(ObjectStoreClient, RetriesBusyRepliesEachSignedAfresh) {
    LoopbackServer loopback;
    std::mutex lock;
    std::vector<std::string> seen;  // authorization, content hash, body hash
    int calls = 0;
    // The first three calls fail (503, 500, then 503 with an S3 error body), so the client has to
    // retry three times before the fourth call gets 200.
    loopback.server().Put("/photos/a.txt", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard guard(lock);
        seen.push_back(request.get_header_value("Authorization") + "|" +
                       request.get_header_value("x-amz-content-sha256") + "|" + TwSha256Hex(request.body));
        switch (++calls) {
            case 1: response.status = 503; break;
            case 2: response.status = 500; break;
            case 3:
                response.status = 503;
                response.set_content("<Error><Code>SlowDown</Code></Error>", "application/xml");
                break;
            default: response.status = 200;
        }
    });
    ASSERT_TRUE(loopback.Start());
    TwObjectStoreClient client(addressAt(loopback.port()), {"KEYID", "SECRET", "us-east-1", "s3"}, quickRetries());
    TwObjectStoreRequest request;
    request.method = "PUT";
    request.key = "a.txt";
    request.body = "hello";
    const TwObjectStoreReply reply = client.run(request);
    EXPECT_TRUE(reply.ok);
    // Four recorded requests: three failed tries and the one that succeeded.
    ASSERT_EQ(seen.size(), 4u);
    for (const std::string& line : seen) {
        // Every retry must carry a fresh SigV4 Authorization for KEYID. Its content-hash header
        // and the hash of the body actually received must both equal the hash of "hello", so the
        // body is sent again in full. The secret itself must never show in the header.
        EXPECT_EQ(line.rfind("AWS4-HMAC-SHA256 Credential=KEYID/", 0), 0u) << line;
        EXPECT_NE(line.find("|" + TwSha256Hex("hello") + "|" + TwSha256Hex("hello")), std::string::npos) << line;
        EXPECT_EQ(line.find("SECRET"), std::string::npos);
    }
}

TEST(ObjectStoreClient, GivesUpAfterItsAttempts) {
    LoopbackServer loopback;
    std::atomic<int> calls{0};
    loopback.server().Get("/photos/a.txt", [&](const httplib::Request&, httplib::Response& response) {
        ++calls;
        response.status = 503;
    });
    ASSERT_TRUE(loopback.Start());
    TwObjectStoreClient client(addressAt(loopback.port()), {"KEYID", "SECRET", "us-east-1", "s3"}, quickRetries());
    TwObjectStoreRequest request;
    request.key = "a.txt";
    // The server always answers 503, so the client uses all four attempts and returns the last
    // reply with its status.
    const TwObjectStoreReply reply = client.run(request);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(calls.load(), 4);
    EXPECT_NE(TwUtf8(TwObjectStoreErrors::sentence(reply, client)).find("busy or failing"), std::string::npos);
}

TEST(ObjectStoreErrors, EachAnswerGetsASentence) {
    // Port 9000 is never contacted: sentence() builds its text only from the hand-made reply and
    // from the client's address and key ID.
    TwObjectStoreAddress address = addressAt(9000);
    address.region = "us-east-1";
    const TwObjectStoreClient client(address, {"KEYID", "SECRET", "us-east-1", "s3"}, {});
    // Builds an S3-style error document; `more` is placed after the Code element, for example a
    // Region.
    auto xml = [](const std::string& code, const std::string& more = {}) {
        return "<?xml version=\"1.0\"?><Error><Code>" + code + "</Code>" + more + "</Error>";
    };
    struct Case {
        long status;
        std::string body;
        std::map<std::string, std::string> headers;
        const char* sentence;
    } const cases[] = {
        {403, xml("SignatureDoesNotMatch"), {}, "secret access key does not belong to the access key ID \"KEYID\""},
        {403, xml("InvalidAccessKeyId"), {}, "does not know the access key ID \"KEYID\""},
        {404, xml("NoSuchBucket"), {}, "There is no bucket \"photos\""},
        {400, xml("AuthorizationHeaderMalformed", "<Region>eu-west-1</Region>"), {},
         "is in the region \"eu-west-1\", not \"us-east-1\""},
        {301, "", {{"x-amz-bucket-region", "ap-south-1"}, {"x-amz-request-id", "1"}}, "is in the region \"ap-south-1\""},
        {403, xml("AccessDenied"), {}, "may not do this in the bucket \"photos\""},
        {403, xml("RequestTimeTooSkewed"), {}, "clock is too far off"},
        // A web server, not a storage.
        {404, "<html><body>Not Found</body></html>", {}, "does not answer like S3-compatible storage"},
        {0, "", {}, "cannot be reached"},
    };
    // Each case is checked by substring, so a sentence may add more words around the expected
    // fragment. Status 0 stands for no answer at all.
    for (const Case& c : cases) {
        TwObjectStoreReply reply;
        reply.status = c.status;
        reply.body = c.body;
        reply.headers = c.headers;
        const std::string said = TwUtf8(TwObjectStoreErrors::sentence(reply, client));
        EXPECT_NE(said.find(c.sentence), std::string::npos) << said;
    }
}

TEST(ObjectStoreAddress, ParsesAndAddresses) {
    struct Case {
        const char* text;
        const char* bucket;  // null: refused
        const char* prefix;
    } const cases[] = {
        {"s3://photos/", "photos", ""},
        {"s3://photos", "photos", ""},
        {"S3://my.photos-1/trips/2024/", "my.photos-1", "trips/2024/"},
        {"s3://photos/a//b", nullptr, nullptr},
        {"s3://ph/", nullptr, nullptr},
        {"s3://Photos/", nullptr, nullptr},
        {"s3://photos/../x/", nullptr, nullptr},
        {"s3://photos/a%2Fb/", nullptr, nullptr},
        {"https://photos/", nullptr, nullptr},
    };
    // ASSERT stops at the first case whose acceptance is wrong. Refused cases carry null fields
    // that are never compared.
    for (const Case& c : cases) {
        const auto address = TwObjectStoreAddress::parse(c.text);
        ASSERT_EQ(address.has_value(), c.bucket != nullptr) << c.text;
        if (!address) continue;
        EXPECT_EQ(address->bucket, c.bucket) << c.text;
        EXPECT_EQ(address->prefix, c.prefix) << c.text;
    }
    // With a region but no endpoint, requestUrl builds a virtual-hosted address. keyOf puts the
    // prefix in front of the key, and the space and the '+' are percent-encoded.
    TwObjectStoreAddress address = *TwObjectStoreAddress::parse("s3://photos/my trips/");
    address.region = "eu-central-1";
    EXPECT_EQ(address.requestUrl(address.keyOf("a+b.jpg"), "uploads="),
              "https://photos.s3.eu-central-1.amazonaws.com/my%20trips/a%2Bb.jpg?uploads=");
    EXPECT_EQ(address.websiteAddress(), "http://photos.s3-website-eu-central-1.amazonaws.com/my%20trips/");
    // A custom path-style endpoint puts the bucket in the path and has no website address, so
    // websiteAddress() gives an empty string.
    address.endpoint = "http://127.0.0.1:7480";
    address.pathStyle = true;
    EXPECT_EQ(address.requestUrl("", "delete="), "http://127.0.0.1:7480/photos/?delete=");
    EXPECT_EQ(address.websiteAddress(), "");
    // normalEndpoint lowercases the scheme and host, keeps the port and drops the trailing slash.
    // It refuses user info and any path, returning an empty optional.
    EXPECT_EQ(TwObjectStoreAddress::normalEndpoint("HTTPS://Storage.Example.com:9000/").value_or("?"),
              "https://storage.example.com:9000");
    EXPECT_FALSE(TwObjectStoreAddress::normalEndpoint("https://user:pw@host/"));
    EXPECT_FALSE(TwObjectStoreAddress::normalEndpoint("https://host/path"));
}

}  // namespace
