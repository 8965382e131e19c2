#include "TwJobQueueing.h"

#include <wx/intl.h>

using Guard = std::lock_guard<std::recursive_mutex>;

TwJobQueueing::TwJobQueueing(std::recursive_mutex& lock, const std::unique_ptr<TwThreadPool>& pool,
                             TwJobRecords& records)
    : m_lock(lock), m_pool(pool), m_records(records) {}

bool TwJobQueueing::IsQueueable(const TwTransferJob* job) const {
    return job->getState() == STATE_QUEUED && m_records.IsLive(job) && !m_pool->IsActiveJob(job->jobNumber);
}

bool TwJobQueueing::Add(TwTransferJob* job, bool noQueue) {
    if (!job) return false;
    {
        Guard guard(m_lock);
        m_records.Insert(job);
        if (noQueue) return true;
        ++job->pins;
    }
    // Reported before it is queued, so that no worker's report comes first.
    job->sendEvent();
    bool queued = false;
    {
        Guard guard(m_lock);
        --job->pins;
        if (IsQueueable(job)) {
            queued = m_pool->AddJobToQueue(job, true);
            if (!queued) {
                job->resultText = _("The job could not be queued: the engine has stopped.");
                if (job->markFinished(STATE_FAILED)) m_records.Report(job);
            }
        }
        m_records.PurgeDeferred();
    }
    m_records.FlushReports();
    return queued;
}

bool TwJobQueueing::QueueHeld(TwTransferJob* job) {
    Guard guard(m_lock);
    if (job->getState() != STATE_QUEUED || !m_records.IsLive(job)) return false;
    return m_pool->AddJobToQueue(job, true);
}

void TwJobQueueing::QueueResumed(const std::vector<TwTransferJob*>& jobs) {
    Guard guard(m_lock);
    for (TwTransferJob* job : jobs) {
        --job->pins;
        // A worker that still holds the job either goes on with its transfer
        // or queues the job again when it lets go of it.
        if (IsQueueable(job)) m_pool->AddJobToQueue(job, true);
    }
    m_records.PurgeDeferred();
}
