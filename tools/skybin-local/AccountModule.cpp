// The account module's requests: account list, create account and the
// stream posts. Their replies carry "status" in "response".
#include "JsonFiles.h"
#include "Service.h"

#include <iostream>

namespace skybin_local {

namespace {

// Accepts at most 254 characters with an '@' that is neither first nor last, and no space, control
// character, DEL or colon. For example, "a@b" passes, while "@b" and "a b@c" do not.
bool IsPlausibleEmail(const std::string& email) {
    const auto at = email.find('@');
    if (email.size() > 254 || at == std::string::npos || at == 0 || at + 1 == email.size()) return false;
    for (const char ch : email) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F || c == ':') return false;
    }
    return true;
}

// Error replies carry message_id + 100 just as successful ones do (message 7 is answered as 107).
// They default to HTTP 200, so the failure must be read from the body.
HttpResult ModuleFailure(int messageId, int code, const std::string& text, int status = 200) {
    Json::Value reply = Failed(messageId + 100, "", code, text);
    return JsonResult(reply, status);
}

}  // namespace

// Returns nullopt for paths outside this module so the caller can offer the request elsewhere;
// every other outcome is a JSON reply.
std::optional<HttpResult> Service::HandleAccountModule(const std::string& path, const std::string& body,
                                                       const Caller& caller, const std::string& baseUrl) {
    enum class Kind { List, Create, AddPost, EditPost, DeletePost };
    static const std::map<std::string, Kind> kinds = {
        {"/api/skybin/user_accounts_list.json", Kind::List},
        {"/api/skybin/create_full_account.json", Kind::Create},
        {"/api/skybin/stream/add_post.json", Kind::AddPost},
        {"/api/skybin/stream/edit_post.json", Kind::EditPost},
        {"/api/skybin/stream/delete_post.json", Kind::DeletePost},
    };
    const auto kind = kinds.find(path);
    if (kind == kinds.end()) return std::nullopt;

    // The lock is held across parsing, the change and the save, so the store and its file change
    // together for each request.
    const std::lock_guard<std::mutex> guard(m_lock);
    const std::optional<std::string> text = FormValue(body, "message");
    Json::Value msg;
    // The body is a form whose "message" field holds a JSON object. Without one, the reply id
    // falls back to 100.
    if (!text || !ParseJson(*text, msg) || !msg.isObject()) return ModuleFailure(0, kMalformed, "Malformed message.");
    const int messageId = static_cast<int>(IntMember(msg, "message_id").value_or(0));
    std::string error;

    // Creating an account needs no credentials. The checks run in this order and the first failure
    // is the one reported: email, a password of at least 6 characters, the slug, then whether the
    // email or the slug is already in use.
    if (kind->second == Kind::Create) {
        const auto email = StringMember(msg, "email_address");
        const auto password = StringMember(msg, "password");
        const auto slug = StringMember(msg, "slug");
        if (!email || !IsPlausibleEmail(*email)) return ModuleFailure(messageId, kEmailInvalid, "email_invalid");
        if (!password || password->size() < 6) return ModuleFailure(messageId, kPasswordInvalid, "password_invalid");
        if (!slug || !IsValidSlug(*slug)) return ModuleFailure(messageId, kSlugInvalid, "slug_invalid");
        if (m_accounts.FindUser(*email)) return ModuleFailure(messageId, kEmailTaken, "email_taken");
        if (m_accounts.SlugTaken(*slug)) return ModuleFailure(messageId, kSlugTaken, "slug_taken");
        User& user = m_accounts.AddUser(*email, *password, *slug);
        if (!SaveAccounts(error)) {
            std::cerr << "skybin-local: " << error << std::endl;
            return ModuleFailure(messageId, kServerError, "Could not store the account.");
        }
        Json::Value reply = Response(messageId + 100, "");
        reply["user_account"] = UserJson(user);
        // AddUser gives a new user exactly one hosting account, so front() is that account.
        reply["skybin_account"] = AccountJson(user.accounts.front(), baseUrl);
        return JsonResult(reply);
    }

    // Every other request needs a known caller; otherwise the reply is a 401 carrying a Basic
    // challenge.
    User* user = CallerUser(caller);
    if (!user) {
        HttpResult result = ModuleFailure(messageId, kAuthFailed, "Invalid user name or password.", 401);
        result.headers.emplace_back("WWW-Authenticate", "Basic realm=\"skybin-local\"");
        return result;
    }
    Json::Value reply = Response(messageId + 100, "");
    switch (kind->second) {
    case Kind::List: {
        reply["user_account"] = UserJson(*user);
        Json::Value accounts(Json::arrayValue);
        for (const HostingAccount& account : user->accounts) accounts.append(AccountJson(account, baseUrl));
        reply["skybin_accounts"] = accounts;
        return JsonResult(reply);
    }
    case Kind::AddPost:
    case Kind::EditPost: {
        // The hosting account must be one of the caller's own. An id of another user's account
        // fails the same way as a missing id.
        const auto accountId = IntMember(msg, "hosting_account");
        HostingAccount* account = accountId ? m_accounts.FindAccountOf(*user, *accountId) : nullptr;
        if (!account) return ModuleFailure(messageId, kNotAllowed, "The hosting account is not one of yours.");
        // A missing title or contents is stored as an empty string.
        const std::string title = StringMember(msg, "title").value_or("");
        const std::string contents = StringMember(msg, "contents").value_or("");
        Post* post = nullptr;
        if (kind->second == Kind::EditPost) {
            const auto postId = IntMember(msg, "post_id");
            post = postId ? m_accounts.FindPost(*postId) : nullptr;
            // An edited post must belong to the named account, not merely exist.
            if (!post || post->account != account->id) return ModuleFailure(messageId, kNotFound, "No such post.");
            post->title = title;
            post->contents = contents;
        } else {
            post = &m_accounts.AddPost(account->id, title, contents);
        }
        // The id is read before saving; a post with id 42 is reported at baseUrl + "/posts/42".
        const int64_t id = post->id;
        if (!SaveAccounts(error)) return ModuleFailure(messageId, kServerError, "Could not store the post.");
        reply["id"] = Json::Int64(id);
        reply["url"] = baseUrl + "/posts/" + std::to_string(id);
        return JsonResult(reply);
    }
    case Kind::DeletePost: {
        const auto accountId = IntMember(msg, "skybin_account");
        const auto postId = IntMember(msg, "post_id");
        HostingAccount* account = accountId ? m_accounts.FindAccountOf(*user, *accountId) : nullptr;
        Post* post = postId ? m_accounts.FindPost(*postId) : nullptr;
        // A missing account, a missing post and a post of another account all get the same
        // not-found reply.
        if (!account || !post || post->account != account->id)
            return ModuleFailure(messageId, kNotFound, "No such post.");
        m_accounts.DeletePost(*postId);
        if (!SaveAccounts(error)) return ModuleFailure(messageId, kServerError, "Could not store the change.");
        return JsonResult(reply);
    }
    // Create was answered above, before the caller check.
    case Kind::Create: break;
    }
    return ModuleFailure(messageId, kUnknownAction, "Unknown action.");
}

}  // namespace skybin_local
