/*
 * Keeps the protocol's sessions in memory, keyed by a random id, together with a table of upload
 * tokens that each point to a session id and a relative path. A creation counter orders the
 * sessions so the oldest can be picked for eviction. Erasing a session also drops its tokens and
 * its place in that order, and the transaction stored inside the session goes with it.
 */
#include "Sessions.h"

#include "Crypto.h"

namespace skybin_local {

Session& Sessions::Create(const std::string& email) {
    Session session;
    session.id = RandomToken(16);
    session.email = email;
    // The counter is bumped before use, so the first session gets key 1; since the map is ordered
    // and keys only grow, its first key is always the oldest surviving session.
    m_order[++m_counter] = session.id;
    return m_sessions[session.id] = std::move(session);
}

Session* Sessions::Find(const std::string& id) {
    const auto it = m_sessions.find(id);
    return it == m_sessions.end() ? nullptr : &it->second;
}

void Sessions::Erase(const std::string& id) {
    DropTokensOf(id);
    m_sessions.erase(id);
    // A linear scan, because m_order is keyed by counter, not by id.
    for (auto it = m_order.begin(); it != m_order.end(); ++it)
        if (it->second == id) {
            m_order.erase(it);
            break;
        }
}

void Sessions::AddToken(const std::string& token, const std::string& sessionId, const std::string& rel) {
    m_tokens[token] = {sessionId, rel};
}

void Sessions::DropToken(const std::string& token) { m_tokens.erase(token); }

std::optional<std::pair<std::string, std::string>> Sessions::FindToken(const std::string& token) const {
    const auto it = m_tokens.find(token);
    if (it == m_tokens.end()) return std::nullopt;
    return it->second;
}

void Sessions::DropTokensOf(const std::string& sessionId) {
    for (auto it = m_tokens.begin(); it != m_tokens.end();)
        it = it->second.first == sessionId ? m_tokens.erase(it) : std::next(it);
}

std::vector<const Transaction*> Sessions::TransactionsOf(const std::string& email) const {
    std::vector<const Transaction*> found;
    for (const auto& [id, session] : m_sessions)
        if (session.transaction && session.email == email) found.push_back(&*session.transaction);
    return found;
}

std::vector<std::string> Sessions::IdleSince(std::chrono::steady_clock::time_point cutoff) const {
    std::vector<std::string> idle;
    for (const auto& [id, session] : m_sessions)
        if (session.transaction && session.transaction->lastActivity < cutoff) idle.push_back(id);
    return idle;
}

std::optional<std::string> Sessions::OldestSession() const {
    if (m_order.empty()) return std::nullopt;
    return m_order.begin()->second;
}

}  // namespace skybin_local
