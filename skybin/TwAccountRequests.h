// The account module's requests: synchronous POSTs to fixed paths on the
// service's host with the body "message=" and a JSON text whose string values
// are JSON-escaped and then percent-encoded, authenticated with HTTP Basic.
// Building them here keeps the wire format in one place; sending them is the
// caller's (the account store's) business.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

struct TwAccountRequest {
    std::string path;           // e.g. "/api/skybin/user_accounts_list.json"
    std::string body;           // "message=" and the JSON text, ASCII
    std::string authorization;  // "Basic " and the Base64 of user ":" password
};

namespace TwAccountRequests {

constexpr const char* kAccountListPath = "/api/skybin/user_accounts_list.json";
constexpr const char* kCreateAccountPath = "/api/skybin/create_full_account.json";
constexpr const char* kDeletePostPath = "/api/skybin/stream/delete_post.json";
constexpr const char* kAddPostPath = "/api/skybin/stream/add_post.json";
constexpr const char* kEditPostPath = "/api/skybin/stream/edit_post.json";

// A JSON string literal (with its quotes) whose content is JSON-escaped and
// then percent-encoded in UTF-8; letters, digits, "-", ".", "_" and "~" stay.
std::string EncodeString(const std::string& utf8);
// RFC 4648 Base64 with padding.
std::string Base64(const std::string& bytes);
std::string BasicAuthorization(const std::string& user, const std::string& password);

TwAccountRequest AccountList(const std::string& user, const std::string& password);
TwAccountRequest CreateAccount(const std::string& user, const std::string& password, const std::string& email,
                               const std::string& newPassword, const std::string& slug);
TwAccountRequest DeletePost(const std::string& user, const std::string& password, int64_t account, int64_t postId);
TwAccountRequest AddPost(const std::string& user, const std::string& password, int64_t hostingAccount,
                         const std::string& title, const std::string& contents);
TwAccountRequest EditPost(const std::string& user, const std::string& password, int64_t hostingAccount,
                          const std::string& title, const std::string& contents, int64_t postId);

// Reads a reply: true when it parses and "status" of its "response" is
// "success"; `response` receives the "response" object (null otherwise).
bool ReadReply(const std::string& text, Json::Value& response);

}  // namespace TwAccountRequests
