// ThreadPool: the job queue (rows of an in-memory SQLite table, one per job
// waiting to run) and the worker slots that take jobs from it, within a
// maximum number of workers and per-server connection limits. The pool has
// no lock of its own: it uses its host's re-entrant lock.
#pragma once

#include "DirectAccBase.h"
#include "QueueTally.h"
#include "ThreadPoolMsg.h"
#include "WorkSemaphore.h"
#include "ftpWorkerMsg.h"

#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// What the pool needs from the engine that owns it.
class ThreadPoolHost {
public:
    virtual std::recursive_mutex& GetLock() = 0;
    virtual ftpWorkerMsg* GetMsgByNumber(unsigned long number, bool* toBeDeleted = nullptr) = 0;
    virtual std::unique_ptr<PoolWorker> CreateWorker(ThreadPoolMsg& slot, TOnFinishWorkerThread onFinish,
                                                     void* data) = 0;

protected:
    ~ThreadPoolHost() = default;
};

struct SServerThreadsInfo {
    int allowed = 0;
    bool locked = false;
};

class ThreadPool {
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

    explicit ThreadPool(ThreadPoolHost& host);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    bool IsReady() const { return m_ready; }
    // Ends and joins every worker; the pool stays usable for questions (the
    // workers' last reports still reach it while they end).
    void Shutdown();
    std::recursive_mutex& GetLock() { return m_host.GetLock(); }
    ThreadPoolHost& GetHost() { return m_host; }

    bool AddJobToQueue(ftpWorkerMsg* job, bool notify);
    int GetJobQueueCount(bool schedulableOnly, int server);
    int GetJobFromQueue(ftpWorkerMsg** job, int preferredServer, ConfirmType confirm, bool keepRow);
    bool GetJobFromQueue(unsigned long* jobNumber, ConfirmType confirm);
    long long FindJobNumInQueue(int slot, std::optional<long long> param);
    void DelJobNumFromQueue(unsigned long jobNumber);
    void DeleteJobFromQueue(unsigned long jobNumber);
    void DeleteAllJobsFromQueue();

    int HasSpareThreadPerServer(int server);
    int SetMaxThreadNumber(int server, int allowed, bool lock);
    void SetMaxThreads(size_t n);
    size_t GetMaxThreads();
    size_t ActiveJobCount();
    size_t WorkerCount();
    bool IsActiveJob(unsigned long jobNumber, unsigned long* threadNumber = nullptr);
    void ResetConnections(int server);

    void ScheduleThread();
    bool JobsAvailable(int& server);
    static void OnThreadExit(size_t threadNumber, void* pool);
    ThreadPoolMsg* AddThread(int server);
    void RemoveThread(size_t threadNumber);
    ThreadPoolMsg* GetSlot(size_t threadNumber);

    // Idle workers wait here for queued work.
    bool WaitForWork(std::chrono::milliseconds timeout) { return m_semaphore.WaitTimeout(timeout); }
    void PostWork();
    // The idle worker's decision to end, taken under the lock together with
    // a last look for work: true when the slot has left the pool.
    bool RetireIdleWorker(ThreadPoolMsg& slot);

private:
    bool Init();
    void ReapFinishedThreads();
    std::list<std::unique_ptr<ThreadPoolMsg>>::iterator FindSlot(size_t threadNumber);

    ThreadPoolHost& m_host;
    WorkSemaphore m_semaphore;
    std::list<std::unique_ptr<ThreadPoolMsg>> m_workers;
    // Slots whose thread has ended or is ending; joined and freed later.
    std::vector<std::unique_ptr<ThreadPoolMsg>> m_finished;
    std::map<int, SServerThreadsInfo> m_threadsPerServer;
    size_t m_nextThreadNumber = 0;
    size_t m_maxThreads = 1;
    std::unique_ptr<DirectAccBase> m_db;
    QueueTally m_tally;  // the table's row counts
    bool m_ready = false;
    bool m_shuttingDown = false;
};
