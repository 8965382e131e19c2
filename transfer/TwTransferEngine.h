// TwTransferEngine: the one object an owner talks to. It hands jobs to its
// parts: the records it owns (TwJobRecords), the queueing of jobs for the
// worker threads (TwJobQueueing), the owner's control of jobs: cancel,
// pause, resume, clean-up (TwJobControl), and the counts of its jobs
// (TwQueueSnapshot); it keeps the settings every worker applies. Job reports
// (callback and events) are made on the thread that changes the job's state,
// a worker thread once a job runs, and never while the engine's lock is
// held: a callback may take its own locks and call the engine. After
// CancelJob or SilenceAllJobs returns (called outside a report) no callback
// of the job runs any more.
#pragma once

#include "TwJobControl.h"
#include "TwJobQueueing.h"
#include "TwJobRecords.h"
#include "TwProtocolNames.h"
#include "TwQueueInfo.h"
#include "TwQueueSnapshot.h"
#include "TwThreadPool.h"
#include "TwTransferEvents.h"
#include "TwTransferJob.h"
#include "TwTransferSettings.h"

#include <wx/event.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

class TwTransferEngine : public wxEvtHandler, public TwThreadPoolHost {
public:
    TwTransferEngine();
    ~TwTransferEngine() override;
    TwTransferEngine(const TwTransferEngine&) = delete;
    TwTransferEngine& operator=(const TwTransferEngine&) = delete;

    // Jobs in and out. The engine owns a record while it is in its map.
    // The map is only ever touched under the engine's lock, whatever `lock` says.
    bool AddJob(TwTransferJob* job, bool lock = true, bool noQueue = false);
    TwTransferJob* GetMsgByNumber(unsigned long number, bool* toBeDeleted = nullptr) override;
    TwTransferJob* GetValidMsgByNumber(unsigned long number);
    // A record still in use is freed once nothing holds it, `force` or not.
    bool SafeCleanUp(unsigned long number, bool keepRecord, bool force);
    bool SafeRestoreJob(unsigned long number);
    unsigned long TakeJobNumber();

    // Control.
    // With `waitForReports` it returns once no report of the job runs any
    // more; a caller that holds a lock its callback takes passes false.
    void CancelJob(unsigned long number, bool cleanUp, bool waitForReports = true);
    void CancelAllJobs();
    bool IsCancelled();
    bool PauseJob(unsigned long number);
    bool ResumeJob(unsigned long number);
    int PauseAllJobs(bool pause);
    void SilenceAllJobs();
    void ResetConnections(int server);
    int EraseClientJobs(unsigned long clientId, long clientValue);

    // Questions.
    bool GetFromQ(unsigned long* number, TwConfirmType confirm);
    int GetJobQueueCount(bool schedulableOnly);
    size_t GetActiveJobCount();
    int SearchJobQonClientId(unsigned long clientId);
    bool GetInfoQ(TwQueueInfo* info, bool onlyIfStale);
    size_t GetJobsCount();
    static wxString ErrorMessage(int code);
    static int GetProtocolsCount() { return TwProtocolNames::kCount; }
    static wxString GetProtocolStrForURL(TwProtocol protocol);
    static wxString GetProtocolDescription(TwProtocol protocol);

    // Settings.
    void SetMaxThreadNumber(size_t n);
    void SetThreadNumber(int server, int n);
    // The connections left to `server` after it refused one for too many
    // sessions; 0 when it never did.
    int GetSessionLimit(int server);
    void SetCaFile(const wxString& path);
    void SetKnownHostsFile(const wxString& path);
    void SetConnectTimeout(long seconds);
    void SetLowSpeedLimit(long bytesPerSecond, long seconds);
    // The pause of a worker after each job (100 ms by default).
    void SetJobPause(std::chrono::milliseconds pause);
    std::chrono::milliseconds GetJobPause();
    TwTransferSettings GetTransferSettings();
    void ReleaseThreads(bool recreate);
    // The libcurl user agent of every job; empty for the default. Set before jobs run.
    std::string userAgent;

    virtual bool NeedsConfirmation(TwTransferJob*) { return false; }
    virtual void OnAskConfirm(wxThreadEvent&) {}

    // Used by the pool and the workers.
    std::recursive_mutex& GetLock() override { return m_lock; }
    std::unique_ptr<TwPoolWorker> CreateWorker(TwWorkerSlot& slot, TwWorkerEndCallback onFinish, void* data) override;
    TwThreadPool* GetPool() { return m_pool.get(); }
    // A worker has let go of `job`; frees it when it is due to be freed.
    void OnJobReleased(TwTransferJob* job, bool requeued);
    // A worker that still holds `job` (resumed, or to be retried) queues it
    // again; false when the job has ended or is being cleaned up.
    bool QueueHeldJob(TwTransferJob* job);

protected:
    // A slot a derived engine may fill; the engine itself never calls it.
    TwJobCallback m_ownerCallback = nullptr;
    void* m_ownerCallbackData = nullptr;

private:
    void OnAskConfirmEvent(wxThreadEvent& event) { OnAskConfirm(event); }

    // Declared in the order the parts depend on each other: the records
    // outlive the parts that use them and free what is left at the end.
    std::recursive_mutex m_lock;
    std::unique_ptr<TwThreadPool> m_pool;
    TwJobRecords m_records{m_lock, m_pool};
    TwJobQueueing m_queueing{m_lock, m_pool, m_records};
    TwJobControl m_control{m_lock, m_pool, m_records, m_queueing};
    TwQueueSnapshot m_snapshot;
    TwTransferSettings m_settings;
    std::chrono::milliseconds m_jobPause{100};
};
