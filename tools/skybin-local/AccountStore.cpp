/*
 * Keeps users, their hosting accounts and posts in memory and mirrors them to one JSON file. Load
 * fills the store from the file, and Save writes the whole store back; the mutating methods never
 * write the file themselves. Account and post ids come from counters that are saved with the data,
 * so ids keep growing across restarts. Verified passwords are cached per email as a salted SHA-256
 * digest: Remember fills that cache and SetPassword clears the user's entry.
 */
#include "AccountStore.h"

#include "JsonFiles.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>

namespace skybin_local {

namespace {

std::string SaltedDigest(const std::string& salt, const std::string& password) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    // The NUL separator keeps salt "ab" with password "c" apart from salt "a" with password "bc".
    const std::string input = salt + '\0' + password;
    EVP_Digest(input.data(), input.size(), md, &length, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<const char*>(md), length);
}

Json::Value ToJson(const HostingAccount& a) {
    Json::Value v;
    v["id"] = Json::Int64(a.id);
    v["slug"] = a.slug;
    v["status"] = a.status;
    v["type"] = a.type;
    v["expires_on"] = Json::Int64(a.expiresOn);
    v["stream_activated"] = a.streamActivated;
    v["default"] = a.isDefault;
    return v;
}

// An entry without an id or with an invalid slug is refused. Other fields fall back to "active",
// "free" and 0, and the two flags count only when they are JSON true, so the string "true" reads
// as false.
bool FromJson(const Json::Value& v, HostingAccount& a) {
    const auto id = IntMember(v, "id");
    const auto slug = StringMember(v, "slug");
    if (!id || !slug || !IsValidSlug(*slug)) return false;
    a.id = *id;
    a.slug = *slug;
    a.status = StringMember(v, "status").value_or("active");
    a.type = StringMember(v, "type").value_or("free");
    a.expiresOn = IntMember(v, "expires_on").value_or(0);
    const Json::Value* stream = Member(v, "stream_activated");
    a.streamActivated = stream && stream->isBool() && stream->asBool();
    const Json::Value* def = Member(v, "default");
    a.isDefault = def && def->isBool() && def->asBool();
    return true;
}

}  // namespace

// A valid slug has 1 to 63 characters drawn from a-z, 0-9 and '-', and does not start with '-'.
// For example, "my-site" passes, while "-site" and "My" do not.
bool IsValidSlug(const std::string& slug) {
    if (slug.empty() || slug.size() > 63 || slug[0] == '-') return false;
    return std::all_of(slug.begin(), slug.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

bool AccountStore::Load(std::string& error) {
    std::string text;
    std::error_code ec;
    // A missing file is not an error and leaves the store as it is.
    if (!std::filesystem::exists(m_file, ec)) return true;
    Json::Value root;
    if (!ReadWholeFile(m_file, text) || !ParseJson(text, root) || !root.isObject()) {
        error = "the account file is unreadable or corrupt: " + m_file.string();
        return false;
    }
    // Counters absent from the file start at 1001 for accounts and at 1 for posts and generated
    // emails.
    m_nextAccountId = IntMember(root, "next_account_id").value_or(1001);
    m_nextPostId = IntMember(root, "next_post_id").value_or(1);
    m_nextGenerated = IntMember(root, "next_generated").value_or(1);
    if (const Json::Value* users = Member(root, "users"); users && users->isArray()) {
        for (const Json::Value& u : *users) {
            User user;
            const auto email = StringMember(u, "email");
            // Users without an email are skipped, and accounts that FromJson refuses are dropped;
            // neither makes the load fail.
            if (!email) continue;
            user.email = *email;
            user.password.salt = StringMember(u, "salt").value_or("");
            user.password.hash = StringMember(u, "hash").value_or("");
            user.password.iterations = static_cast<int>(IntMember(u, "iterations").value_or(0));
            user.firstName = StringMember(u, "name_first").value_or("");
            user.lastName = StringMember(u, "name_last").value_or("");
            user.groupId = IntMember(u, "group_id").value_or(1);
            if (const Json::Value* accounts = Member(u, "accounts"); accounts && accounts->isArray())
                for (const Json::Value& a : *accounts) {
                    HostingAccount account;
                    if (FromJson(a, account)) user.accounts.push_back(account);
                }
            m_users.push_back(std::move(user));
        }
    }
    if (const Json::Value* posts = Member(root, "posts"); posts && posts->isArray()) {
        for (const Json::Value& p : *posts) {
            const auto id = IntMember(p, "id");
            const auto account = IntMember(p, "account");
            // Posts lacking an id or an account are skipped.
            if (!id || !account) continue;
            m_posts.push_back({*id, *account, StringMember(p, "title").value_or(""),
                               StringMember(p, "contents").value_or("")});
        }
    }
    return true;
}

bool AccountStore::Save(std::string& error) const {
    Json::Value root;
    root["next_account_id"] = Json::Int64(m_nextAccountId);
    root["next_post_id"] = Json::Int64(m_nextPostId);
    root["next_generated"] = Json::Int64(m_nextGenerated);
    Json::Value users(Json::arrayValue);
    for (const User& user : m_users) {
        Json::Value u;
        u["email"] = user.email;
        u["salt"] = user.password.salt;
        u["hash"] = user.password.hash;
        u["iterations"] = user.password.iterations;
        u["name_first"] = user.firstName;
        u["name_last"] = user.lastName;
        u["group_id"] = Json::Int64(user.groupId);
        Json::Value accounts(Json::arrayValue);
        for (const HostingAccount& a : user.accounts) accounts.append(ToJson(a));
        u["accounts"] = accounts;
        users.append(u);
    }
    root["users"] = users;
    Json::Value posts(Json::arrayValue);
    for (const Post& post : m_posts) {
        Json::Value p;
        p["id"] = Json::Int64(post.id);
        p["account"] = Json::Int64(post.account);
        p["title"] = post.title;
        p["contents"] = post.contents;
        posts.append(p);
    }
    root["posts"] = posts;
    // The whole store is rewritten each time as compact JSON with a trailing newline.
    return WriteFileAtomically(m_file, CompactJson(root) + "\n", error);
}

User* AccountStore::FindUser(const std::string& email) {
    for (User& user : m_users)
        if (user.email == email) return &user;
    return nullptr;
}

bool AccountStore::IsRemembered(const std::string& email, const std::string& password) const {
    const auto it = m_verified.find(email);
    // True only after Remember stored a digest for this email and the given password digests to
    // the same value under m_cacheSalt.
    return it != m_verified.end() && it->second == SaltedDigest(m_cacheSalt, password);
}

std::optional<PasswordHash> AccountStore::StoredHash(const std::string& email) {
    if (const User* user = FindUser(email)) return user->password;
    return std::nullopt;
}

bool AccountStore::Remember(const std::string& email, const std::string& password, const PasswordHash& verified) {
    const User* user = FindUser(email);
    // Nothing is cached if the user is gone or if the stored hash no longer equals the one the
    // password was checked against. This way a password changed in the meantime does not get the
    // old one cached.
    if (!user || user->password != verified) return false;
    m_verified[email] = SaltedDigest(m_cacheSalt, password);
    return true;
}

// Searches every user's accounts and returns the owner together with the account; both are null
// when no id matches.
std::pair<User*, HostingAccount*> AccountStore::FindAccount(int64_t id) {
    for (User& user : m_users)
        for (HostingAccount& account : user.accounts)
            if (account.id == id) return {&user, &account};
    return {nullptr, nullptr};
}

HostingAccount* AccountStore::FindAccountOf(User& user, int64_t id) {
    for (HostingAccount& account : user.accounts)
        if (account.id == id) return &account;
    return nullptr;
}

// Compares exactly, across the accounts of all users.
bool AccountStore::SlugTaken(const std::string& slug) const {
    for (const User& user : m_users)
        for (const HostingAccount& account : user.accounts)
            if (account.slug == slug) return true;
    return false;
}

// Lowercases ASCII letters and digits, turns each run of other bytes into one '-', drops leading
// and trailing '-' and stops at 40 characters. It then appends -2, -3 and so on until the slug is
// unused. For example, "My Photos!" becomes "my-photos", or "my-photos-2" if that is taken; a wish
// with no ASCII letters or digits becomes "site".
std::string AccountStore::FreeSlug(const std::string& wish) const {
    std::string base;
    for (const char c : wish) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) && u < 0x80) base.push_back(static_cast<char>(std::tolower(u)));
        else if (!base.empty() && base.back() != '-') base.push_back('-');
        if (base.size() >= 40) break;
    }
    while (!base.empty() && base.back() == '-') base.pop_back();
    if (base.empty()) base = "site";
    if (!SlugTaken(base)) return base;
    for (int i = 2;; ++i) {
        const std::string candidate = base + "-" + std::to_string(i);
        if (!SlugTaken(candidate)) return candidate;
    }
}

// Email and slug are not checked for duplicates here; the account module checks FindUser and
// SlugTaken before calling. The user gets one default account with the next account id.
User& AccountStore::AddUser(const std::string& email, const std::string& password, const std::string& slug) {
    User user;
    user.email = email;
    user.password = HashPassword(password);
    HostingAccount account;
    account.id = m_nextAccountId++;
    account.slug = slug;
    account.isDefault = true;
    user.accounts.push_back(account);
    m_users.push_back(std::move(user));
    return m_users.back();
}

void AccountStore::SetPassword(User& user, const std::string& password) {
    user.password = HashPassword(password);
    // Dropping the cached digest means the old password is no longer accepted through
    // IsRemembered.
    m_verified.erase(user.email);
}

std::string AccountStore::NewGeneratedEmail() {
    std::string email;
    do {
        email = "user" + std::to_string(m_nextGenerated++) + "@skybin.local";
    } while (FindUser(email));
    return email;
}

Post& AccountStore::AddPost(int64_t account, const std::string& title, const std::string& contents) {
    // The counter only grows and DeletePost leaves it alone, so a deleted post's id is not handed
    // out again.
    m_posts.push_back({m_nextPostId++, account, title, contents});
    return m_posts.back();
}

Post* AccountStore::FindPost(int64_t id) {
    for (Post& post : m_posts)
        if (post.id == id) return &post;
    return nullptr;
}

bool AccountStore::DeletePost(int64_t id) {
    const auto it = std::find_if(m_posts.begin(), m_posts.end(), [id](const Post& p) { return p.id == id; });
    // Returns false when no post has that id.
    if (it == m_posts.end()) return false;
    m_posts.erase(it);
    return true;
}

}  // namespace skybin_local
