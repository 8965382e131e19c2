#include "TwHostingEngineHolder.h"

#include "TwHostingEngine.h"

#include <algorithm>
#include <chrono>
#include <thread>

TwHostingEngineHolder::TwHostingEngineHolder() = default;
TwHostingEngineHolder::~TwHostingEngineHolder() = default;

void TwHostingEngineHolder::Lend(TwTransferEngine* engine) {
    if (!m_engine && engine) m_engine = engine;
}

void TwHostingEngineHolder::MakeIfNeeded(TwJobCallback callback, void* data, const TwHostingConfig& config) {
    if (m_engine) return;
    m_own = std::make_unique<TwHostingEngine>(callback, data);
    if (!m_caFile.empty()) m_own->SetCaFile(m_caFile);
    ApplySettings(config);
    m_engine = m_own.get();
}

void TwHostingEngineHolder::ApplySettings(const TwHostingConfig& config) {
    if (!m_own) return;
    const int connections =
        std::clamp(config.connections, TwHostingConfig::kMinConnections, TwHostingConfig::kMaxConnections);
    m_own->SetMaxThreadNumber(static_cast<size_t>(connections));
    // With one connection the server stays unmanaged: the engine's retry
    // after a connection error falls back to one connection, which it
    // cannot do for a server that has only one.
    if (config.serverId >= 0) m_own->SetThreadNumber(config.serverId, connections > 1 ? connections : 0);
    m_own->SetJobPause(std::max(config.jobPause, std::chrono::milliseconds(0)));
}

void TwHostingEngineHolder::Shutdown(const std::vector<unsigned long>& jobs) {
    if (m_own) {
        m_own->SilenceAllJobs();
    } else if (TwTransferEngine* engine = m_engine) {
        for (const unsigned long number : jobs) engine->CancelJob(number, false);
    }
    // A worker that is still letting go of a job needs the engine's pool;
    // the engine is destroyed once its workers are idle (bounded wait).
    if (m_own) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_own->GetActiveJobCount() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The engine of its own joins its workers before anything they use goes.
    m_own.reset();
    m_engine = nullptr;
}
