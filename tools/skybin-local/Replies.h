// Reply documents of the protocol. Replies a handler reads are {"response":
// {...}} with "message_id", "status" and "session_id"; errors that belong to
// no message use the {"headers": {...}} envelope.
#pragma once

#include <json/value.h>

#include <string>
#include <utility>
#include <vector>

namespace skybin_local {

// Error codes of the stand-in.
enum ErrorCode : int {
    kMalformed = 1,
    kUnknownAction = 2,
    kNotAllowed = 403,
    kNotFound = 404,
    kConflict = 409,
    kAuthFailed = 401,
    kSizeMismatch = 413,
    kDigestMismatch = 422,
    kSessionUnknown = 440,
    kServerError = 500,
    kAccountFull = 507,
    kEmailTaken = 1001,
    kSlugTaken = 1002,
    kSlugInvalid = 1003,
    kEmailInvalid = 1004,
    kPasswordInvalid = 1005,
};

constexpr const char* kAccountFullText = "Your account is full.";

struct HttpResult {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
};

Json::Value Response(int replyId, const std::string& sessionId);
Json::Value Failed(int replyId, const std::string& sessionId, int code, const std::string& description);
Json::Value ErrorObject(int code, const std::string& description);

HttpResult JsonResult(const Json::Value& response, int status = 200);
HttpResult HeadersError(int code, const std::string& description, int status = 200);
// 401 with a Basic challenge, so clients that wait for one send credentials.
HttpResult AuthRequired(const std::string& description);

std::string HtmlEscape(const std::string& text);

}  // namespace skybin_local
