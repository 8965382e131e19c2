/*
 * Builds the reply documents the protocol sends: a success or failed message body under
 * "response", or a bare error under "headers". Each is written compactly with a trailing newline.
 */
#include "Replies.h"

#include "JsonFiles.h"

namespace skybin_local {

Json::Value Response(int replyId, const std::string& sessionId) {
    Json::Value v;
    v["message_id"] = replyId;
    v["status"] = "success";
    v["session_id"] = sessionId;
    return v;
}

Json::Value ErrorObject(int code, const std::string& description) {
    Json::Value e;
    e["error_code"] = code;
    e["error_description"] = description;
    // Severity is fixed at 2 for every error object built here.
    e["error_severity"] = 2;
    return e;
}

Json::Value Failed(int replyId, const std::string& sessionId, int code, const std::string& description) {
    Json::Value v = Response(replyId, sessionId);
    // Starts from the success body so the id and session are kept, then overwrites the status and
    // adds one entry to the errors array.
    v["status"] = "failed";
    v["errors"].append(ErrorObject(code, description));
    return v;
}

HttpResult JsonResult(const Json::Value& response, int status) {
    Json::Value document;
    document["response"] = response;
    return HttpResult{status, CompactJson(document) + "\n", "application/json", {}};
}

HttpResult HeadersError(int code, const std::string& description, int status) {
    Json::Value headers;
    headers["status"] = "failed";
    headers["errors"].append(ErrorObject(code, description));
    Json::Value document;
    document["headers"] = headers;
    // The HTTP status defaults to 200, so a protocol error reaches the client in the body unless
    // the caller passes a different status.
    return HttpResult{status, CompactJson(document) + "\n", "application/json", {}};
}

HttpResult AuthRequired(const std::string& description) {
    HttpResult result = HeadersError(kAuthFailed, description, 401);
    result.headers.emplace_back("WWW-Authenticate", "Basic realm=\"skybin-local\"");
    return result;
}

// Only these five characters are replaced; every other byte, including non-ASCII, is copied
// unchanged.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace skybin_local
