// FtpWorkerThread: one worker of the engine. It takes jobs from its private
// queue or the shared queue, runs the command of each job's task type, and
// retries a job once, with its server limited to one connection, after a
// connection error. It ends by itself after 20 idle waits of 75 ms.
#pragma once

#include "FtpCurlInfo.h"
#include "FtpTransferSettings.h"
#include "ThreadPoolMsg.h"
#include "ftpWorkerMsg.h"

#include <atomic>
#include <memory>
#include <thread>

class FtpWorkerEngine;

class FtpWorkerThread : public PoolWorker {
public:
    FtpWorkerThread(FtpWorkerEngine& engine, ThreadPoolMsg* slot, TOnFinishWorkerThread onFinish, void* data);
    ~FtpWorkerThread() override;

    bool Start() override;
    long GetActiveJobNumber() const override;
    bool isPaused() const override;
    void RequestDelete() override { m_deleteRequested.store(true); }
    bool IsCurrentThread() const override { return std::this_thread::get_id() == m_thread.get_id(); }
    bool HasEnded() const override { return m_ended.load(); }
    void Join() override;

    // The must-end test handed to every command.
    static bool MustEndCallBack(void* thread);
    bool TestDestroy() const { return m_deleteRequested.load(); }

private:
    void Entry();
    bool FindJob();
    void doTransfer(ftpWorkerMsg* job);
    // After a failed transfer: true when the job will be queued again.
    bool DecideRetry(ftpWorkerMsg* job);
    void Requeue(ftpWorkerMsg* job);
    // The conflict check of jobs that need confirmation; false when the job
    // now waits for the owner's answer.
    bool CheckConflicts(ftpWorkerMsg* job);
    void ReleaseJob(ftpWorkerMsg* job);
    void OnExit();
    bool StopRequested();

    FtpWorkerEngine& m_engine;
    ThreadPoolMsg* m_slot;
    std::atomic<ftpWorkerMsg*> m_job{nullptr};
    TOnFinishWorkerThread m_onFinish;
    void* m_onFinishData;
    std::unique_ptr<FtpCurlInfo> m_curlInfo;
    // The server whose connection the handle may hold: a worker that went
    // idle in between keeps it for the next job of the same server.
    int m_connectionServer = -1;
    FtpTransferSettings m_settings;
    int m_idleCycles = 0;
    bool m_retryPending = false;
    std::thread m_thread;
    std::atomic<bool> m_deleteRequested{false};
    std::atomic<bool> m_ended{false};
};
