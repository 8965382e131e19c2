// One worker slot of the pool: the worker thread, its private queue of
// records that must run on that very thread, and its scheduling state.
#pragma once

#include "ftpWorkerMsg.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>

class ThreadPool;

// End callback of a worker thread: the pool's OnThreadExit.
using TOnFinishWorkerThread = void (*)(size_t threadNumber, void* data);

// A worker thread as the pool sees it.
class PoolWorker {
public:
    virtual ~PoolWorker() = default;
    virtual bool Start() = 0;  // false when the thread cannot be created
    virtual long GetActiveJobNumber() const = 0;  // -1 when idle
    virtual bool isPaused() const = 0;  // its current job is paused
    virtual void RequestDelete() = 0;  // the thread ends at its next check
    virtual bool IsCurrentThread() const = 0;
    virtual bool HasEnded() const = 0;  // past its last use of the pool
    virtual void Join() = 0;
};

class ThreadPoolMsg {
public:
    ThreadPoolMsg(ThreadPool* pool, size_t threadNumber, int server);
    ~ThreadPoolMsg();
    ThreadPoolMsg(const ThreadPoolMsg&) = delete;
    ThreadPoolMsg& operator=(const ThreadPoolMsg&) = delete;

    // Called by the pool right after construction; false when the thread
    // could not be created.
    bool CreateThread(TOnFinishWorkerThread onFinish, void* data);

    bool AddJob(ftpWorkerMsg* job, bool sameServerOnly, bool toBack);
    ftpWorkerMsg* GetPrivateJob();
    bool HasPrivateJobs() const { return !m_privateQueue.empty(); }

    void setBuzy(bool busy);
    bool mustEnd() const { return m_mustEnd.load(); }
    void setMustEnd();
    bool isWaiting() const { return m_waiting.load(); }
    size_t getId() const { return m_threadNumber; }
    int GetServerId() const { return m_server.load(); }
    void SetServerId(int server) { m_server.store(server); }
    ThreadPool* GetPool() const { return m_pool; }
    PoolWorker* GetThread() const { return m_thread.get(); }

private:
    std::unique_ptr<PoolWorker> m_thread;
    ThreadPool* m_pool;
    std::deque<ftpWorkerMsg*> m_privateQueue;  // owned records
    std::atomic<bool> m_mustEnd{false};
    std::atomic<bool> m_waiting{true};
    size_t m_threadNumber;
    std::atomic<int> m_server;
};
