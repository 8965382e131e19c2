/*
 * Keeps every job record in a map by job number under one re-entrant lock. It hands queued jobs to
 * a thread pool that it creates and that calls back into it as its host. Records are freed only
 * when no worker holds them: a record whose worker is still busy is parked in a to-be-deleted map
 * and stays in the jobs map too. PurgeDeferred, run from SafeCleanUp and OnJobReleased, frees
 * parked records later. Cancelling, pausing and resuming change a record's state and its place in
 * the pool's queue, and GetInfoQ sums all records into a status summary.
 */
#include "FtpWorkerEngine.h"

#include "CAutoTransferModeManager.h"
#include "FtpErrorTexts.h"
#include "FtpWorkerThread.h"
#include "FtpTrace.h"
#include "TraceSystem.h"

#include <curl/curl.h>
#include <wx/intl.h>
#include <wx/thread.h>

using Guard = std::lock_guard<std::recursive_mutex>;

namespace {
// Wall-clock milliseconds since the epoch; only the difference between two calls is used, for the
// GetInfoQ throttle.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What the status summary counts as a download: the GET task types, and a POST only when it
// carries a memory or file attachment.
bool IsDownload(const ftpWorkerMsg& job) {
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

FtpWorkerEngine::FtpWorkerEngine() {
    // libcurl's global set-up is not thread-safe: done once, before any worker.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // The pool holds a reference to this engine as its host, so it is built only after the
    // once-only libcurl set-up above.
    m_pool = std::make_unique<ThreadPool>(*this);
    // Confirmation requests raised as twEVT_WORKER_ASKCONFIRM events are dispatched to
    // OnAskConfirmEvent.
    Bind(twEVT_WORKER_ASKCONFIRM, &FtpWorkerEngine::OnAskConfirmEvent, this);
}

FtpWorkerEngine::~FtpWorkerEngine() {
    // Nobody hears from the jobs any more; running transfers stop at their
    // next callback; the workers are joined before anything they use goes.
    SilenceAllJobs();
    {
        Guard guard(m_lock);
        // Killed is a final state, so CancelJob and the other state checks treat every record as
        // finished; emptying the queue keeps workers from starting another job.
        for (auto& [number, job] : m_jobs) job->finish(STATE_KILLED);
        m_pool->DeleteAllJobsFromQueue();
    }
    // The workers are joined while the pool still exists: their last
    // reports look at it.
    m_pool->Shutdown();
    m_pool.reset();
    CAutoTransferModeManager::ReleaseInstance();
    // The records are freed last. SafeCleanUp leaves a parked record in m_jobs, so deleting
    // through m_jobs frees it, and m_toBeDeleted is only cleared.
    Guard guard(m_lock);
    FTP_LOG(TS_MESSAGE, "Clear job queue and job message list");
    for (auto& [number, job] : m_jobs) {
        FTP_LOG_VERBOSE(wxString::Format("Delete job %lu.", number));
        delete job;
    }
    m_jobs.clear();
    m_toBeDeleted.clear();
}

// Called by the pool for each new slot; the worker gets the engine and the slot it belongs to.
std::unique_ptr<PoolWorker> FtpWorkerEngine::CreateWorker(ThreadPoolMsg& slot, TOnFinishWorkerThread onFinish,
                                                          void* data) {
    return std::make_unique<FtpWorkerThread>(*this, &slot, onFinish, data);
}

// Registers the record under the lock and, unless noQueue is set, queues it as well; the engine
// owns the record from then on. Returns false only for a null record.
bool FtpWorkerEngine::AddJob(ftpWorkerMsg* job, bool lock, bool noQueue) {
    if (!job) return false;
    (void)lock;  // the map is only ever touched under the lock
    Guard guard(m_lock);
    // A number already taken is replaced by the next free one; no record is
    // ever overwritten.
    while (m_jobs.count(job->jobNumber)) job->jobNumber = m_nextJobNumber++;
    m_jobs[job->jobNumber] = job;
    if (!noQueue) m_pool->AddJobToQueue(job, true);
    return true;
}

bool FtpWorkerEngine::AddJobToQ(ftpWorkerMsg* job) {
    Guard guard(m_lock);
    // Refused while a cancel-all is pending, that is, while m_cancelAll is set and IsCancelled has
    // not read it yet.
    if (m_cancelAll) return false;
    return m_pool->AddJobToQueue(job, true);
}

// Hands out the next number no record uses. The number is not reserved, so AddJob may still
// renumber a record if the number was taken in the meantime.
unsigned long FtpWorkerEngine::TakeJobNumber() {
    Guard guard(m_lock);
    while (m_jobs.count(m_nextJobNumber)) ++m_nextJobNumber;
    return m_nextJobNumber++;
}

ftpWorkerMsg* FtpWorkerEngine::GetMsgByNumber(unsigned long number, bool* toBeDeleted) {
    Guard guard(m_lock);
    const auto found = m_jobs.find(number);
    // toBeDeleted reports whether the number is parked for deferred deletion; the record itself is
    // returned either way.
    if (toBeDeleted) *toBeDeleted = m_toBeDeleted.count(number) != 0;
    return found == m_jobs.end() ? nullptr : found->second;
}

// Like GetMsgByNumber, except that a parked record counts as gone.
ftpWorkerMsg* FtpWorkerEngine::GetValidMsgByNumber(unsigned long number) {
    bool deferred = false;
    ftpWorkerMsg* job = GetMsgByNumber(number, &deferred);
    return deferred ? nullptr : job;
}

// The caller holds m_lock. Frees each parked record that no worker holds any more. The map entry
// is erased only if it still points to that very record, in case the number now maps to a
// different one.
void FtpWorkerEngine::PurgeDeferred() {
    for (auto it = m_toBeDeleted.begin(); it != m_toBeDeleted.end();) {
        if (m_pool->IsActiveJob(it->first)) {
            ++it;
            continue;
        }
        const auto entry = m_jobs.find(it->first);
        if (entry != m_jobs.end() && entry->second == it->second) m_jobs.erase(entry);
        delete it->second;
        it = m_toBeDeleted.erase(it);
    }
}

// Runs PurgeDeferred first. Returns true when the number is no longer in the map, or was never
// there. Returns false when the record was parked because a worker still holds it. With keepRecord
// only the map entry goes and the caller keeps the record; force is ignored.
bool FtpWorkerEngine::SafeCleanUp(unsigned long number, bool keepRecord, bool /*force*/) {
    Guard guard(m_lock);
    PurgeDeferred();
    const auto found = m_jobs.find(number);
    if (found == m_jobs.end()) return true;
    if (!keepRecord) {
        // Never freed under a worker's feet, forced or not.
        if (m_pool->IsActiveJob(number)) {
            m_toBeDeleted[number] = found->second;
            return false;
        }
        m_pool->DeleteJobFromQueue(number);
        delete found->second;
    }
    m_jobs.erase(found);
    return true;
}

// Cancels a deferred deletion: a parked record is put back into the map and taken off the
// to-be-deleted list, so PurgeDeferred will not free it. A number that is in the map and not
// parked already counts as restored, and an unknown number fails.
bool FtpWorkerEngine::SafeRestoreJob(unsigned long number) {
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

void FtpWorkerEngine::RemoveJobFromMap(unsigned long number) {
    Guard guard(m_lock);
    m_jobs.erase(number);
}

// Called when a worker lets go of a record. A requeued record is still in use, so nothing happens.
// An autoDelete record is freed here, and its map and parked entries are erased only if they point
// to it. Otherwise, since a worker has freed up, the parked records get another purge.
void FtpWorkerEngine::OnJobReleased(ftpWorkerMsg* job, bool requeued) {
    Guard guard(m_lock);
    if (requeued) return;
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

void FtpWorkerEngine::CleanUp(unsigned long number, const wxThreadEvent& event) {
    FTP_LOG(TS_MESSAGE, wxString::Format("Cleaning up job %lu", number));
    // The event's extra long carries the job state. Only final states free the record; other
    // events leave it alone.
    const long state = event.GetExtraLong();
    if (state == STATE_DONE || state == STATE_FAILED || state == STATE_KILLED || state == STATE_SKIPPED) {
        SafeCleanUp(number, false, false);
    }
}

// Jobs in a final state are left alone. Otherwise the record is silenced before it is marked
// killed, and its queue row is removed. With cleanUp it is then freed or parked by SafeCleanUp.
// The lock is re-entrant, so the nested calls can take it again.
void FtpWorkerEngine::CancelJob(unsigned long number, bool cleanUp) {
    Guard guard(m_lock);
    ftpWorkerMsg* job = GetMsgByNumber(number);
    if (!job) {
        FTP_LOG(TS_WARNING,
               wxString::Format("Tried to cancel job %lu, but the job could not be found in the jobs_map.", number));
        return;
    }
    const StateType previous = job->getState();
    if (IsFinalState(previous)) return;
    FTP_LOG(TS_MESSAGE, wxString::Format("Canceled job %lu (previous state %d)", number, static_cast<int>(previous)));
    job->silence();
    job->finish(STATE_KILLED);
    m_pool->DeleteJobFromQueue(number);
    if (cleanUp) SafeCleanUp(number, false, false);
}

// m_cancelAll is set first, so AddJobToQ refuses new work while the callback runs outside the
// lock. If the callback returns false, the cancel stops there and the flag stays set until
// IsCancelled reads it.
void FtpWorkerEngine::CancelAllJobs() {
    {
        Guard guard(m_lock);
        m_cancelAll = true;
    }
    if (m_cancelAllCallback && !m_cancelAllCallback(m_cancelAllData)) return;
    Guard guard(m_lock);
    m_pool->DeleteAllJobsFromQueue();
    std::vector<unsigned long> numbers;
    // The numbers are collected first because SafeCleanUp erases from m_jobs during the loop;
    // records already final are cleaned up too.
    for (const auto& [number, job] : m_jobs) numbers.push_back(number);
    for (const unsigned long number : numbers) {
        ftpWorkerMsg* job = GetMsgByNumber(number);
        if (!job) continue;
        const StateType previous = job->getState();
        if (!IsFinalState(previous)) {
            FTP_LOG(TS_MESSAGE, wxString::Format("Cancel job %lu (previous state %d)", number, static_cast<int>(previous)));
            job->finish(STATE_KILLED);
        }
        SafeCleanUp(number, false, false);
    }
    m_pool->ResetConnections(-1);
}

// Reads and clears the cancel-all flag in one step, so only the first caller after CancelAllJobs
// sees true.
bool FtpWorkerEngine::IsCancelled() {
    Guard guard(m_lock);
    const bool cancelled = m_cancelAll;
    m_cancelAll = false;
    return cancelled;
}

// The callback gets data back and can veto CancelAllJobs by returning false; a null callback asks
// nothing.
void FtpWorkerEngine::SetCancelAllCallback(bool (*callback)(void*), void* data) {
    Guard guard(m_lock);
    m_cancelAllCallback = callback;
    m_cancelAllData = data;
}

// Only queued, started or in-progress jobs can be paused, and never PROTO_HOSTING jobs. A paused
// job gets the paused state and loses any queue row.
bool FtpWorkerEngine::PauseJob(unsigned long number) {
    Guard guard(m_lock);
    ftpWorkerMsg* job = GetMsgByNumber(number);
    if (!job) {
        FTP_LOG(TS_WARNING, wxString::Format("Can't find job %lu.", number));
        return false;
    }
    const StateType state = job->getState();
    if ((state == STATE_QUEUED || state == STATE_STARTED || state == STATE_PROGRESS) && job->protocol != PROTO_HOSTING) {
        FTP_LOG(TS_MESSAGE, wxString::Format("Pausing job %lu with state %d.", number, static_cast<int>(state)));
        job->setState(STATE_PAUSED);
        m_pool->DeleteJobFromQueue(number);
        return true;
    }
    FTP_LOG(TS_MESSAGE, wxString::Format("Can't PAUSE job %lu with state %d and protocol %d.", number,
                                        static_cast<int>(state), static_cast<int>(job->protocol)));
    return false;
}

// Parked records are not resumed. A job that a worker still holds goes back to started; any other
// job is set to queued and queued again.
bool FtpWorkerEngine::ResumeJob(unsigned long number) {
    Guard guard(m_lock);
    ftpWorkerMsg* job = GetValidMsgByNumber(number);
    if (!job) return false;
    if (m_pool->IsActiveJob(number)) {
        job->setState(STATE_STARTED);
    } else {
        job->state.store(STATE_QUEUED);
        m_pool->AddJobToQueue(job, true);
    }
    return true;
}

// Returns how many jobs PauseJob or ResumeJob accepted. The numbers are taken as a snapshot, and
// each call takes the re-entrant lock again.
int FtpWorkerEngine::PauseAllJobs(bool pause) {
    Guard guard(m_lock);
    std::vector<unsigned long> numbers;
    for (const auto& [number, job] : m_jobs) numbers.push_back(number);
    int done = 0;
    for (const unsigned long number : numbers) {
        if (pause ? PauseJob(number) : ResumeJob(number)) ++done;
    }
    return done;
}

void FtpWorkerEngine::SilenceAllJobs() {
    Guard guard(m_lock);
    for (auto& [number, job] : m_jobs) job->silence();
}

void FtpWorkerEngine::ResetConnections(int server) { m_pool->ResetConnections(server); }

// With clientValue -1 a job matches on clientId, otherwise on clientValue; a null entry always
// matches. Numbers are collected first because cancelling and clean-up erase from m_jobs. The
// result counts every match, parked ones included.
int FtpWorkerEngine::EraseClientJobs(unsigned long clientId, long clientValue) {
    Guard guard(m_lock);
    std::vector<unsigned long> collected;
    for (const auto& [number, job] : m_jobs) {
        const bool matches = !job || (clientValue == -1 ? static_cast<unsigned long>(job->clientId) == clientId
                                                        : job->clientValue == clientValue);
        if (matches) collected.push_back(number);
    }
    for (const unsigned long number : collected) {
        ftpWorkerMsg* job = GetMsgByNumber(number);
        if (job && !IsFinalState(job->getState())) {
            CancelJob(number, true);
        } else {
            SafeCleanUp(number, false, false);
        }
    }
    return static_cast<int>(collected.size());
}

bool FtpWorkerEngine::GetFromQ(unsigned long* number, ConfirmType confirm) {
    return m_pool->GetJobFromQueue(number, confirm);
}

void FtpWorkerEngine::RemoveFromQ(unsigned long number) { m_pool->DeleteJobFromQueue(number); }

int FtpWorkerEngine::GetJobQueueCount(bool schedulableOnly) { return m_pool->GetJobQueueCount(schedulableOnly, -1); }

size_t FtpWorkerEngine::GetActiveJobCount() { return m_pool->ActiveJobCount(); }

size_t FtpWorkerEngine::GetJobsCount() {
    Guard guard(m_lock);
    return m_jobs.size();
}

int FtpWorkerEngine::SearchJobQonClientId(unsigned long clientId) {
    Guard guard(m_lock);
    int count = 0;
    for (const auto& [number, job] : m_jobs) {
        // Parked records are left out of the count.
        if (static_cast<unsigned long>(job->clientId) == clientId && !m_toBeDeleted.count(number)) ++count;
    }
    FTP_LOG_VERBOSE(wxString::Format("Number of jobs with client_id '%lu': %d", clientId, count));
    return count;
}

// Looks only at parked records. An exceptNumber of 0 excludes nothing; any other value excludes
// that job.
bool FtpWorkerEngine::ExistsClientIDInQueue(unsigned long clientId, unsigned long exceptNumber) {
    Guard guard(m_lock);
    for (const auto& [number, job] : m_toBeDeleted) {
        if (static_cast<unsigned long>(job->clientId) == clientId && (exceptNumber == 0 || number != exceptNumber)) {
            return true;
        }
    }
    return false;
}

// With no records, only jobsExist is set, to false, and true is returned. With onlyIfStale, a call
// within 200 ms of the last summary returns false and leaves info as it is. Example: after a
// summary at 1000 ms, a call at 1150 gives false and one at 1200 builds a new summary.
bool FtpWorkerEngine::GetInfoQ(FtpInfo* info, bool onlyIfStale) {
    Guard guard(m_lock);
    if (m_jobs.empty()) {
        info->jobsExist = false;
        return true;
    }
    const int64_t now = NowMs();
    if (onlyIfStale && now - m_lastInfoMs < 200) return false;
    m_lastInfoMs = now;
    *info = FtpInfo();
    info->jobsExist = true;
    info->lastRefreshMs = now;
    // total counts every record, including started reset-connection jobs, which fall into no other
    // count.
    info->total = static_cast<int>(m_jobs.size());
    for (const auto& [number, job] : m_jobs) {
        switch (job->getState()) {
            case STATE_QUEUED:
                ++info->queued;
                break;
            case STATE_STARTED:
            case STATE_PROGRESS: {
                if (job->taskType == TASK_RESET_CONNECTION) break;
                // A job that asks for confirmation counts as waiting until its targetStatus is 2.
                if (job->confirm == CONFIRM_ASK && job->targetStatus != 2) {
                    ++info->pausedOrWaiting;
                    break;
                }
                ++info->active;
                const auto done = static_cast<int64_t>(job->bytesDone);
                const auto total = static_cast<int64_t>(job->bytesTotal);
                // Uploads are PUT and PUTBUF. Running jobs that are neither uploads nor downloads
                // count as active but add no bytes or speed.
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
            // Every remaining state, such as failed, killed or skipped, counts as ended.
            default:
                ++info->ended;
                break;
        }
    }
    return true;
}

// The text is also logged at error level, so the log shows what the user was told.
wxString FtpWorkerEngine::ErrorMessage(int code) {
    const wxString text = FtpCurlErrorText(code);
    FTP_LOG(TS_ERROR, "Message to user: \"" + text + "\".");
    return text;
}

// Indexed by the protocol's enum value; a value outside 0 to GetProtocolsCount()-1 gives an empty
// string. The two explicit-encryption FTPS entries use the ftp scheme.
wxString FtpWorkerEngine::GetProtocolStrForURL(EFtpWorkerProtocols protocol) {
    static const char* const kSchemes[] = {"ftp", "sftp", "ftps", "ftp", "ftp", "http", "https", ""};
    const int index = static_cast<int>(protocol);
    return index >= 0 && index < GetProtocolsCount() ? wxString(kSchemes[index]) : wxString();
}

// wxTRANSLATE only marks the texts for extraction; wxGetTranslation translates at call time into
// the current language. Values out of range give an empty string.
wxString FtpWorkerEngine::GetProtocolDescription(EFtpWorkerProtocols protocol) {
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

void FtpWorkerEngine::SetMaxThreadNumber(size_t n) { m_pool->SetMaxThreads(n); }

void FtpWorkerEngine::SetThreadNumber(int server, int n) { m_pool->SetMaxThreadNumber(server, n, false); }

void FtpWorkerEngine::SetTransferExtensions(const std::vector<wxString>& extensions) {
    CAutoTransferModeManager::GetInstance()->Init(extensions);
}

// The setters take the lock so that GetTransferSettings never copies a half-updated set.
void FtpWorkerEngine::SetCaFile(const wxString& path) {
    Guard guard(m_lock);
    m_settings.caFile = path;
}

void FtpWorkerEngine::SetKnownHostsFile(const wxString& path) {
    Guard guard(m_lock);
    m_settings.knownHostsFile = path;
}

void FtpWorkerEngine::SetConnectTimeout(long seconds) {
    Guard guard(m_lock);
    m_settings.connectTimeoutSec = seconds;
}

void FtpWorkerEngine::SetLowSpeedLimit(long bytesPerSecond, long seconds) {
    Guard guard(m_lock);
    m_settings.lowSpeedLimit = bytesPerSecond;
    m_settings.lowSpeedTimeSec = seconds;
}

void FtpWorkerEngine::SetJobPause(std::chrono::milliseconds pause) {
    Guard guard(m_lock);
    m_jobPause = pause;
}

std::chrono::milliseconds FtpWorkerEngine::GetJobPause() {
    Guard guard(m_lock);
    return m_jobPause;
}

// Returns a copy taken under the lock, so a later setter does not change a copy already handed
// out; userAgent comes from the public member.
FtpTransferSettings FtpWorkerEngine::GetTransferSettings() {
    Guard guard(m_lock);
    FtpTransferSettings settings = m_settings;
    settings.userAgent = userAgent;
    return settings;
}

// Destroys the pool and, with recreate, builds a new one for this engine; the transfer-mode
// manager's instance is released either way.
void FtpWorkerEngine::ReleaseThreads(bool recreate) {
    m_pool.reset();
    if (recreate) m_pool = std::make_unique<ThreadPool>(*this);
    CAutoTransferModeManager::ReleaseInstance();
}
