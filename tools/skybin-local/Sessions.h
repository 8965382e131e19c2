// Sessions of the protocol and the publishing transaction each one holds.
// Kept in memory: a restart forgets them, as a real service's expiry would.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace skybin_local {

struct PendingUpload {
    int64_t size = 0;
    std::string md5;
    std::string token;
    int64_t replaces = 0;  // size of the published file it replaces
    bool received = false;
};

// A transaction is keyed by its session; its uploads wait in staging until
// the close publishes them.
struct Transaction {
    int64_t account = 0;
    std::string slug;
    std::string stagingKey;
    std::map<std::string, PendingUpload> pending;  // by relative path
    bool overQuota = false;
    std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
};

struct Session {
    std::string id;
    std::string email;  // empty while anonymous
    long messages = 0;
    std::optional<Transaction> transaction;
};

class Sessions {
public:
    static constexpr size_t kMaxSessions = 2000;

    Session& Create(const std::string& email);
    Session* Find(const std::string& id);
    // Forgets the session, its upload tokens and its transaction (the caller
    // discards the staging).
    void Erase(const std::string& id);

    void AddToken(const std::string& token, const std::string& sessionId, const std::string& rel);
    void DropToken(const std::string& token);
    // (session id, relative path) of an upload token.
    std::optional<std::pair<std::string, std::string>> FindToken(const std::string& token) const;
    void DropTokensOf(const std::string& sessionId);

    std::optional<std::string> OldestSession() const;
    // The open transactions of a user's sessions.
    std::vector<const Transaction*> TransactionsOf(const std::string& email) const;
    // Sessions whose transaction has been idle since before `cutoff`.
    std::vector<std::string> IdleSince(std::chrono::steady_clock::time_point cutoff) const;
    size_t Count() const { return m_sessions.size(); }

private:
    std::map<std::string, Session> m_sessions;
    std::map<std::string, std::pair<std::string, std::string>> m_tokens;
    std::map<uint64_t, std::string> m_order;  // creation order, for eviction
    uint64_t m_counter = 0;
};

}  // namespace skybin_local
