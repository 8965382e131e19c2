// The client's lock. The engine never reports a job while it holds its own
// lock, so the client's lock alone orders its operations and the reports.
#pragma once

#include "TwHostingClient.h"
#include "TwTransferEngine.h"

#include <mutex>

class TwHostingClient::Guard {
public:
    explicit Guard(const TwHostingClient& client) : m_ownLock(client.m_lock) {}

private:
    std::unique_lock<std::recursive_mutex> m_ownLock;
};
