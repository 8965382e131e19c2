/*
 * Builds the pieces of an AWS Signature Version 4 signature. canonicalRequest joins the method,
 * the encoded path and query, the headers and the payload hash. signature hashes that text into
 * the string to sign with the date and credential scope, then signs it with a key derived by
 * chained HMACs. authorization wraps the result into the header value. Headers come from a
 * std::map, so the header block and the signed-header list both follow the map's name order.
 */
#include "TwSigV4.h"

#include "TwPercentEncoding.h"
#include "TwSha256.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr const char* kUnreserved = "-._~";

// Header values are signed trimmed, with runs of spaces made one.
std::string trimmedValue(const std::string& value) {
    // Leading whitespace is dropped because the flag is set only once out has text, and trailing
    // whitespace is dropped because a pending space is written only before a later character: "  a
    // \t b  " gives "a b".
    std::string out;
    bool space = false;
    for (const char c : value) {
        if (c == ' ' || c == '\t') {
            space = !out.empty();
            continue;
        }
        if (space) out.push_back(' ');
        space = false;
        out.push_back(c);
    }
    return out;
}

std::string signedHeaderList(const TwSigV4Request& request) {
    std::string list;
    for (const auto& [name, value] : request.headers) {
        // Names are joined by ';' in map order, e.g. "host;x-amz-date".
        if (!list.empty()) list += ';';
        list += name;
    }
    return list;
}

std::string scopeOf(const TwSigV4Credentials& credentials, const std::string& amzDate) {
    // The first 8 characters of amzDate are its YYYYMMDD part, so the scope reads
    // date/region/service/aws4_request.
    return amzDate.substr(0, 8) + "/" + credentials.region + "/" + credentials.service + "/aws4_request";
}

}  // namespace

namespace TwSigV4 {

std::string canonicalPath(const std::string& path) {
    // '/' is left unencoded so the path keeps its segments; an empty path becomes "/".
    const std::string encoded = TwPercentEncode(path, "-._~/");
    return encoded.empty() ? "/" : encoded;
}

std::string canonicalQuery(const std::vector<std::pair<std::string, std::string>>& query) {
    std::vector<std::pair<std::string, std::string>> encoded;
    encoded.reserve(query.size());
    for (const auto& [name, value] : query)
        encoded.emplace_back(TwPercentEncode(name, kUnreserved), TwPercentEncode(value, kUnreserved));
    // Sorting the encoded pairs orders them by encoded name, then by encoded value for equal
    // names.
    std::sort(encoded.begin(), encoded.end());
    std::string out;
    for (const auto& [name, value] : encoded) {
        if (!out.empty()) out += '&';
        out += name + "=" + value;
    }
    return out;
}

std::string canonicalRequest(const TwSigV4Request& request) {
    std::string headers;
    // Every header line ends in "\n", and the extra "\n" in the join below leaves an empty line
    // between the headers and the signed-header list.
    for (const auto& [name, value] : request.headers) headers += name + ":" + trimmedValue(value) + "\n";
    return request.method + "\n" + canonicalPath(request.path) + "\n" + canonicalQuery(request.query) + "\n" +
           headers + "\n" + signedHeaderList(request) + "\n" + request.payloadHash;
}

std::string signature(const TwSigV4Request& request, const TwSigV4Credentials& credentials,
                      const std::string& amzDate) {
    const std::string stringToSign = "AWS4-HMAC-SHA256\n" + amzDate + "\n" + scopeOf(credentials, amzDate) + "\n" +
                                     TwSha256Hex(canonicalRequest(request));
    // The signing key is derived in four HMAC steps, each keyed with the previous result: date,
    // region, service, then "aws4_request".
    std::string key = TwHmacSha256("AWS4" + credentials.secret, amzDate.substr(0, 8));
    key = TwHmacSha256(key, credentials.region);
    key = TwHmacSha256(key, credentials.service);
    key = TwHmacSha256(key, "aws4_request");
    return TwHexOf(TwHmacSha256(key, stringToSign));
}

std::string authorization(const TwSigV4Request& request, const TwSigV4Credentials& credentials,
                          const std::string& amzDate) {
    return "AWS4-HMAC-SHA256 Credential=" + credentials.accessKeyId + "/" + scopeOf(credentials, amzDate) +
           ", SignedHeaders=" + signedHeaderList(request) + ", Signature=" + signature(request, credentials, amzDate);
}

std::string amzDateNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // "YYYYMMDDTHHMMSSZ" is 16 characters plus the terminating NUL, which fits in 20.
    char text[20] = {};
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

}  // namespace TwSigV4
