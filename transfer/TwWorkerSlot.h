// One worker slot of the pool: the worker thread, its private queue of
// records that must run on that very thread, and its scheduling state.
#pragma once

#include "TwTransferJob.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>

class TwThreadPool;

// End callback of a worker thread: the pool's OnThreadExit.
using TwWorkerEndCallback = void (*)(size_t threadNumber, void* data);

// A worker thread as the pool sees it.
class TwPoolWorker {
public:
    virtual ~TwPoolWorker() = default;
    virtual bool Start() = 0;  // false when the thread cannot be created
    virtual long GetActiveJobNumber() const = 0;  // -1 when idle
    virtual bool isPaused() const = 0;  // its current job is paused
    virtual void RequestDelete() = 0;  // the thread ends at its next check
    virtual bool IsCurrentThread() const = 0;
    virtual bool HasEnded() const = 0;  // past its last use of the pool
    virtual void Join() = 0;
    // The server whose connection the worker holds, -1 for none.
    virtual int ConnectedServer() const { return -1; }
};

class TwWorkerSlot {
public:
    TwWorkerSlot(TwThreadPool* pool, size_t threadNumber, int server);
    ~TwWorkerSlot();
    TwWorkerSlot(const TwWorkerSlot&) = delete;
    TwWorkerSlot& operator=(const TwWorkerSlot&) = delete;

    // Called by the pool right after construction; false when the thread
    // could not be created.
    bool CreateThread(TwWorkerEndCallback onFinish, void* data);

    bool AddJob(TwTransferJob* job, bool sameServerOnly, bool toBack);
    TwTransferJob* GetPrivateJob();
    bool HasPrivateJobs() const { return !m_privateQueue.empty(); }

    void setBuzy(bool busy);
    bool mustEnd() const { return m_mustEnd.load(); }
    void setMustEnd();
    bool isWaiting() const { return m_waiting.load(); }
    size_t getId() const { return m_threadNumber; }
    int GetServerId() const { return m_server.load(); }
    void SetServerId(int server) { m_server.store(server); }
    TwThreadPool* GetPool() const { return m_pool; }
    TwPoolWorker* GetThread() const { return m_thread.get(); }

private:
    std::unique_ptr<TwPoolWorker> m_thread;
    TwThreadPool* m_pool;
    std::deque<TwTransferJob*> m_privateQueue;  // owned records
    std::atomic<bool> m_mustEnd{false};
    std::atomic<bool> m_waiting{true};
    size_t m_threadNumber;
    std::atomic<int> m_server;
};
