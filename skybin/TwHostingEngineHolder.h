// The transfer engine the client sends its jobs through: one the application
// lends it, or one the client makes for itself at first need. Only an engine
// of its own takes the client's transfer settings and is shut down with it.
#pragma once

#include "TwHostingConfig.h"
#include "TwTransferJob.h"

#include <wx/string.h>

#include <atomic>
#include <memory>
#include <vector>

class TwTransferEngine;

class TwHostingEngineHolder {
public:
    TwHostingEngineHolder();
    ~TwHostingEngineHolder();
    TwHostingEngineHolder(const TwHostingEngineHolder&) = delete;
    TwHostingEngineHolder& operator=(const TwHostingEngineHolder&) = delete;

    // nullptr before one is lent or made; safe to read on any thread.
    TwTransferEngine* Get() const { return m_engine; }
    // Uses `engine` (not owned) unless one is in use already.
    void Lend(TwTransferEngine* engine);
    // Makes an engine of its own, reporting every job to `callback`, when
    // none is in use.
    void MakeIfNeeded(TwJobCallback callback, void* data, const TwHostingConfig& config);
    // The configuration's connections and job pause, for an engine of its
    // own; a lent engine keeps its owner's settings.
    void ApplySettings(const TwHostingConfig& config);
    // The CA file an engine made later trusts.
    void SetCaFile(const wxString& path) { m_caFile = path; }

    // Ends the client's use of the engine: `jobs` are no longer reported, an
    // engine of its own is destroyed once its workers are idle.
    void Shutdown(const std::vector<unsigned long>& jobs);

private:
    std::atomic<TwTransferEngine*> m_engine{nullptr};
    std::unique_ptr<TwTransferEngine> m_own;
    wxString m_caFile;
};
