#include "TwTransferEngine.h"

#include "TwTransferModes.h"
#include "TwTransferErrorTexts.h"
#include "TwTransferWorker.h"
#include "TwTransferTrace.h"
#include "TwTraceLog.h"

#include <curl/curl.h>
#include <wx/intl.h>
#include <wx/thread.h>

using Guard = std::lock_guard<std::recursive_mutex>;

namespace {
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool IsDownload(const TwTransferJob& job) {
    switch (job.taskType) {
        case TASK_GET:
        case TASK_GETBUF:
        case TASK_GETBUF_2:
        case TASK_GETBUF_3:
            return true;
        case TASK_POST:
            return job.hasFlag(OPT_ATTACHMENT_MEMORY) || job.hasFlag(OPT_ATTACHMENT_FILE);
        default:
            return false;
    }
}
}  // namespace

TwTransferEngine::TwTransferEngine() {
    // libcurl's global set-up is not thread-safe: done once, before any worker.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_pool = std::make_unique<TwThreadPool>(*this);
    Bind(twEVT_WORKER_ASKCONFIRM, &TwTransferEngine::OnAskConfirmEvent, this);
}

TwTransferEngine::~TwTransferEngine() {
    // Nobody hears from the jobs any more; running transfers stop at their
    // next callback; the workers are joined before anything they use goes.
    SilenceAllJobs();
    {
        Guard guard(m_lock);
        for (auto& [number, job] : m_jobs) job->markFinished(STATE_KILLED);  // silenced: nothing to report
        m_pool->DeleteAllJobsFromQueue();
    }
    // The workers are joined while the pool still exists: their last
    // reports look at it.
    m_pool->Shutdown();
    m_pool.reset();
    TwTransferModes::ReleaseInstance();
    Guard guard(m_lock);
    FTP_LOG(TS_MESSAGE, "Clear job queue and job message list");
    for (auto& [number, job] : m_jobs) {
        FTP_LOG_VERBOSE(wxString::Format("Delete job %lu.", number));
        delete job;
    }
    m_jobs.clear();
    m_toBeDeleted.clear();
}

std::unique_ptr<TwPoolWorker> TwTransferEngine::CreateWorker(TwWorkerSlot& slot, TwWorkerEndCallback onFinish,
                                                          void* data) {
    return std::make_unique<TwTransferWorker>(*this, &slot, onFinish, data);
}

bool TwTransferEngine::AddJob(TwTransferJob* job, bool lock, bool noQueue) {
    if (!job) return false;
    (void)lock;  // the map is only ever touched under the lock
    {
        Guard guard(m_lock);
        // A number already taken is replaced by the next free one; no record
        // is ever overwritten.
        while (m_jobs.count(job->jobNumber)) job->jobNumber = m_nextJobNumber++;
        job->state.store(STATE_QUEUED);
        m_jobs[job->jobNumber] = job;
        if (noQueue) return true;
        ++job->pins;
    }
    return ReportAndQueue(job);
}

bool TwTransferEngine::AddJobToQ(TwTransferJob* job) {
    {
        Guard guard(m_lock);
        if (m_cancelAll || !job->markQueued()) return false;
        ++job->pins;
    }
    return ReportAndQueue(job);
}

bool TwTransferEngine::ReportAndQueue(TwTransferJob* job) {
    // Reported before it is queued, so that no worker's report comes first.
    job->sendEvent();
    bool queued = false;
    {
        Guard guard(m_lock);
        --job->pins;
        if (job->getState() == STATE_QUEUED && IsLiveRecord(job) && !m_pool->IsActiveJob(job->jobNumber)) {
            queued = m_pool->AddJobToQueue(job, true);
            if (!queued) {
                job->resultText = _("The job could not be queued: the engine has stopped.");
                if (job->markFinished(STATE_FAILED)) Report(job);
            }
        }
        PurgeDeferred();
    }
    FlushReports();
    return queued;
}

bool TwTransferEngine::IsLiveRecord(const TwTransferJob* job) const {
    const auto found = m_jobs.find(job->jobNumber);
    return found != m_jobs.end() && found->second == job && !m_toBeDeleted.count(job->jobNumber);
}

void TwTransferEngine::Report(TwTransferJob* job) {
    // Called under the lock; the report itself runs once the outermost
    // engine call has let the lock go.
    ++job->pins;
    m_pendingReports.push_back(job);
}

void TwTransferEngine::FlushReports() {
    for (;;) {
        std::vector<TwTransferJob*> reports;
        {
            Guard guard(m_lock);
            reports.swap(m_pendingReports);
        }
        if (reports.empty()) return;
        for (TwTransferJob* job : reports) job->sendEvent();
        Guard guard(m_lock);
        for (TwTransferJob* job : reports) --job->pins;
        PurgeDeferred();
    }
}

bool TwTransferEngine::QueueHeldJob(TwTransferJob* job) {
    Guard guard(m_lock);
    if (job->getState() != STATE_QUEUED || !IsLiveRecord(job)) return false;
    return m_pool->AddJobToQueue(job, true);
}

unsigned long TwTransferEngine::TakeJobNumber() {
    Guard guard(m_lock);
    while (m_jobs.count(m_nextJobNumber)) ++m_nextJobNumber;
    return m_nextJobNumber++;
}

TwTransferJob* TwTransferEngine::GetMsgByNumber(unsigned long number, bool* toBeDeleted) {
    Guard guard(m_lock);
    const auto found = m_jobs.find(number);
    if (toBeDeleted) *toBeDeleted = m_toBeDeleted.count(number) != 0;
    return found == m_jobs.end() ? nullptr : found->second;
}

TwTransferJob* TwTransferEngine::GetValidMsgByNumber(unsigned long number) {
    bool deferred = false;
    TwTransferJob* job = GetMsgByNumber(number, &deferred);
    return deferred ? nullptr : job;
}

bool TwTransferEngine::IsHeld(const TwTransferJob* job) {
    return job->pins > 0 || m_pool->IsActiveJob(job->jobNumber);
}

void TwTransferEngine::PurgeDeferred() {
    for (auto it = m_toBeDeleted.begin(); it != m_toBeDeleted.end();) {
        if (IsHeld(it->second)) {
            ++it;
            continue;
        }
        const auto entry = m_jobs.find(it->first);
        if (entry != m_jobs.end() && entry->second == it->second) m_jobs.erase(entry);
        delete it->second;
        it = m_toBeDeleted.erase(it);
    }
}

bool TwTransferEngine::SafeCleanUp(unsigned long number, bool keepRecord, bool /*force*/) {
    Guard guard(m_lock);
    PurgeDeferred();
    const auto found = m_jobs.find(number);
    if (found == m_jobs.end()) return true;
    if (!keepRecord) {
        // Never freed under a worker's feet or during a report, forced or not.
        if (IsHeld(found->second)) {
            m_toBeDeleted[number] = found->second;
            return false;
        }
        m_pool->DeleteJobFromQueue(number);
        delete found->second;
    }
    m_jobs.erase(found);
    return true;
}

bool TwTransferEngine::SafeRestoreJob(unsigned long number) {
    Guard guard(m_lock);
    const auto deferred = m_toBeDeleted.find(number);
    if (m_jobs.count(number) && deferred == m_toBeDeleted.end()) return true;
    if (deferred != m_toBeDeleted.end()) {
        m_jobs[number] = deferred->second;
        m_toBeDeleted.erase(deferred);
        FTP_LOG(TS_MESSAGE, wxString::Format("Restored job %lu to the jobs map.", number));
        return true;
    }
    FTP_LOG(TS_WARNING, wxString::Format("Could not restored job %lu to jobs-map. To-be-deleted queue size: %d.", number,
                                        static_cast<int>(m_toBeDeleted.size())));
    return false;
}

void TwTransferEngine::RemoveJobFromMap(unsigned long number) {
    Guard guard(m_lock);
    m_jobs.erase(number);
}

void TwTransferEngine::OnJobReleased(TwTransferJob* job, bool requeued) {
    Guard guard(m_lock);
    if (requeued) return;
    if (job->autoDelete && job->pins > 0) {
        // A report still uses it: freed once that is over.
        m_toBeDeleted[job->jobNumber] = job;
        PurgeDeferred();
        return;
    }
    if (job->autoDelete) {
        const auto entry = m_jobs.find(job->jobNumber);
        if (entry != m_jobs.end() && entry->second == job) m_jobs.erase(entry);
        const auto deferred = m_toBeDeleted.find(job->jobNumber);
        if (deferred != m_toBeDeleted.end() && deferred->second == job) m_toBeDeleted.erase(deferred);
        delete job;
        return;
    }
    PurgeDeferred();
}

void TwTransferEngine::CleanUp(unsigned long number, const wxThreadEvent& event) {
    FTP_LOG(TS_MESSAGE, wxString::Format("Cleaning up job %lu", number));
    const long state = event.GetExtraLong();
    if (state == STATE_DONE || state == STATE_FAILED || state == STATE_KILLED || state == STATE_SKIPPED) {
        SafeCleanUp(number, false, false);
    }
}

void TwTransferEngine::CancelJob(unsigned long number, bool cleanUp, bool waitForReports) {
    TwTransferJob* job = nullptr;
    {
        Guard guard(m_lock);
        job = GetMsgByNumber(number);
        if (!job) {
            FTP_LOG(TS_WARNING, wxString::Format(
                                    "Tried to cancel job %lu, but the job could not be found in the jobs_map.", number));
            return;
        }
        // The owner hears nothing more of the job, ended or not.
        job->silence();
        const TwJobState previous = job->getState();
        if (job->markFinished(STATE_KILLED)) {
            FTP_LOG(TS_MESSAGE,
                    wxString::Format("Canceled job %lu (previous state %d)", number, static_cast<int>(previous)));
            m_pool->DeleteJobFromQueue(number);
            if (cleanUp && SafeCleanUp(number, false, false)) return;  // freed: no report can run
        }
        if (!waitForReports) return;
        ++job->pins;
    }
    // A report that was already under way ends before the owner goes on.
    job->waitForReports();
    Guard guard(m_lock);
    --job->pins;
    PurgeDeferred();
}

void TwTransferEngine::CancelAllJobs() {
    {
        Guard guard(m_lock);
        m_cancelAll = true;
    }
    if (m_cancelAllCallback && !m_cancelAllCallback(m_cancelAllData)) return;
    std::vector<unsigned long> numbers;
    {
        Guard guard(m_lock);
        m_pool->DeleteAllJobsFromQueue();
        for (const auto& [number, job] : m_jobs) {
            const TwJobState previous = job->getState();
            if (job->markFinished(STATE_KILLED)) {
                FTP_LOG(TS_MESSAGE,
                        wxString::Format("Cancel job %lu (previous state %d)", number, static_cast<int>(previous)));
                Report(job);
            }
            numbers.push_back(number);
        }
    }
    FlushReports();
    Guard guard(m_lock);
    for (const unsigned long number : numbers) SafeCleanUp(number, false, false);
    m_pool->ResetConnections(-1);
}

bool TwTransferEngine::IsCancelled() {
    Guard guard(m_lock);
    const bool cancelled = m_cancelAll;
    m_cancelAll = false;
    return cancelled;
}

void TwTransferEngine::SetCancelAllCallback(bool (*callback)(void*), void* data) {
    Guard guard(m_lock);
    m_cancelAllCallback = callback;
    m_cancelAllData = data;
}

bool TwTransferEngine::PauseJob(unsigned long number) {
    bool paused = false;
    {
        Guard guard(m_lock);
        paused = MarkPaused(number);
    }
    FlushReports();
    return paused;
}

bool TwTransferEngine::MarkPaused(unsigned long number) {
    TwTransferJob* job = GetMsgByNumber(number);
    if (!job) {
        FTP_LOG(TS_WARNING, wxString::Format("Can't find job %lu.", number));
        return false;
    }
    TwJobState state = job->getState();
    if (job->protocol != PROTO_HOSTING) {
        while (state == STATE_QUEUED || state == STATE_STARTED || state == STATE_PROGRESS) {
            if (!job->state.compare_exchange_weak(state, STATE_PAUSED)) continue;
            FTP_LOG(TS_MESSAGE, wxString::Format("Pausing job %lu with state %d.", number, static_cast<int>(state)));
            ++job->pauseCount;
            m_pool->DeleteJobFromQueue(number);
            Report(job);
            return true;
        }
    }
    FTP_LOG(TS_MESSAGE, wxString::Format("Can't PAUSE job %lu with state %d and protocol %d.", number,
                                        static_cast<int>(state), static_cast<int>(job->protocol)));
    return false;
}

bool TwTransferEngine::ResumeJob(unsigned long number) {
    TwTransferJob* job = nullptr;
    {
        Guard guard(m_lock);
        job = MarkResumed(number);
    }
    if (!job) return false;
    FlushReports();
    QueueResumed({job});
    return true;
}

TwTransferJob* TwTransferEngine::MarkResumed(unsigned long number) {
    TwTransferJob* job = GetValidMsgByNumber(number);
    if (!job) return nullptr;
    // Only a paused job comes back; one that ended meanwhile stays ended.
    if (!job->moveState(STATE_PAUSED, STATE_QUEUED)) {
        FTP_LOG(TS_MESSAGE, wxString::Format("Can't RESUME job %lu with state %d.", number,
                                            static_cast<int>(job->getState())));
        return nullptr;
    }
    Report(job);
    ++job->pins;  // until QueueResumed
    return job;
}

void TwTransferEngine::QueueResumed(const std::vector<TwTransferJob*>& jobs) {
    Guard guard(m_lock);
    for (TwTransferJob* job : jobs) {
        --job->pins;
        // A worker that still holds the job either goes on with its transfer
        // or queues the job again when it lets go of it.
        if (job->getState() == STATE_QUEUED && IsLiveRecord(job) && !m_pool->IsActiveJob(job->jobNumber)) {
            m_pool->AddJobToQueue(job, true);
        }
    }
    PurgeDeferred();
}

int TwTransferEngine::PauseAllJobs(bool pause) {
    int done = 0;
    std::vector<TwTransferJob*> resumed;
    {
        Guard guard(m_lock);
        std::vector<unsigned long> numbers;
        for (const auto& [number, job] : m_jobs) numbers.push_back(number);
        for (const unsigned long number : numbers) {
            if (pause) {
                if (MarkPaused(number)) ++done;
            } else if (TwTransferJob* job = MarkResumed(number)) {
                resumed.push_back(job);
                ++done;
            }
        }
    }
    FlushReports();
    if (!resumed.empty()) QueueResumed(resumed);
    return done;
}

void TwTransferEngine::SilenceAllJobs() {
    std::vector<TwTransferJob*> silenced;
    {
        Guard guard(m_lock);
        for (auto& [number, job] : m_jobs) silenced.push_back(job);
        for (auto& [number, job] : m_toBeDeleted) {
            if (!m_jobs.count(number) || m_jobs[number] != job) silenced.push_back(job);
        }
        for (TwTransferJob* job : silenced) {
            job->silence();
            ++job->pins;
        }
    }
    for (TwTransferJob* job : silenced) job->waitForReports();
    Guard guard(m_lock);
    for (TwTransferJob* job : silenced) --job->pins;
    PurgeDeferred();
}

void TwTransferEngine::ResetConnections(int server) { m_pool->ResetConnections(server); }

int TwTransferEngine::EraseClientJobs(unsigned long clientId, long clientValue) {
    Guard guard(m_lock);
    std::vector<unsigned long> collected;
    for (const auto& [number, job] : m_jobs) {
        const bool matches = !job || (clientValue == -1 ? static_cast<unsigned long>(job->clientId) == clientId
                                                        : job->clientValue == clientValue);
        if (matches) collected.push_back(number);
    }
    for (const unsigned long number : collected) {
        TwTransferJob* job = GetMsgByNumber(number);
        if (job && !IsFinalState(job->getState())) {
            CancelJob(number, true);
        } else {
            SafeCleanUp(number, false, false);
        }
    }
    return static_cast<int>(collected.size());
}

bool TwTransferEngine::GetFromQ(unsigned long* number, TwConfirmType confirm) {
    return m_pool->GetJobFromQueue(number, confirm);
}

void TwTransferEngine::RemoveFromQ(unsigned long number) { m_pool->DeleteJobFromQueue(number); }

int TwTransferEngine::GetJobQueueCount(bool schedulableOnly) { return m_pool->GetJobQueueCount(schedulableOnly, -1); }

size_t TwTransferEngine::GetActiveJobCount() { return m_pool->ActiveJobCount(); }

size_t TwTransferEngine::GetJobsCount() {
    Guard guard(m_lock);
    return m_jobs.size();
}

int TwTransferEngine::SearchJobQonClientId(unsigned long clientId) {
    Guard guard(m_lock);
    int count = 0;
    for (const auto& [number, job] : m_jobs) {
        if (static_cast<unsigned long>(job->clientId) == clientId && !m_toBeDeleted.count(number)) ++count;
    }
    FTP_LOG_VERBOSE(wxString::Format("Number of jobs with client_id '%lu': %d", clientId, count));
    return count;
}

bool TwTransferEngine::ExistsClientIDInQueue(unsigned long clientId, unsigned long exceptNumber) {
    Guard guard(m_lock);
    for (const auto& [number, job] : m_toBeDeleted) {
        if (static_cast<unsigned long>(job->clientId) == clientId && (exceptNumber == 0 || number != exceptNumber)) {
            return true;
        }
    }
    return false;
}

bool TwTransferEngine::GetInfoQ(TwQueueInfo* info, bool onlyIfStale) {
    Guard guard(m_lock);
    if (m_jobs.empty()) {
        info->jobsExist = false;
        return true;
    }
    const int64_t now = NowMs();
    if (onlyIfStale && now - m_lastInfoMs < 200) return false;
    m_lastInfoMs = now;
    *info = TwQueueInfo();
    info->jobsExist = true;
    info->lastRefreshMs = now;
    info->total = static_cast<int>(m_jobs.size());
    for (const auto& [number, job] : m_jobs) {
        switch (job->getState()) {
            case STATE_QUEUED:
                ++info->queued;
                break;
            case STATE_STARTED:
            case STATE_PROGRESS: {
                if (job->taskType == TASK_RESET_CONNECTION) break;
                if (job->confirm == CONFIRM_ASK && job->targetStatus != 2) {
                    ++info->pausedOrWaiting;
                    break;
                }
                ++info->active;
                const auto done = static_cast<int64_t>(job->bytesDone);
                const auto total = static_cast<int64_t>(job->bytesTotal);
                if (job->taskType == TASK_PUT || job->taskType == TASK_PUTBUF) {
                    info->uploadBytesDone += done;
                    info->uploadBytesTotal += total;
                    info->uploadSpeed += job->getSpeed();
                } else if (IsDownload(*job)) {
                    info->downloadBytesDone += done;
                    info->downloadBytesTotal += total;
                    info->downloadSpeed += job->getSpeed();
                }
                break;
            }
            case STATE_PAUSED:
                ++info->pausedOrWaiting;
                break;
            case STATE_DONE:
                ++info->finished;
                break;
            default:
                ++info->ended;
                break;
        }
    }
    return true;
}

wxString TwTransferEngine::ErrorMessage(int code) {
    const wxString text = TwCurlErrorText(code);
    FTP_LOG(TS_ERROR, "Message to user: \"" + text + "\".");
    return text;
}

wxString TwTransferEngine::GetProtocolStrForURL(TwProtocol protocol) {
    static const char* const kSchemes[] = {"ftp", "sftp", "ftps", "ftp", "ftp", "http", "https", ""};
    const int index = static_cast<int>(protocol);
    return index >= 0 && index < GetProtocolsCount() ? wxString(kSchemes[index]) : wxString();
}

wxString TwTransferEngine::GetProtocolDescription(TwProtocol protocol) {
    static const char* const kDescriptions[] = {
        wxTRANSLATE("FTP"),
        wxTRANSLATE("SFTP over SSH, standard port is 22"),
        wxTRANSLATE("FTPS over TSL/SSL (implicit encryption)"),
        wxTRANSLATE("FTPS over SSL (explicit encryption)"),
        wxTRANSLATE("FTPS over TLS (explicit encryption)"),
        wxTRANSLATE("HTTP, standard port is 80"),
        wxTRANSLATE("HTTPS, standard port is 443"),
        wxTRANSLATE("Tarnwick Skybin"),
    };
    const int index = static_cast<int>(protocol);
    return index >= 0 && index < GetProtocolsCount() ? wxGetTranslation(kDescriptions[index]) : wxString();
}

void TwTransferEngine::SetMaxThreadNumber(size_t n) { m_pool->SetMaxThreads(n); }

void TwTransferEngine::SetThreadNumber(int server, int n) { m_pool->SetMaxThreadNumber(server, n, false); }

void TwTransferEngine::SetTransferExtensions(const std::vector<wxString>& extensions) {
    TwTransferModes::GetInstance()->Init(extensions);
}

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
        if (recreate) m_pool = std::make_unique<TwThreadPool>(*this);
        for (auto& [number, job] : m_jobs) {
            if (m_toBeDeleted.count(number)) continue;
            const TwJobState state = job->getState();
            if (state == STATE_QUEUED && recreate) {
                m_pool->AddJobToQueue(job, true);  // never started: it runs on the new workers
            } else if (state == STATE_QUEUED || state == STATE_STARTED || state == STATE_PROGRESS) {
                // Stopped part-way: the owner decides whether to send it again.
                job->resultText = _("The transfer was stopped because the engine's workers were released.");
                if (job->markFinished(STATE_FAILED)) Report(job);
            }
        }
        PurgeDeferred();
    }
    FlushReports();
    TwTransferModes::ReleaseInstance();
}
