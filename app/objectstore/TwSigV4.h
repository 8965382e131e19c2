// AWS Signature Version 4: the canonical request, the string to sign and
// the Authorization header of one HTTP request. Pure functions; the
// caller chooses which headers are signed (every header it passes) and
// sends exactly those.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

struct TwSigV4Request {
    std::string method;  // "GET", "PUT", ...
    std::string path;    // not encoded: "/photos/a b.jpg"; each byte outside A-Z a-z 0-9 - . _ ~ / gets encoded
    // Not encoded; a name without a value has an empty one ("?delete" -> {"delete", ""}).
    std::vector<std::pair<std::string, std::string>> query;
    std::map<std::string, std::string> headers;  // lower-case names; "host" and "x-amz-date" among them
    std::string payloadHash;                     // hex SHA-256 of the body, or "UNSIGNED-PAYLOAD"
};

struct TwSigV4Credentials {
    std::string accessKeyId;
    std::string secret;
    std::string region;
    std::string service = "s3";
};

namespace TwSigV4 {

constexpr const char* kUnsignedPayload = "UNSIGNED-PAYLOAD";

std::string canonicalPath(const std::string& path);
// Names sorted (then values), both percent-encoded, "name=" for a name without value.
std::string canonicalQuery(const std::vector<std::pair<std::string, std::string>>& query);
std::string canonicalRequest(const TwSigV4Request& request);
// `amzDate`: "YYYYMMDDTHHMMSSZ", the request's x-amz-date.
std::string signature(const TwSigV4Request& request, const TwSigV4Credentials& credentials, const std::string& amzDate);
std::string authorization(const TwSigV4Request& request, const TwSigV4Credentials& credentials,
                          const std::string& amzDate);
// The current time as x-amz-date wants it.
std::string amzDateNow();

}  // namespace TwSigV4
