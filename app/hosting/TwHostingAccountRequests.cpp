/*
 * Sends the service's account-creation and post requests and turns each reply into a status
 * string. Each public method builds a TwAccountRequest through TwAccountRequests and hands it to
 * exchange for one POST with a time limit, then checks the reply with ReadReply. The returned text
 * keeps a missing reply apart from a rejected one. Post creation and editing share send, which
 * also records the post id on the request object.
 */
#include "TwHostingAccountRequests.h"
#include "TwText.h"

#include "TwAccountListRequest.h"
#include "TwAccountRequests.h"
#include "TwJsonValues.h"

namespace {

// The time limit applies to every request in this module.
constexpr long kTimeoutSeconds = 30;


// Sends the request; false with the reason when no reply arrived.
bool exchange(const TwAccountRequest& request, std::string& reply, wxString& error) {
    std::string why;
    if (!TwPostAccountRequest(request.path, request.body, request.authorization, kTimeoutSeconds, reply, why)) {
        error = wxString::FromUTF8(why);
        return false;
    }
    return true;
}

// The "error_code" values of a failed reply, as text without brackets,
// blanks or line feeds.
wxString errorCodes(const std::string& reply) {
    Json::Value root;
    // A reply that is not valid JSON, or not an object, reports plain "error".
    if (!TwJson::Parse(reply, root) || !root.isObject()) return "error";
    const Json::Value* envelope = TwJson::Member(root, "response");
    // Error entries are looked for under "response" first, then under "headers".
    if (!envelope) envelope = TwJson::Member(root, "headers");
    wxString codes;
    const Json::Value* errors = envelope ? TwJson::Member(*envelope, "errors") : nullptr;
    if (errors && errors->isArray()) {
        // Codes are joined with commas: [{"error_code":12},{"error_code":"x"}] gives "12,x".
        // Entries without a code are skipped, and if none has one the result is "error".
        for (const Json::Value& e : *errors) {
            const Json::Value* code = TwJson::Member(e, "error_code");
            if (!code) continue;
            if (!codes.empty()) codes += ",";
            codes += wxString::FromUTF8(TwJson::ToText(*code));
        }
    }
    return codes.empty() ? wxString("error") : codes;
}

}  // namespace

wxString TwCreateAccountRequest::createNewAccount(const wxString& email, const wxString& password, const wxString& slug) {
    m_error.clear();
    const TwAccountRequest request =
        TwAccountRequests::CreateAccount("", "", TwUtf8(email), TwUtf8(password), TwUtf8(slug));
    std::string reply;
    // Upper-case "ERROR" only when no reply arrived; m_error then holds the reason.
    if (!exchange(request, reply, m_error)) return "ERROR";
    Json::Value response;
    return TwAccountRequests::ReadReply(reply, response) ? wxString("success") : errorCodes(reply);
}

wxString TwDeletePostRequest::deletePost(std::int64_t postId, const wxString& user, const wxString& password,
                                         std::int64_t accountId) {
    const TwAccountRequest request = TwAccountRequests::DeletePost(TwUtf8(user), TwUtf8(password), accountId, postId);
    std::string reply;
    wxString error;
    // Here the transport reason is dropped, and only "ERROR" is returned.
    if (!exchange(request, reply, error)) return "ERROR";
    Json::Value response;
    return TwAccountRequests::ReadReply(reply, response) ? "success" : "error";
}

wxString TwPostRequest::send(const TwAccountRequest& request) {
    m_error.clear();
    std::string reply;
    // An empty result means failure; m_error tells what went wrong.
    if (!exchange(request, reply, m_error)) return wxString();
    Json::Value response;
    const bool accepted = TwAccountRequests::ReadReply(reply, response);
    const std::string url = TwJson::GetString(response, "url");
    // A reply that was accepted but has no url is still treated as a failure.
    if (!accepted || url.empty()) {
        m_error = "The service did not accept the post.";
        return wxString();
    }
    // A missing id keeps the previous value, so a reused TwPostRequest can report an earlier
    // post's id.
    m_postId = TwJson::GetInt64(response, "id", m_postId);
    return wxString::FromUTF8(url);
}

wxString TwPostRequest::postText(const wxString& title, const wxString& body, const wxString& user,
                                 const wxString& password, std::int64_t accountId) {
    return send(TwAccountRequests::AddPost(TwUtf8(user), TwUtf8(password), accountId, TwUtf8(title), TwUtf8(body)));
}

wxString TwPostRequest::postEditText(const wxString& title, const wxString& body, const wxString& user,
                                     const wxString& password, std::int64_t accountId, std::int64_t postId) {
    return send(TwAccountRequests::EditPost(TwUtf8(user), TwUtf8(password), accountId, TwUtf8(title), TwUtf8(body), postId));
}
