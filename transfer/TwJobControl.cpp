/*
 * Carries out owner requests on jobs kept in TwJobRecords. Each method changes job states under
 * the shared recursive lock, queues reports with Report, and sends them with FlushReports only
 * after the lock is released. Pins keep a job's memory alive while the lock is down: cleaning up a
 * pinned job only defers its deletion, and PurgeDeferred frees it once the pin is gone. Paused
 * jobs leave the pool's queue. Resumed ones are pinned by MarkResumed and handed to
 * TwJobQueueing::QueueResumed, which drops the pin.
 */
#include "TwJobControl.h"

#include "TwTraceLog.h"
#include "TwTransferTrace.h"

using Guard = std::lock_guard<std::recursive_mutex>;

TwJobControl::TwJobControl(std::recursive_mutex& lock, const std::unique_ptr<TwThreadPool>& pool,
                           TwJobRecords& records, TwJobQueueing& queueing)
    : m_lock(lock), m_pool(pool), m_records(records), m_queueing(queueing) {}

// Silencing comes before the state change, so the kill itself is never reported. markFinished
// succeeds only for a job that has not ended, and only then is the job dequeued and, with cleanUp,
// released.
void TwJobControl::Cancel(unsigned long number, bool cleanUp, bool waitForReports) {
    TwTransferJob* job = nullptr;
    {
        Guard guard(m_lock);
        job = m_records.Find(number);
        if (!job) {
            TRANSFER_LOG(TS_WARNING, wxString::Format(
                                    "Tried to cancel job %lu, but the job could not be found in the jobs_map.", number));
            return;
        }
        // The owner hears nothing more of the job, ended or not.
        job->silence();
        const TwJobState previous = job->getState();
        if (job->markFinished(STATE_KILLED)) {
            TRANSFER_LOG(TS_MESSAGE,
                         wxString::Format("Canceled job %lu (previous state %d)", number, static_cast<int>(previous)));
            m_pool->DeleteJobFromQueue(number);
            // CleanUp returns false when the job is still held and its deletion only deferred; the
            // job then stays valid for the wait below.
            if (cleanUp && m_records.CleanUp(number, false)) return;  // freed: no report can run
        }
        if (!waitForReports) return;
        // The pin keeps the job from being freed while the lock is released for the wait.
        ++job->pins;
    }
    // A report that was already under way ends before the owner goes on.
    job->waitForReports();
    Guard guard(m_lock);
    --job->pins;
    // A deletion deferred because of that pin can now take place.
    m_records.PurgeDeferred();
}

// Unlike Cancel, jobs are not silenced, so each job killed here sends its owner a report. The
// reports go out without the lock. Only then is every record cleaned up, with deletion deferred
// where a job is still held.
void TwJobControl::CancelAll() {
    std::vector<unsigned long> numbers;
    {
        Guard guard(m_lock);
        m_cancelAll = true;
        m_pool->DeleteAllJobsFromQueue();
        for (const auto& [number, job] : m_records.All()) {
            const TwJobState previous = job->getState();
            if (job->markFinished(STATE_KILLED)) {
                TRANSFER_LOG(TS_MESSAGE,
                        wxString::Format("Cancel job %lu (previous state %d)", number, static_cast<int>(previous)));
                m_records.Report(job);
            }
            // Numbers of jobs that had already ended are collected too, so their records are
            // cleaned up as well.
            numbers.push_back(number);
        }
    }
    m_records.FlushReports();
    Guard guard(m_lock);
    for (const unsigned long number : numbers) m_records.CleanUp(number, false);
    m_pool->ResetConnections(-1);
}

bool TwJobControl::TakeCancelledAll() {
    Guard guard(m_lock);
    const bool cancelled = m_cancelAll;
    m_cancelAll = false;
    return cancelled;
}

bool TwJobControl::Pause(unsigned long number) {
    bool paused = false;
    {
        Guard guard(m_lock);
        paused = MarkPaused(number);
    }
    m_records.FlushReports();
    return paused;
}

// The caller holds the lock. Hosting-protocol jobs are never paused. When compare_exchange_weak
// fails it reloads state, so the loop tests the state again: a spurious failure retries, and a job
// that ended meanwhile drops out.
bool TwJobControl::MarkPaused(unsigned long number) {
    TwTransferJob* job = m_records.Find(number);
    if (!job) {
        TRANSFER_LOG(TS_WARNING, wxString::Format("Can't find job %lu.", number));
        return false;
    }
    TwJobState state = job->getState();
    if (job->protocol != PROTO_HOSTING) {
        while (state == STATE_QUEUED || state == STATE_STARTED || state == STATE_PROGRESS) {
            if (!job->state.compare_exchange_weak(state, STATE_PAUSED)) continue;
            TRANSFER_LOG(TS_MESSAGE, wxString::Format("Pausing job %lu with state %d.", number, static_cast<int>(state)));
            ++job->pauseCount;
            m_pool->DeleteJobFromQueue(number);
            m_records.Report(job);
            return true;
        }
    }
    TRANSFER_LOG(TS_MESSAGE, wxString::Format("Can't PAUSE job %lu with state %d and protocol %d.", number,
                                              static_cast<int>(state), static_cast<int>(job->protocol)));
    return false;
}

// The report that the job is queued is sent before the job goes back into the pool's queue.
bool TwJobControl::Resume(unsigned long number) {
    TwTransferJob* job = nullptr;
    {
        Guard guard(m_lock);
        job = MarkResumed(number);
    }
    if (!job) return false;
    m_records.FlushReports();
    m_queueing.QueueResumed({job});
    return true;
}

// FindValid leaves out jobs waiting for deferred deletion, so such a job cannot be resumed.
TwTransferJob* TwJobControl::MarkResumed(unsigned long number) {
    TwTransferJob* job = m_records.FindValid(number);
    if (!job) return nullptr;
    // Only a paused job comes back; one that ended meanwhile stays ended.
    if (!job->moveState(STATE_PAUSED, STATE_QUEUED)) {
        TRANSFER_LOG(TS_MESSAGE, wxString::Format("Can't RESUME job %lu with state %d.", number,
                                                  static_cast<int>(job->getState())));
        return nullptr;
    }
    m_records.Report(job);
    ++job->pins;  // until QueueResumed
    return job;
}

// All jobs change under one lock, with a single flush and a single QueueResumed for the batch. The
// count includes only jobs whose state changed.
int TwJobControl::PauseAll(bool pause) {
    int done = 0;
    std::vector<TwTransferJob*> resumed;
    {
        Guard guard(m_lock);
        std::vector<unsigned long> numbers;
        for (const auto& [number, job] : m_records.All()) numbers.push_back(number);
        for (const unsigned long number : numbers) {
            if (pause) {
                if (MarkPaused(number)) ++done;
            } else if (TwTransferJob* job = MarkResumed(number)) {
                resumed.push_back(job);
                ++done;
            }
        }
    }
    m_records.FlushReports();
    if (!resumed.empty()) m_queueing.QueueResumed(resumed);
    return done;
}

// Deferred jobs are included because a report may still be running on them. The pins keep every
// job alive through the unlocked wait; afterwards PurgeDeferred frees those that are no longer
// held.
void TwJobControl::SilenceAll() {
    std::vector<TwTransferJob*> silenced;
    {
        Guard guard(m_lock);
        silenced = m_records.AllWithDeferred();
        for (TwTransferJob* job : silenced) {
            job->silence();
            ++job->pins;
        }
    }
    for (TwTransferJob* job : silenced) job->waitForReports();
    Guard guard(m_lock);
    for (TwTransferJob* job : silenced) --job->pins;
    m_records.PurgeDeferred();
}

// Runs entirely under the lock, and the recursive mutex lets Cancel take it again. Null records
// always match. With clientValue -1 jobs match by clientId, otherwise by clientValue alone. The
// count covers every match, ended or not.
int TwJobControl::EraseClientJobs(unsigned long clientId, long clientValue) {
    Guard guard(m_lock);
    std::vector<unsigned long> collected;
    for (const auto& [number, job] : m_records.All()) {
        const bool matches = !job || (clientValue == -1 ? static_cast<unsigned long>(job->clientId) == clientId
                                                        : job->clientValue == clientValue);
        if (matches) collected.push_back(number);
    }
    for (const unsigned long number : collected) {
        TwTransferJob* job = m_records.Find(number);
        if (job && !IsFinalState(job->getState())) {
            Cancel(number, true, true);
        } else {
            m_records.CleanUp(number, false);
        }
    }
    return static_cast<int>(collected.size());
}
