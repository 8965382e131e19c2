// TwThreadPool: the job queue (rows of an in-memory SQLite table, one per job
// waiting to run) and the worker slots that take jobs from it, within a
// maximum number of workers and per-server connection limits. The pool has
// no lock of its own: it uses its host's re-entrant lock.
#pragma once

#include "TwJobDatabase.h"
#include "TwQueueTally.h"
#include "TwTransferJob.h"
#include "TwWorkerSlot.h"
#include "TwWorkSemaphore.h"

#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// What the pool needs from the engine that owns it.
class TwThreadPoolHost {
public:
    virtual std::recursive_mutex& GetLock() = 0;
    virtual TwTransferJob* GetMsgByNumber(unsigned long number, bool* toBeDeleted = nullptr) = 0;
    virtual std::unique_ptr<TwPoolWorker> CreateWorker(TwWorkerSlot& slot, TwWorkerEndCallback onFinish,
                                                       void* data) = 0;

protected:
    ~TwThreadPoolHost() = default;
};

struct TwServerThreads {
    int allowed = 0;
    bool locked = false;
    int sessionLimit = 0;  // the fewest connections a refusal left, 0 before any
};

class TwThreadPool {
public:
    // Compiled statements of the queue table, by slot number.
    enum Slot {
        SQL_INSERT = 2,
        SQL_DELETE = 3,
        SQL_FIRST_SCHEDULABLE = 8,
        SQL_FIRST_OF_SERVER = 9,
        SQL_FIRST_OF_OTHER_SERVER = 10,
        SQL_FIRST_WITH_CONFIRM = 11,
        SQL_SERVERS = 12,
    };

    explicit TwThreadPool(TwThreadPoolHost& host);
    ~TwThreadPool();
    TwThreadPool(const TwThreadPool&) = delete;
    TwThreadPool& operator=(const TwThreadPool&) = delete;

    bool IsReady() const { return m_ready; }
    // Ends and joins every worker; the pool stays usable for questions (the
    // workers' last reports still reach it while they end).
    void Shutdown();
    std::recursive_mutex& GetLock() { return m_host.GetLock(); }
    TwThreadPoolHost& GetHost() { return m_host; }

    bool AddJobToQueue(TwTransferJob* job, bool notify);
    int GetJobQueueCount(bool schedulableOnly, int server);
    int GetJobFromQueue(TwTransferJob** job, int preferredServer, TwConfirmType confirm, bool keepRow);
    bool GetJobFromQueue(unsigned long* jobNumber, TwConfirmType confirm);
    long long FindJobNumInQueue(int slot, std::optional<long long> param);
    void DelJobNumFromQueue(unsigned long jobNumber);
    void DeleteJobFromQueue(unsigned long jobNumber);
    void DeleteAllJobsFromQueue();

    int HasSpareThreadPerServer(int server);
    int SetMaxThreadNumber(int server, int allowed, bool lock);
    // The server refused a connection for too many sessions while
    // `connected` others were up: it gets no more than those from now on.
    void LimitToWorkingConnections(int server, int connected);
    int SessionLimit(int server);
    // Workers other than `except` that hold a connection to `server`.
    int ConnectionsTo(int server, const TwWorkerSlot* except);
    void SetMaxThreads(size_t n);
    size_t GetMaxThreads();
    size_t ActiveJobCount();
    size_t WorkerCount();
    bool IsActiveJob(unsigned long jobNumber, unsigned long* threadNumber = nullptr);
    void ResetConnections(int server);

    void ScheduleThread();
    bool JobsAvailable(int& server);
    static void OnThreadExit(size_t threadNumber, void* pool);
    TwWorkerSlot* AddThread(int server);
    void RemoveThread(size_t threadNumber);
    TwWorkerSlot* GetSlot(size_t threadNumber);

    // Idle workers wait here for queued work.
    bool WaitForWork(std::chrono::milliseconds timeout) { return m_semaphore.WaitTimeout(timeout); }
    void PostWork();
    // The idle worker's decision to end, taken under the lock together with
    // a last look for work: true when the slot has left the pool.
    bool RetireIdleWorker(TwWorkerSlot& slot);

private:
    bool Init();
    void ReapFinishedThreads();
    std::list<std::unique_ptr<TwWorkerSlot>>::iterator FindSlot(size_t threadNumber);

    TwThreadPoolHost& m_host;
    TwWorkSemaphore m_semaphore;
    std::list<std::unique_ptr<TwWorkerSlot>> m_workers;
    // Slots whose thread has ended or is ending; joined and freed later.
    std::vector<std::unique_ptr<TwWorkerSlot>> m_finished;
    std::map<int, TwServerThreads> m_threadsPerServer;
    size_t m_nextThreadNumber = 0;
    size_t m_maxThreads = 1;
    std::unique_ptr<TwJobDatabase> m_db;
    TwQueueTally m_tally;  // the table's row counts
    bool m_ready = false;
    bool m_shuttingDown = false;
};
