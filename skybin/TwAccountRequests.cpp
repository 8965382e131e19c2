/*
 * Builds the account module's POST requests and reads their replies. Make wraps each operation's
 * fields in a JSON object that starts with a message id and the fixed application fields, puts
 * "message=" in front, and adds a Basic header made from the user and password. Field and
 * EncodeString produce the members, and string values are JSON-escaped and then percent-encoded so
 * the body stays ASCII. Base64 is used only for that header. ReadReply goes the other way: it
 * parses a reply and accepts it only when its response object reports success.
 */
#include "TwAccountRequests.h"

#include "TwJsonValues.h"
#include "TwPercentEncoding.h"

#include <cstdio>

namespace TwAccountRequests {

namespace {

// Spliced in after message_id behind a comma, so it must stay a comma-separated list of members
// without braces.
constexpr const char* kApplicationFields =
    "\"message_version\":1,\"application_id\":\"PinwheelForiPhone\",\"application_version\":\"1.0\"";

// Escapes what JSON requires, plus "/". Bytes from 0x80 up pass unchanged, so UTF-8 text stays
// intact until it is percent-encoded. For example, a tab and a quote become \t and \".
std::string JsonEscape(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                // Any other control character would make the JSON invalid.
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    return out;
}

TwAccountRequest Make(const char* path, const std::string& user, const std::string& password, int messageId,
                      const std::string& fields) {
    // The order is message id, then application fields, then the caller's fields. With no fields,
    // the object closes right after the application fields.
    std::string json = "{\"message_id\":" + std::to_string(messageId) + "," + kApplicationFields;
    if (!fields.empty()) json += "," + fields;
    json += "}";
    return TwAccountRequest{path, "message=" + json, BasicAuthorization(user, password)};
}

// The name is inserted as is, so it must be a plain identifier that needs no escaping. The int64
// overload writes a bare JSON number, not a string.
std::string Field(const char* name, const std::string& text) { return std::string("\"") + name + "\":" + EncodeString(text); }
std::string Field(const char* name, int64_t number) { return std::string("\"") + name + "\":" + std::to_string(number); }

}  // namespace

// Percent-encoding runs after escaping, so escape backslashes become %5C too. The surrounding
// quotes are added afterwards and stay literal.
std::string EncodeString(const std::string& utf8) { return "\"" + TwPercentEncode(JsonEscape(utf8), "-._~") + "\""; }

std::string Base64(const std::string& bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Handles whole three-byte groups: 24 bits become four 6-bit indices. For "Man" (0x4D 0x61
    // 0x6E), v is 0x4D616E and the output is "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // Handles one or two leftover bytes. Missing low bits are zero, and each missing byte turns
    // one trailing character into "=". So "M" gives "TQ==" and "Ma" gives "TWE=".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// For example, user "a" and password "b" encode "a:b" as "YTpi", which gives "Basic YTpi".
std::string BasicAuthorization(const std::string& user, const std::string& password) {
    return "Basic " + Base64(user + ":" + password);
}

// Sends no fields of its own, so the body carries only the message id and the application fields.
TwAccountRequest AccountList(const std::string& user, const std::string& password) {
    return Make(kAccountListPath, user, password, 100000, {});
}

TwAccountRequest CreateAccount(const std::string& user, const std::string& password, const std::string& email,
                               const std::string& newPassword, const std::string& slug) {
    return Make(kCreateAccountPath, user, password, 1500000,
                Field("email_address", email) + "," + Field("password", newPassword) + "," + Field("slug", slug));
}

TwAccountRequest DeletePost(const std::string& user, const std::string& password, int64_t account, int64_t postId) {
    return Make(kDeletePostPath, user, password, 1500000,
                Field("skybin_account", account) + "," + Field("post_id", postId));
}

TwAccountRequest AddPost(const std::string& user, const std::string& password, int64_t hostingAccount,
                         const std::string& title, const std::string& contents) {
    return Make(kAddPostPath, user, password, 1200100,
                Field("hosting_account", hostingAccount) + "," + Field("title", title) + "," +
                    Field("contents", contents));
}

TwAccountRequest EditPost(const std::string& user, const std::string& password, int64_t hostingAccount,
                          const std::string& title, const std::string& contents, int64_t postId) {
    return Make(kEditPostPath, user, password, 1200100,
                Field("hosting_account", hostingAccount) + "," + Field("title", title) + "," +
                    Field("contents", contents) + "," + Field("post_id", postId));
}

// response is reset first, so it stays null when parsing fails or no response object exists. A
// response object with another status is still handed back, so the caller can read its details
// even though the result is false.
bool ReadReply(const std::string& text, Json::Value& response) {
    Json::Value document;
    response = Json::Value();
    if (!TwJson::Parse(text, document)) return false;
    const Json::Value* found = TwJson::Member(document, "response");
    if (!found || !found->isObject()) return false;
    response = *found;
    return TwJson::GetString(response, "status") == "success";
}

}  // namespace TwAccountRequests
