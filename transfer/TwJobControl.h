// TwJobControl: what an owner does to jobs already in the engine: cancel
// one or all, pause and resume, silence every job, erase the jobs of one
// client. State changes are made under the engine's lock, their reports
// after it is let go. After Cancel (waiting for reports) or SilenceAll
// returns, called outside a report, no callback of the job runs any more.
#pragma once

#include "TwJobQueueing.h"
#include "TwJobRecords.h"
#include "TwThreadPool.h"

#include <memory>
#include <mutex>

class TwJobControl {
public:
    TwJobControl(std::recursive_mutex& lock, const std::unique_ptr<TwThreadPool>& pool, TwJobRecords& records,
                 TwJobQueueing& queueing);

    // With `waitForReports` it returns once no report of the job runs any
    // more; a caller that holds a lock its callback takes passes false.
    void Cancel(unsigned long number, bool cleanUp, bool waitForReports);
    void CancelAll();
    // True once after CancelAll.
    bool TakeCancelledAll();
    bool Pause(unsigned long number);
    bool Resume(unsigned long number);
    // Pauses or resumes every job; the number of jobs that changed.
    int PauseAll(bool pause);
    void SilenceAll();
    // Cancels or cleans up the jobs of `clientId`, or with a `clientValue`
    // other than -1 those of that value; the number of jobs it found.
    int EraseClientJobs(unsigned long clientId, long clientValue);

private:
    bool MarkPaused(unsigned long number);
    TwTransferJob* MarkResumed(unsigned long number);

    std::recursive_mutex& m_lock;
    const std::unique_ptr<TwThreadPool>& m_pool;
    TwJobRecords& m_records;
    TwJobQueueing& m_queueing;
    bool m_cancelAll = false;
};
