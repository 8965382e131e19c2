// The client's lock, taken after the engine's: the engine reports some job
// changes while it holds its own lock, so this order is the only one that
// cannot deadlock against a worker thread.
#pragma once

#include "FtpWorkerEngine.h"
#include "Upcove.h"

#include <mutex>
#include <optional>

class Upcove::Guard {
public:
    explicit Guard(const Upcove& client) {
        if (FtpWorkerEngine* engine = client.m_engine) m_engineLock.emplace(engine->GetLock());
        m_ownLock.emplace(client.m_lock);
    }

private:
    std::optional<std::unique_lock<std::recursive_mutex>> m_engineLock;
    std::optional<std::unique_lock<std::recursive_mutex>> m_ownLock;
};
