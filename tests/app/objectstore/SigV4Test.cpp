// The signer against the published Signature Version 4 test vectors.
#include "TwSigV4.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kEmptyHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

struct Vector {
    const char* name;
    TwSigV4Request request;
    TwSigV4Credentials credentials;
    const char* amzDate;
    const char* signature;
};

TwSigV4Credentials genericKey() { return {"AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", "us-east-1", "service"}; }
TwSigV4Credentials s3Key() { return {"AKIAIOSFODNN7EXAMPLE", "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", "us-east-1", "s3"}; }

TwSigV4Request generic(const char* method, std::vector<std::pair<std::string, std::string>> query = {}) {
    return {method, "/", std::move(query), {{"host", "example.amazonaws.com"}, {"x-amz-date", "20150830T123600Z"}}, kEmptyHash};
}

TwSigV4Request s3(const char* method, const char* path, std::vector<std::pair<std::string, std::string>> query,
                  std::map<std::string, std::string> extra, const char* payload) {
    extra["host"] = "examplebucket.s3.amazonaws.com";
    extra["x-amz-date"] = "20130524T000000Z";
    extra["x-amz-content-sha256"] = payload;
    return {method, path, std::move(query), std::move(extra), payload};
}

const Vector kVectors[] = {
    {"get-vanilla", generic("GET"), genericKey(), "20150830T123600Z",
     "5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31"},
    // Given out of order: the signer sorts the query.
    {"get-vanilla-query-order-key-case", generic("GET", {{"Param2", "value2"}, {"Param1", "value1"}}), genericKey(),
     "20150830T123600Z", "b97d918cfa904a5beff61c982a1b6f458b799221646efd99d3219ec94cdf2500"},
    {"post-vanilla", generic("POST"), genericKey(), "20150830T123600Z",
     "5da7c1a2acd57cee7505fc6676e4e544621c30862966e37dddb68e92efbe5d6b"},
    {"s3 GET object", s3("GET", "/test.txt", {}, {{"range", "bytes=0-9"}}, kEmptyHash), s3Key(), "20130524T000000Z",
     "f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41"},
    {"s3 list objects", s3("GET", "/", {{"max-keys", "2"}, {"prefix", "J"}}, {}, kEmptyHash), s3Key(),
     "20130524T000000Z", "34b48302e7b5fa45bde8084f4b7868a86f0a534bc59db6670ed5711ef69dc6f7"},
    // The "$" in the path is signed encoded.
    {"s3 PUT object",
     s3("PUT", "/test$file.text", {},
        {{"date", "Fri, 24 May 2013 00:00:00 GMT"}, {"x-amz-storage-class", "REDUCED_REDUNDANCY"}},
        "44ce7dd67c959e0d3524ffac1771dfbba87d2b6b4b4e99e42034a8b803f8b072"),
     s3Key(), "20130524T000000Z", "98ad721746da40c64f1a55b78f14c238d841ea1380cd77a1b5971af0ece108bd"},
};

TEST(SigV4, SignsEveryPublishedVector) {
    for (const Vector& vector : kVectors) {
        SCOPED_TRACE(vector.name);
        EXPECT_EQ(TwSigV4::signature(vector.request, vector.credentials, vector.amzDate), vector.signature);
    }
}

TEST(SigV4, AuthorizationHeaderNamesScopeAndSignedHeaders) {
    EXPECT_EQ(TwSigV4::authorization(generic("GET"), genericKey(), "20150830T123600Z"),
              "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
              "SignedHeaders=host;x-amz-date, "
              "Signature=5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31");
}

TEST(SigV4, CanonicalQueryAndPath) {
    // Value-less names are written "name=", values are encoded, names sorted.
    EXPECT_EQ(TwSigV4::canonicalQuery({{"uploads", ""}}), "uploads=");
    EXPECT_EQ(TwSigV4::canonicalQuery({{"uploadId", "a/b+c"}, {"partNumber", "2"}}), "partNumber=2&uploadId=a%2Fb%2Bc");
    EXPECT_EQ(TwSigV4::canonicalPath("/site/my photo+1.jpg"), "/site/my%20photo%2B1.jpg");
    EXPECT_EQ(TwSigV4::canonicalPath(""), "/");
}

}  // namespace
