// TwJobRecords: the job records the engine owns, by number. A record is
// never freed while a worker runs its job or a report uses it (its pins):
// it waits among the deferred records until a purge finds it free. Reports
// asked for under the engine's lock are made by FlushReports once the lock
// is let go, since a callback may take its own locks and call the engine.
// The calls take the engine's re-entrant lock; All() and IsDeferred() are
// for callers that already hold it.
#pragma once

#include "TwThreadPool.h"
#include "TwTransferJob.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class TwJobRecords {
public:
    // `pool` is the engine's current pool; the engine replaces it when it
    // releases its workers.
    TwJobRecords(std::recursive_mutex& lock, const std::unique_ptr<TwThreadPool>& pool);
    // Frees the records still in the map; the workers have ended by then.
    ~TwJobRecords();
    TwJobRecords(const TwJobRecords&) = delete;
    TwJobRecords& operator=(const TwJobRecords&) = delete;

    // Takes `job` into the map as queued. A number already taken is
    // replaced by the next free one; no record is ever overwritten.
    void Insert(TwTransferJob* job);
    unsigned long TakeNumber();
    TwTransferJob* Find(unsigned long number, bool* toBeDeleted = nullptr);
    // As Find, but null for a record that waits to be freed.
    TwTransferJob* FindValid(unsigned long number);
    // In the map and not waiting to be freed.
    bool IsLive(const TwTransferJob* job) const;
    bool IsDeferred(unsigned long number) const { return m_toBeDeleted.count(number) != 0; }
    size_t Count();
    // The records by number.
    const std::map<unsigned long, TwTransferJob*>& All() const { return m_jobs; }
    // Every record, also those that wait to be freed outside the map.
    std::vector<TwTransferJob*> AllWithDeferred();

    // Drops the record from the map; unless `keepRecord` it is freed, later
    // when something still holds it (false then).
    bool CleanUp(unsigned long number, bool keepRecord);
    // A record that waits to be freed goes back into the map.
    bool Restore(unsigned long number);
    // A worker has let go of `job`; frees it when it is due to be freed.
    void Release(TwTransferJob* job, bool requeued);
    // Frees the deferred records that nothing holds any more.
    void PurgeDeferred();

    // Marks `job` for its report and keeps it alive until then; called
    // under the lock.
    void Report(TwTransferJob* job);
    // Makes the reports marked so far; called without the lock.
    void FlushReports();

private:
    // A worker runs the job or a report keeps it alive: it is not freed yet.
    bool IsHeld(const TwTransferJob* job);

    std::recursive_mutex& m_lock;
    const std::unique_ptr<TwThreadPool>& m_pool;
    std::map<unsigned long, TwTransferJob*> m_jobs;  // owned
    std::map<unsigned long, TwTransferJob*> m_toBeDeleted;
    std::vector<TwTransferJob*> m_pendingReports;  // pinned until reported
    unsigned long m_nextJobNumber = 0;
};
