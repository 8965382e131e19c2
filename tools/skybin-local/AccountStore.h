// Users, their hosting accounts (post locations) and stream posts, kept in
// ROOT/accounts.json. Passwords are stored only as salted PBKDF2 hashes.
// Not thread-safe: the service serialises every call.
#pragma once

#include "Crypto.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <deque>
#include <vector>

namespace skybin_local {

struct HostingAccount {
    int64_t id = 0;
    std::string slug;
    std::string status = "active";
    std::string type = "free";
    int64_t expiresOn = 0;
    bool streamActivated = true;
    bool isDefault = false;
};

struct User {
    std::string email;
    PasswordHash password;
    std::string firstName;
    std::string lastName;
    int64_t groupId = 1;
    std::vector<HostingAccount> accounts;
};

struct Post {
    int64_t id = 0;
    int64_t account = 0;
    std::string title;
    std::string contents;
};

class AccountStore {
public:
    explicit AccountStore(std::filesystem::path file) : m_file(std::move(file)) {}

    // A missing file is an empty store; a corrupt one is an error (and is
    // never overwritten).
    bool Load(std::string& error);
    bool Save(std::string& error) const;

    User* FindUser(const std::string& email);
    // Logins are checked in three steps so that the slow hash runs without
    // the service's lock: a password verified before is known at once;
    // otherwise the caller verifies it against the stored hash and then
    // remembers it, which holds only while that hash is still the user's.
    bool IsRemembered(const std::string& email, const std::string& password) const;
    std::optional<PasswordHash> StoredHash(const std::string& email);
    bool Remember(const std::string& email, const std::string& password, const PasswordHash& verified);
    // The user that owns the hosting account, and the account.
    std::pair<User*, HostingAccount*> FindAccount(int64_t id);
    HostingAccount* FindAccountOf(User& user, int64_t id);
    bool SlugTaken(const std::string& slug) const;
    // A free slug made from `wish` (letters, digits and "-").
    std::string FreeSlug(const std::string& wish) const;

    // A new user with one active default hosting account.
    User& AddUser(const std::string& email, const std::string& password, const std::string& slug);
    void SetPassword(User& user, const std::string& password);
    std::string NewGeneratedEmail();

    Post& AddPost(int64_t account, const std::string& title, const std::string& contents);
    Post* FindPost(int64_t id);
    bool DeletePost(int64_t id);

    const std::deque<User>& Users() const { return m_users; }

private:
    std::filesystem::path m_file;
    std::deque<User> m_users;
    std::vector<Post> m_posts;
    int64_t m_nextAccountId = 1001;
    int64_t m_nextPostId = 1;
    int64_t m_nextGenerated = 1;
    // Verified passwords, so a request does not pay for PBKDF2 every time:
    // email -> salted digest of the password last verified (memory only).
    std::map<std::string, std::string> m_verified;
    std::string m_cacheSalt = RandomToken(16);
};

// A slug: 1 to 63 of lower-case letters, digits and "-", not starting with "-".
bool IsValidSlug(const std::string& slug);

}  // namespace skybin_local
