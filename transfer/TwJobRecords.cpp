/*
 * Owns the map from job number to job and deletes a job only when nothing holds it. A job is held
 * while its pins are above zero or the pool is running it. Cleaning up a held job moves it to
 * m_toBeDeleted instead, and PurgeDeferred, run after each unpin, frees deferred jobs that are no
 * longer held. Report pins a job and queues it; FlushReports sends the events and unpins
 * afterwards, so no job is freed while its event is being sent.
 */
#include "TwJobRecords.h"

#include "TwTraceLog.h"
#include "TwTransferTrace.h"

using Guard = std::lock_guard<std::recursive_mutex>;

TwJobRecords::TwJobRecords(std::recursive_mutex& lock, const std::unique_ptr<TwThreadPool>& pool)
    : m_lock(lock), m_pool(pool) {}

TwJobRecords::~TwJobRecords() {
    Guard guard(m_lock);
    TRANSFER_LOG(TS_MESSAGE, "Clear job queue and job message list");
    for (auto& [number, job] : m_jobs) {
        TRANSFER_LOG_VERBOSE(wxString::Format("Delete job %lu.", number));
        delete job;
    }
}

// A number already in use is replaced with m_nextJobNumber values until one is free, and the state
// is always reset to queued.
void TwJobRecords::Insert(TwTransferJob* job) {
    Guard guard(m_lock);
    while (m_jobs.count(job->jobNumber)) job->jobNumber = m_nextJobNumber++;
    job->state.store(STATE_QUEUED);
    m_jobs[job->jobNumber] = job;
}

// Numbers in use are skipped, and m_nextJobNumber only ever grows.
unsigned long TwJobRecords::TakeNumber() {
    Guard guard(m_lock);
    while (m_jobs.count(m_nextJobNumber)) ++m_nextJobNumber;
    return m_nextJobNumber++;
}

// Deferred jobs are still found; toBeDeleted reports whether the job is deferred.
TwTransferJob* TwJobRecords::Find(unsigned long number, bool* toBeDeleted) {
    Guard guard(m_lock);
    const auto found = m_jobs.find(number);
    if (toBeDeleted) *toBeDeleted = IsDeferred(number);
    return found == m_jobs.end() ? nullptr : found->second;
}

TwTransferJob* TwJobRecords::FindValid(unsigned long number) {
    bool deferred = false;
    TwTransferJob* job = Find(number, &deferred);
    return deferred ? nullptr : job;
}

// Compares the pointer too, so a stale pointer does not count as live once its number belongs to
// another job.
bool TwJobRecords::IsLive(const TwTransferJob* job) const {
    Guard guard(m_lock);
    const auto found = m_jobs.find(job->jobNumber);
    return found != m_jobs.end() && found->second == job && !IsDeferred(job->jobNumber);
}

size_t TwJobRecords::Count() {
    Guard guard(m_lock);
    return m_jobs.size();
}

std::vector<TwTransferJob*> TwJobRecords::AllWithDeferred() {
    Guard guard(m_lock);
    std::vector<TwTransferJob*> records;
    for (auto& [number, job] : m_jobs) records.push_back(job);
    for (auto& [number, job] : m_toBeDeleted) {
        // Adds deferred jobs whose number now maps to a different job or to none, so each job is
        // listed once.
        if (!m_jobs.count(number) || m_jobs[number] != job) records.push_back(job);
    }
    return records;
}

// Takes no lock itself; every caller shown already holds it.
bool TwJobRecords::IsHeld(const TwTransferJob* job) {
    return job->pins > 0 || m_pool->IsActiveJob(job->jobNumber);
}

void TwJobRecords::PurgeDeferred() {
    Guard guard(m_lock);
    for (auto it = m_toBeDeleted.begin(); it != m_toBeDeleted.end();) {
        if (IsHeld(it->second)) {
            ++it;
            continue;
        }
        const auto entry = m_jobs.find(it->first);
        // The map entry is erased only if it still points to this job.
        if (entry != m_jobs.end() && entry->second == it->second) m_jobs.erase(entry);
        delete it->second;
        it = m_toBeDeleted.erase(it);
    }
}

// Returns false only when deletion is deferred. With keepRecord the entry is dropped without
// deleting or dequeuing the job, and true is returned.
bool TwJobRecords::CleanUp(unsigned long number, bool keepRecord) {
    Guard guard(m_lock);
    PurgeDeferred();
    const auto found = m_jobs.find(number);
    if (found == m_jobs.end()) return true;
    if (!keepRecord) {
        // Never freed under a worker's feet or during a report.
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

// Returns a deferred job to the map and cancels its deletion; returns true also for a job that is
// already live.
bool TwJobRecords::Restore(unsigned long number) {
    Guard guard(m_lock);
    const auto deferred = m_toBeDeleted.find(number);
    if (m_jobs.count(number) && deferred == m_toBeDeleted.end()) return true;
    if (deferred != m_toBeDeleted.end()) {
        m_jobs[number] = deferred->second;
        m_toBeDeleted.erase(deferred);
        TRANSFER_LOG(TS_MESSAGE, wxString::Format("Restored job %lu to the jobs map.", number));
        return true;
    }
    TRANSFER_LOG(TS_WARNING, wxString::Format("Could not restored job %lu to jobs-map. To-be-deleted queue size: %d.", number,
                                              static_cast<int>(m_toBeDeleted.size())));
    return false;
}

// A requeued job is left alone. An autoDelete job is deferred while pinned and otherwise removed
// from both maps and deleted. Any other job only triggers a purge.
void TwJobRecords::Release(TwTransferJob* job, bool requeued) {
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

void TwJobRecords::Report(TwTransferJob* job) {
    Guard guard(m_lock);
    ++job->pins;
    m_pendingReports.push_back(job);
}

// Loops because sending an event can queue new reports. Each round swaps the list out under the
// lock and sends the events without it, so callbacks can take the lock.
void TwJobRecords::FlushReports() {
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
