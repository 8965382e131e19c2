/*
 * Sends account-module requests to the hosting service and turns each reply into a status text or
 * a result. Every request goes through exchange, which waits at most kTimeoutSeconds and keeps
 * transport failures apart from replies the service rejected. Account creation returns "success",
 * "ERROR" when nothing arrived, or the service's error codes. Post deletion returns "success",
 * "ERROR" or "error". Posting returns the new post's address, or an empty text with m_error set.
 */
#include "SkybinAccountRequests.h"

#include "SKGetAccountData.h"
#include "UCVAccountRequests.h"
#include "UCVJsonValues.h"

namespace {

constexpr long kTimeoutSeconds = 30;

// Converts a wxString to the UTF-8 bytes that the request builders take.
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
    // Looks for the errors array under "response", else under "headers". A reply whose error_code
    // members read as 101 and 205 gives "101,205"; one that cannot be parsed, or that holds no
    // code, gives "error".
    Json::Value root;
    if (!UCVJson::Parse(reply, root) || !root.isObject()) return "error";
    const Json::Value* envelope = UCVJson::Member(root, "response");
    if (!envelope) envelope = UCVJson::Member(root, "headers");
    wxString codes;
    const Json::Value* errors = envelope ? UCVJson::Member(*envelope, "errors") : nullptr;
    if (errors && errors->isArray()) {
        for (const Json::Value& e : *errors) {
            const Json::Value* code = UCVJson::Member(e, "error_code");
            if (!code) continue;
            if (!codes.empty()) codes += ",";
            codes += wxString::FromUTF8(UCVJson::ToText(*code));
        }
    }
    return codes.empty() ? wxString("error") : codes;
}

}  // namespace

wxString SkybinCreateAccount::createNewAccount(const wxString& email, const wxString& password, const wxString& slug) {
    // Cleared first, so a successful call leaves no error from an earlier one.
    m_error.clear();
    const UCVAccountRequest request =
        UCVAccountRequests::CreateAccount("", "", utf8(email), utf8(password), utf8(slug));
    std::string reply;
    // Upper-case "ERROR" marks a reply that never arrived, with m_error saying why; lower-case
    // texts come from the service's reply.
    if (!exchange(request, reply, m_error)) return "ERROR";
    Json::Value response;
    return UCVAccountRequests::ReadReply(reply, response) ? wxString("success") : errorCodes(reply);
}

wxString SkybinDeletePost::deletePost(std::int64_t postId, const wxString& user, const wxString& password,
                                      std::int64_t accountId) {
    const UCVAccountRequest request = UCVAccountRequests::DeletePost(utf8(user), utf8(password), accountId, postId);
    std::string reply;
    wxString error;
    // The transport error text is dropped here, so callers get only the status.
    if (!exchange(request, reply, error)) return "ERROR";
    Json::Value response;
    return UCVAccountRequests::ReadReply(reply, response) ? "success" : "error";
}

wxString SkybinPoster::send(const UCVAccountRequest& request) {
    m_error.clear();
    std::string reply;
    // An unreachable service and a refused post both return an empty address; only m_error tells
    // them apart.
    if (!exchange(request, reply, m_error)) return wxString();
    Json::Value response;
    const bool accepted = UCVAccountRequests::ReadReply(reply, response);
    const std::string url = UCVJson::GetString(response, "url");
    if (!accepted || url.empty()) {
        m_error = "The service did not accept the post.";
        return wxString();
    }
    // The post id changes only when the reply carries an "id"; otherwise the previous m_postId
    // stays.
    m_postId = UCVJson::GetInt64(response, "id", m_postId);
    return wxString::FromUTF8(url);
}

wxString SkybinPoster::postText(const wxString& title, const wxString& body, const wxString& user,
                                const wxString& password, std::int64_t accountId) {
    // Builds an add-post request for the given hosting account and returns the post's address, or
    // an empty text.
    return send(UCVAccountRequests::AddPost(utf8(user), utf8(password), accountId, utf8(title), utf8(body)));
}

wxString SkybinPoster::postEditText(const wxString& title, const wxString& body, const wxString& user,
                                    const wxString& password, std::int64_t accountId, std::int64_t postId) {
    // Works like postText but replaces post postId; the returned address comes from the service's
    // reply.
    return send(UCVAccountRequests::EditPost(utf8(user), utf8(password), accountId, utf8(title), utf8(body), postId));
}
