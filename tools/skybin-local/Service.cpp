/*
 * Implements the service side of the protocol. A form body's "message" JSON is decoded, matched
 * against a fixed table of message numbers and paths, tied to a caller and a session, and
 * dispatched to one handler per message. Accounts, site files and sessions are guarded by m_lock:
 * HandleMessage holds it for the whole message, and the site and post lookups take it themselves.
 * Identify checks passwords largely outside the lock, and sessions begin with the connect message
 * (100).
 */
#include "Service.h"

#include "JsonFiles.h"
#include "SitePaths.h"

#include <iostream>
#include <thread>

namespace skybin_local {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes form encoding: '+' becomes a space and %XX becomes a byte, but only when both following
// characters are hex digits; otherwise the '%' is kept. For example, "a%2Bb+c" gives "a+b c", and
// "%G1" stays as it is.
std::string FormDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

Service::Service(Options options)
    : m_options(std::move(options)), m_accounts(m_options.root / "accounts.json"), m_sites(m_options.root) {}

const std::map<int, std::string>& Service::ActionPaths() {
    // Maps message number to action path. HandleMessage accepts a number only on its own path, and
    // Connect lists the table in ascending number order because std::map is sorted.
    static const std::map<int, std::string> paths = {
        {100, "index.json"},
        {100000, "user/info.json"},
        {500000, "user/create.json"},
        {200000, "sync/manifest.json"},
        {210000, "sync/download_folder.json"},
        {300000, "sync/request_upload.json"},
        {400000, "sync/close.json"},
        {600000, "fs/listing.json"},
        {700000, "fs/get_file.json"},
        {800000, "fs/delete.json"},
        {810000, "fs/move.json"},
        {820000, "fs/mkdir.json"},
    };
    return paths;
}

std::optional<std::string> Service::FormValue(const std::string& body, const std::string& name) {
    size_t start = 0;
    // Scans the '&'-separated pairs in order and returns the first whose decoded name matches; a
    // pair with no '=' yields an empty value. For example, "message=%7B%7D&x=1" with name
    // "message" gives "{}".
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (FormDecode(pair.substr(0, eq)) == name)
            return eq == std::string::npos ? std::string() : FormDecode(pair.substr(eq + 1));
        start = end + 1;
    }
    return std::nullopt;
}

bool Service::Start(std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(m_options.root, ec);
    if (ec) {
        error = "cannot create " + m_options.root.string();
        return false;
    }
    std::filesystem::permissions(m_options.root, std::filesystem::perms::owner_all, ec);
    if (!m_accounts.Load(error) || !m_sites.Prepare(error)) return false;
    // An existing demo user only has its password reset. A new one gets a slug made from the part
    // of the email before '@', passed through FreeSlug.
    for (const DemoUser& demo : m_options.users) {
        if (User* user = m_accounts.FindUser(demo.email)) {
            m_accounts.SetPassword(*user, demo.password);
        } else {
            m_accounts.AddUser(demo.email, demo.password,
                               m_accounts.FreeSlug(demo.email.substr(0, demo.email.find('@'))));
        }
    }
    return m_options.users.empty() || SaveAccounts(error);
}

bool Service::SaveAccounts(std::string& error) { return m_accounts.Save(error); }

Caller Service::Identify(const std::optional<Credentials>& credentials) {
    Caller caller;
    if (!credentials) return caller;
    caller.gaveCredentials = true;
    std::optional<PasswordHash> stored;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_accounts.IsRemembered(credentials->email, credentials->password)) {
            caller.email = credentials->email;
            return caller;
        }
        stored = m_accounts.StoredHash(credentials->email);
    }
    // The slow-login delay and the hash check run with the lock released, so other requests go on
    // meanwhile. A wrong password leaves email unset while gaveCredentials stays true, and
    // HandleMessage answers that with 401.
    if (m_options.faults.slowLoginMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(*m_options.faults.slowLoginMs));
    if (!stored || !VerifyPassword(credentials->password, *stored)) return caller;
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_accounts.Remember(credentials->email, credentials->password, *stored)) caller.email = credentials->email;
    return caller;
}

User* Service::CallerUser(const Caller& caller) {
    return caller.email ? m_accounts.FindUser(*caller.email) : nullptr;
}

Json::Value Service::AccountJson(const HostingAccount& account, const std::string& baseUrl) const {
    Json::Value v;
    const std::string publishUrl = baseUrl + "/sites/" + account.slug;
    v["id"] = Json::Int64(account.id);
    v["slug"] = account.slug;
    v["publish_url"] = publishUrl;
    v["site_url"] = publishUrl;
    v["api_url"] = baseUrl + "/api/skybin/a/" + std::to_string(account.id) + "/";
    v["status"] = account.status;
    v["type"] = account.type;
    v["expires_on"] = Json::Int64(account.expiresOn);
    v["stream_activated"] = account.streamActivated ? "y" : "n";
    v["default"] = account.isDefault;
    v["site_activated"] = account.status == "active";
    return v;
}

int64_t Service::UsedBytes(const User& user) const {
    int64_t used = 0;
    // Counts only what the user's published site folders hold; uploads still waiting in
    // transactions are counted by ReservedBytes.
    for (const HostingAccount& account : user.accounts) used += m_sites.SiteBytes(account.slug);
    return used;
}

int64_t Service::UsedBytesOf(const std::string& email) {
    const User* user = m_accounts.FindUser(email);
    return user ? UsedBytes(*user) : 0;
}

int64_t Service::ReservedBytes(const std::string& email, const PendingUpload* skip) const {
    int64_t reserved = 0;
    for (const Transaction* transaction : m_sessions.TransactionsOf(email))
        for (const auto& [rel, pending] : transaction->pending)
            if (&pending != skip) reserved += pending.size - pending.replaces;
    return reserved;
}

void Service::DropIdleTransactions() {
    // steady_clock keeps the cutoff unaffected by wall-clock changes. With the default 3600 s,
    // transactions idle since before now minus 3600 s are dropped.
    const auto cutoff = std::chrono::steady_clock::now() - std::chrono::seconds(m_options.idleTransactionSeconds);
    for (const std::string& id : m_sessions.IdleSince(cutoff)) {
        std::cerr << "skybin-local: dropped a transaction idle for " << m_options.idleTransactionSeconds
                  << " s and its session" << std::endl;
        EraseSession(id);
    }
}

Json::Value Service::UserJson(const User& user) const {
    Json::Value v;
    const int64_t used = UsedBytes(user);
    v["email_address"] = user.email;
    v["name_first"] = user.firstName;
    v["name_last"] = user.lastName;
    v["group_id"] = Json::Int64(user.groupId);
    v["storage_limit"] = Json::Int64(m_options.quotaBytes);
    v["storage_used"] = Json::Int64(used);
    // The value is clamped at zero, so a user over quota (quota 100, used 130) shows 0 available
    // rather than -30.
    v["storage_available"] = Json::Int64(std::max<int64_t>(m_options.quotaBytes - used, 0));
    return v;
}

void Service::EraseSession(const std::string& id) {
    // The transaction is ended while the Session still exists, before Erase removes it; an id with
    // no session still goes to Erase.
    if (Session* session = m_sessions.Find(id)) EndTransaction(*session);
    m_sessions.Erase(id);
}

HttpResult Service::HandleMessage(const MessageRequest& request) {
    const std::lock_guard<std::mutex> guard(m_lock);
    // Runs under the lock before any lookup, so a session whose transaction went idle is answered
    // below as unknown.
    DropIdleTransactions();
    const std::optional<std::string> text = FormValue(request.body, "message");
    Json::Value msg;
    if (!text || !ParseJson(*text, msg) || !msg.isObject()) return HeadersError(kMalformed, "Malformed message.");
    const std::optional<int64_t> id = IntMember(msg, "message_id");
    if (!id) return HeadersError(kMalformed, "The message has no message_id.");
    // The number must exist in the table and its path must equal the path the request came on. A
    // valid number sent to another action's path is therefore an unknown action.
    const auto action = ActionPaths().find(static_cast<int>(*id));
    if (action == ActionPaths().end() || action->second != request.actionPath)
        return HeadersError(kUnknownAction, "Unknown action.");
    User* user = CallerUser(request.caller);
    // Credentials that were given but not verified fail at once, even for connect; a request with
    // no credentials is allowed through here.
    if (request.caller.gaveCredentials && !user) return AuthRequired("Invalid user name or password.");

    if (*id == 100) return Connect(msg, user, request.baseUrl);

    const std::string sessionId = StringMember(msg, "session_id").value_or("");
    Session* session = m_sessions.Find(sessionId);
    if (!session) return HeadersError(kSessionUnknown, "Session unknown or expired.");
    // Connect counts as message 1, so with expire-session:1 the first message after connect raises
    // the count to 2, erases the session and answers as expired.
    if (m_options.faults.expireAfter && ++session->messages > *m_options.faults.expireAfter) {
        EraseSession(sessionId);
        return HeadersError(kSessionUnknown, "Session unknown or expired.");
    }
    if (session->transaction) session->transaction->lastActivity = std::chrono::steady_clock::now();
    if (*id == 500000) return CreateAccount(*session, request.baseUrl);
    // Every other message needs the session's own user.
    if (!user) return AuthRequired("Authentication required.");
    // A session opened without a user is bound to the first user who sends on it, and from then on
    // any other user is refused.
    if (session->email.empty()) session->email = user->email;
    if (session->email != user->email) return AuthRequired("The session belongs to another user.");

    switch (*id) {
    case 100000: return UserInfo(*session, request.baseUrl);
    case 200000: return Manifest(*session, msg, request.urlAccount, request.baseUrl);
    case 300000: return RequestUpload(*session, msg, request.urlAccount, request.baseUrl);
    case 400000: return Close(*session, msg);
    // The remaining table numbers (210000 and the fs/ actions) go to FileOperation; 100 and 500000
    // have already been answered above.
    default: return FileOperation(*session, static_cast<int>(*id), msg, request.urlAccount);
    }
}

HttpResult Service::Connect(const Json::Value&, User* user, const std::string&) {
    // At the session cap, the oldest session is erased, ending its transaction, before a new one
    // is made.
    if (m_sessions.Count() >= Sessions::kMaxSessions)
        if (const auto oldest = m_sessions.OldestSession()) EraseSession(*oldest);
    Session& session = m_sessions.Create(user ? user->email : std::string());
    session.messages = 1;
    Json::Value reply = Response(100100, session.id);
    Json::Value actions(Json::arrayValue);
    for (const auto& [number, path] : ActionPaths()) {
        Json::Value action;
        action["id"] = number;
        action["url"] = path;
        actions.append(action);
    }
    reply["actions"] = actions;
    Json::Value urls(Json::arrayValue);
    for (const auto& [name, path] : std::map<std::string, std::string>{
             {"login", "/skybin/login"}, {"dashboard", "/skybin/dashboard"}, {"plans", "/skybin/plans"},
             {"sites", "/sites/"}}) {
        Json::Value url;
        url["id"] = name;
        url["path"] = path;
        urls.append(url);
    }
    reply["urls"] = urls;
    return JsonResult(reply);
}

HttpResult Service::UserInfo(Session& session, const std::string& baseUrl) {
    User* user = m_accounts.FindUser(session.email);
    if (!user) return JsonResult(Failed(100101, session.id, kNotFound, "No such user."));
    Json::Value reply = Response(100101, session.id);
    reply["user_account"] = UserJson(*user);
    Json::Value accounts(Json::arrayValue);
    for (const HostingAccount& account : user->accounts) accounts.append(AccountJson(account, baseUrl));
    reply["skybin_accounts"] = accounts;
    return JsonResult(reply);
}

HttpResult Service::CreateAccount(Session& session, const std::string& baseUrl) {
    if (!session.email.empty())
        return JsonResult(Failed(500100, session.id, kNotAllowed, "The session already has a user."));
    const std::string email = m_accounts.NewGeneratedEmail();
    const std::string password = RandomPassword();
    User& user = m_accounts.AddUser(email, password, m_accounts.FreeSlug(email.substr(0, email.find('@'))));
    std::string error;
    if (!SaveAccounts(error)) {
        std::cerr << "skybin-local: " << error << std::endl;
        return JsonResult(Failed(500100, session.id, kServerError, "Could not store the account."));
    }
    session.email = email;
    Json::Value reply = Response(500100, session.id);
    reply["user_account"]["email_address"] = email;
    reply["user_account"]["password"] = password;
    reply["skybin_account"] = AccountJson(user.accounts.front(), baseUrl);
    return JsonResult(reply);
}

std::optional<std::string> Service::SiteFile(const std::string& slug, const std::string& rel, std::string& name) {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (!IsValidSlug(slug)) return std::nullopt;
    const auto clean = CleanRelativePath(rel);
    if (!clean) return std::nullopt;
    std::string path = *clean;
    const auto info = m_sites.Stat(slug, path);
    if (!info) return std::nullopt;
    // A folder is served through its index.html, so the name becomes "index.html"; for "a/b.css"
    // the name is "b.css".
    if (info->isDir) path = JoinRelative(path, "index.html");
    std::string bytes;
    if (!m_sites.ReadFile(slug, path, bytes)) return std::nullopt;
    name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    return bytes;
}

std::optional<Post> Service::FindPost(int64_t id) {
    const std::lock_guard<std::mutex> guard(m_lock);
    // Returns a copy, so the caller holds nothing inside the account store once the lock is
    // released.
    if (const Post* post = m_accounts.FindPost(id)) return *post;
    return std::nullopt;
}

std::vector<std::string> Service::SiteSlugs() {
    const std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::string> slugs;
    for (const User& user : m_accounts.Users())
        for (const HostingAccount& account : user.accounts)
            if (m_sites.Stat(account.slug, "")) slugs.push_back(account.slug);
    return slugs;
}

}  // namespace skybin_local
