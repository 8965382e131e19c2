#include "SkybinAccountRequests.h"

#include "SKGetAccountData.h"
#include "UCVAccountRequests.h"

#include <json/reader.h>

namespace {

constexpr long kTimeoutSeconds = 30;

std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Sends the request; false with the reason when no reply arrived.
bool exchange(const UCVAccountRequest& request, std::string& reply, wxString& error) {
    std::string why;
    if (!SKPostAccountRequest(request.path, request.body, request.authorization, kTimeoutSeconds, reply, why)) {
        error = wxString::FromUTF8(why);
        return false;
    }
    return true;
}

// The "error_code" values of a failed reply, as text without brackets,
// blanks or line feeds.
wxString errorCodes(const std::string& reply) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(reply.data(), reply.data() + reply.size(), &root, &errors) || !root.isObject()) return "error";
    const Json::Value& envelope = root.isMember("response") ? root["response"] : root["headers"];
    wxString codes;
    if (envelope.isObject() && envelope["errors"].isArray()) {
        for (const Json::Value& e : envelope["errors"]) {
            if (!e.isObject()) continue;
            const Json::Value& code = e["error_code"];
            if (!codes.empty()) codes += ",";
            codes += code.isIntegral() ? wxString::Format("%lld", static_cast<long long>(code.asLargestInt()))
                                       : wxString::FromUTF8(code.isString() ? code.asString() : "");
        }
    }
    return codes.empty() ? wxString("error") : codes;
}

}  // namespace

wxString SkybinCreateAccount::createNewAccount(const wxString& email, const wxString& password, const wxString& slug) {
    m_error.clear();
    const UCVAccountRequest request =
        UCVAccountRequests::CreateAccount("", "", utf8(email), utf8(password), utf8(slug));
    std::string reply;
    if (!exchange(request, reply, m_error)) return "ERROR";
    Json::Value response;
    return UCVAccountRequests::ReadReply(reply, response) ? wxString("success") : errorCodes(reply);
}

wxString SkybinDeletePost::deletePost(std::int64_t postId, const wxString& user, const wxString& password,
                                      std::int64_t accountId) {
    const UCVAccountRequest request = UCVAccountRequests::DeletePost(utf8(user), utf8(password), accountId, postId);
    std::string reply;
    wxString error;
    if (!exchange(request, reply, error)) return "ERROR";
    Json::Value response;
    return UCVAccountRequests::ReadReply(reply, response) ? "success" : "error";
}

wxString SkybinPoster::send(const UCVAccountRequest& request) {
    m_error.clear();
    std::string reply;
    if (!exchange(request, reply, m_error)) return wxString();
    Json::Value response;
    if (!UCVAccountRequests::ReadReply(reply, response) || !response["url"].isString()) {
        m_error = "The service did not accept the post.";
        return wxString();
    }
    if (response["id"].isIntegral()) m_postId = response["id"].asInt64();
    return wxString::FromUTF8(response["url"].asString());
}

wxString SkybinPoster::postText(const wxString& title, const wxString& body, const wxString& user,
                                const wxString& password, std::int64_t accountId) {
    return send(UCVAccountRequests::AddPost(utf8(user), utf8(password), accountId, utf8(title), utf8(body)));
}

wxString SkybinPoster::postEditText(const wxString& title, const wxString& body, const wxString& user,
                                    const wxString& password, std::int64_t accountId, std::int64_t postId) {
    return send(UCVAccountRequests::EditPost(utf8(user), utf8(password), accountId, utf8(title), utf8(body), postId));
}
