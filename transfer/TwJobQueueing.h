// TwJobQueueing: brings jobs into the worker pool's queue: new jobs, jobs
// a worker still holds (resumed, or to be retried) and resumed jobs. A job
// is queued only while it is queued by state, its record is live and no
// worker runs it; one that ended or went away meanwhile stays out.
#pragma once

#include "TwJobRecords.h"
#include "TwThreadPool.h"
#include "TwTransferJob.h"

#include <memory>
#include <mutex>
#include <vector>

class TwJobQueueing {
public:
    TwJobQueueing(std::recursive_mutex& lock, const std::unique_ptr<TwThreadPool>& pool, TwJobRecords& records);

    // Takes `job` into the records and, unless `noQueue`, reports it as
    // queued and queues it.
    bool Add(TwTransferJob* job, bool noQueue);
    // A worker that still holds `job` queues it again; false when the job
    // has ended or is being cleaned up.
    bool QueueHeld(TwTransferJob* job);
    // Queues jobs that a resume pinned and reported; lets go of their pins.
    void QueueResumed(const std::vector<TwTransferJob*>& jobs);

private:
    bool IsQueueable(const TwTransferJob* job) const;

    std::recursive_mutex& m_lock;
    const std::unique_ptr<TwThreadPool>& m_pool;
    TwJobRecords& m_records;
};
