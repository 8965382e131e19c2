/*
 * Owns the job records, queueing, job control and thread pool, and serves as the pool's host: it
 * lends its recursive lock, finds jobs by number and creates one TwTransferWorker per worker slot.
 * Most public calls forward to one of these parts. The settings and the job pause are read and
 * written under m_lock, and GetTransferSettings gives each worker a copy with the user agent
 * added. Teardown and ReleaseThreads follow one order: clear the queue and settle the jobs under
 * the lock, join the workers outside it, and only then drop or replace the pool.
 */
#include "TwTransferEngine.h"

#include "TwTraceLog.h"
#include "TwTransferErrorTexts.h"
#include "TwTransferModes.h"
#include "TwTransferTrace.h"
#include "TwTransferWorker.h"

#include <curl/curl.h>
#include <wx/intl.h>

using Guard = std::lock_guard<std::recursive_mutex>;

TwTransferEngine::TwTransferEngine() {
    // libcurl's global set-up is not thread-safe: done once, before any worker.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_pool = std::make_unique<TwThreadPool>(*this);
    // Workers' confirmation requests arrive as events and are answered by OnAskConfirmEvent.
    Bind(twEVT_WORKER_ASKCONFIRM, &TwTransferEngine::OnAskConfirmEvent, this);
}

TwTransferEngine::~TwTransferEngine() {
    // Nobody hears from the jobs any more; running transfers stop at their
    // next callback; the workers are joined before anything they use goes.
    SilenceAllJobs();
    {
        Guard guard(m_lock);
        for (auto& [number, job] : m_records.All()) job->markFinished(STATE_KILLED);  // silenced: nothing to report
        m_pool->DeleteAllJobsFromQueue();
    }
    // The workers are joined while the pool still exists: their last
    // reports look at it.
    m_pool->Shutdown();
    m_pool.reset();
    // Released only after the workers that looked up transfer modes have been joined.
    TwTransferModes::ReleaseInstance();
    // The records left are freed by m_records.
}

std::unique_ptr<TwPoolWorker> TwTransferEngine::CreateWorker(TwWorkerSlot& slot, TwWorkerEndCallback onFinish,
                                                             void* data) {
    return std::make_unique<TwTransferWorker>(*this, &slot, onFinish, data);
}

bool TwTransferEngine::AddJob(TwTransferJob* job, bool /*lock*/, bool noQueue) { return m_queueing.Add(job, noQueue); }

bool TwTransferEngine::QueueHeldJob(TwTransferJob* job) { return m_queueing.QueueHeld(job); }

unsigned long TwTransferEngine::TakeJobNumber() { return m_records.TakeNumber(); }

TwTransferJob* TwTransferEngine::GetMsgByNumber(unsigned long number, bool* toBeDeleted) {
    return m_records.Find(number, toBeDeleted);
}

TwTransferJob* TwTransferEngine::GetValidMsgByNumber(unsigned long number) { return m_records.FindValid(number); }

bool TwTransferEngine::SafeCleanUp(unsigned long number, bool keepRecord, bool /*force*/) {
    return m_records.CleanUp(number, keepRecord);
}

bool TwTransferEngine::SafeRestoreJob(unsigned long number) { return m_records.Restore(number); }

void TwTransferEngine::OnJobReleased(TwTransferJob* job, bool requeued) { m_records.Release(job, requeued); }

void TwTransferEngine::CancelJob(unsigned long number, bool cleanUp, bool waitForReports) {
    m_control.Cancel(number, cleanUp, waitForReports);
}

void TwTransferEngine::CancelAllJobs() { m_control.CancelAll(); }

bool TwTransferEngine::IsCancelled() { return m_control.TakeCancelledAll(); }

bool TwTransferEngine::PauseJob(unsigned long number) { return m_control.Pause(number); }

bool TwTransferEngine::ResumeJob(unsigned long number) { return m_control.Resume(number); }

int TwTransferEngine::PauseAllJobs(bool pause) { return m_control.PauseAll(pause); }

void TwTransferEngine::SilenceAllJobs() { m_control.SilenceAll(); }

void TwTransferEngine::ResetConnections(int server) { m_pool->ResetConnections(server); }

int TwTransferEngine::EraseClientJobs(unsigned long clientId, long clientValue) {
    return m_control.EraseClientJobs(clientId, clientValue);
}

bool TwTransferEngine::GetFromQ(unsigned long* number, TwConfirmType confirm) {
    return m_pool->GetJobFromQueue(number, confirm);
}

int TwTransferEngine::GetJobQueueCount(bool schedulableOnly) { return m_pool->GetJobQueueCount(schedulableOnly, -1); }

size_t TwTransferEngine::GetActiveJobCount() { return m_pool->ActiveJobCount(); }

size_t TwTransferEngine::GetJobsCount() { return m_records.Count(); }

// Counts the client's records, leaving out deferred ones; each job's clientId is compared as
// unsigned long.
int TwTransferEngine::SearchJobQonClientId(unsigned long clientId) {
    Guard guard(m_lock);
    int count = 0;
    for (const auto& [number, job] : m_records.All()) {
        if (static_cast<unsigned long>(job->clientId) == clientId && !m_records.IsDeferred(number)) ++count;
    }
    TRANSFER_LOG_VERBOSE(wxString::Format("Number of jobs with client_id '%lu': %d", clientId, count));
    return count;
}

// Under the lock, so the records cannot change while the snapshot reads them.
bool TwTransferEngine::GetInfoQ(TwQueueInfo* info, bool onlyIfStale) {
    Guard guard(m_lock);
    return m_snapshot.Take(m_records.All(), info, onlyIfStale);
}

wxString TwTransferEngine::ErrorMessage(int code) {
    const wxString text = TwCurlErrorText(code);
    TRANSFER_LOG(TS_ERROR, "Message to user: \"" + text + "\".");
    return text;
}

wxString TwTransferEngine::GetProtocolStrForURL(TwProtocol protocol) { return TwProtocolNames::Scheme(protocol); }

wxString TwTransferEngine::GetProtocolDescription(TwProtocol protocol) {
    return TwProtocolNames::Description(protocol);
}

void TwTransferEngine::SetMaxThreadNumber(size_t n) { m_pool->SetMaxThreads(n); }

void TwTransferEngine::SetThreadNumber(int server, int n) { m_pool->SetMaxThreadNumber(server, n, false); }

int TwTransferEngine::GetSessionLimit(int server) { return m_pool->SessionLimit(server); }

void TwTransferEngine::SetCaFile(const wxString& path) {
    Guard guard(m_lock);
    m_settings.caFile = path;
}

void TwTransferEngine::SetKnownHostsFile(const wxString& path) {
    Guard guard(m_lock);
    m_settings.knownHostsFile = path;
}

void TwTransferEngine::SetConnectTimeout(long seconds) {
    Guard guard(m_lock);
    m_settings.connectTimeoutSec = seconds;
}

void TwTransferEngine::SetLowSpeedLimit(long bytesPerSecond, long seconds) {
    Guard guard(m_lock);
    m_settings.lowSpeedLimit = bytesPerSecond;
    m_settings.lowSpeedTimeSec = seconds;
}

void TwTransferEngine::SetJobPause(std::chrono::milliseconds pause) {
    Guard guard(m_lock);
    m_jobPause = pause;
}

std::chrono::milliseconds TwTransferEngine::GetJobPause() {
    Guard guard(m_lock);
    return m_jobPause;
}

// A copy made under the lock, so a worker keeps one consistent set of settings for its job even if
// they change meanwhile; userAgent is kept outside m_settings and added here.
TwTransferSettings TwTransferEngine::GetTransferSettings() {
    Guard guard(m_lock);
    TwTransferSettings settings = m_settings;
    settings.userAgent = userAgent;
    return settings;
}

void TwTransferEngine::ReleaseThreads(bool recreate) {
    // The old pool answers questions while its workers end: it is replaced
    // only once they have been joined.
    m_pool->Shutdown();
    {
        Guard guard(m_lock);
        m_pool->DeleteAllJobsFromQueue();
        // The new pool exists before the loop, so the jobs that never started go into its queue.
        if (recreate) m_pool = std::make_unique<TwThreadPool>(*this);
        // Deferred records are skipped. A queued job is queued again when a new pool is made;
        // otherwise it fails like a started or running one, and is reported only when markFinished
        // changed its state.
        for (auto& [number, job] : m_records.All()) {
            if (m_records.IsDeferred(number)) continue;
            const TwJobState state = job->getState();
            if (state == STATE_QUEUED && recreate) {
                m_pool->AddJobToQueue(job, true);  // never started: it runs on the new workers
            } else if (state == STATE_QUEUED || state == STATE_STARTED || state == STATE_PROGRESS) {
                // Stopped part-way: the owner decides whether to send it again.
                job->resultText = _("The transfer was stopped because the engine's workers were released.");
                if (job->markFinished(STATE_FAILED)) m_records.Report(job);
            }
        }
        m_records.PurgeDeferred();
    }
    // The collected reports go out once the lock has been released.
    m_records.FlushReports();
    // Released after the workers have been joined, as in the destructor.
    TwTransferModes::ReleaseInstance();
}
