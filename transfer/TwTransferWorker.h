// TwTransferWorker: one worker of the engine. It takes jobs from its private
// queue or the shared queue, runs the command of each job's task type, and
// retries a job once, with its server limited to one connection, after a
// connection error. A job whose connection the server refused for too many
// sessions waits for the connections that work, and the server gets no more
// than those. It ends by itself after 20 idle waits of 75 ms.
#pragma once

#include "TwCurlHandle.h"
#include "TwTransferJob.h"
#include "TwTransferSettings.h"
#include "TwWorkerSlot.h"

#include <atomic>
#include <memory>
#include <thread>

class TwTransferEngine;

class TwTransferWorker : public TwPoolWorker {
public:
    TwTransferWorker(TwTransferEngine& engine, TwWorkerSlot* slot, TwWorkerEndCallback onFinish, void* data);
    ~TwTransferWorker() override;

    bool Start() override;
    long GetActiveJobNumber() const override;
    bool isPaused() const override;
    void RequestDelete() override { m_deleteRequested.store(true); }
    bool IsCurrentThread() const override { return std::this_thread::get_id() == m_thread.get_id(); }
    bool HasEnded() const override { return m_ended.load(); }
    void Join() override;
    int ConnectedServer() const override { return m_connectionServer.load(); }

    // The must-end test handed to every command.
    static bool MustEndCallBack(void* thread);
    bool TestDestroy() const { return m_deleteRequested.load(); }

private:
    void Entry();
    bool FindJob();
    void doTransfer(TwTransferJob* job);
    // After a failed transfer: true when the job will be queued again.
    bool DecideRetry(TwTransferJob* job, bool sessionRefused);
    void Requeue(TwTransferJob* job);
    // The conflict check of jobs that need confirmation; false when the job
    // now waits for the owner's answer.
    bool CheckConflicts(TwTransferJob* job);
    void ReleaseJob(TwTransferJob* job);
    void OnExit();
    bool StopRequested();

    TwTransferEngine& m_engine;
    TwWorkerSlot* m_slot;
    std::atomic<TwTransferJob*> m_job{nullptr};
    TwWorkerEndCallback m_onFinish;
    void* m_onFinishData;
    std::unique_ptr<TwCurlHandle> m_curlInfo;
    // The server whose connection the handle may hold: a worker that went
    // idle in between keeps it for the next job of the same server.
    std::atomic<int> m_connectionServer{-1};
    TwTransferSettings m_settings;
    int m_idleCycles = 0;
    bool m_retryPending = false;
    std::thread m_thread;
    std::atomic<bool> m_deleteRequested{false};
    std::atomic<bool> m_ended{false};
};
