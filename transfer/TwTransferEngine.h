// TwTransferEngine: the one object an owner talks to. It keeps the job
// records in its jobs map, queues them for the worker threads, lets the
// owner cancel, pause, resume and clean up jobs, and answers questions about
// jobs and protocols. Job reports (callback and events) are made on the
// thread that changes the job's state, a worker thread once a job runs, and
// never while the engine's lock is held: a callback may take its own locks
// and call the engine. After CancelJob or SilenceAllJobs returns (called
// outside a report) no callback of the job runs any more.
#pragma once

#include "TwQueueInfo.h"
#include "TwTransferSettings.h"
#include "TwTransferEvents.h"
#include "TwThreadPool.h"
#include "TwTransferJob.h"

#include <wx/event.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TwTransferEngine : public wxEvtHandler, public TwThreadPoolHost {
public:
    TwTransferEngine();
    ~TwTransferEngine() override;
    TwTransferEngine(const TwTransferEngine&) = delete;
    TwTransferEngine& operator=(const TwTransferEngine&) = delete;

    // Jobs in and out. The engine owns a record while it is in its map.
    bool AddJob(TwTransferJob* job, bool lock = true, bool noQueue = false);
    bool AddJobToQ(TwTransferJob* job);
    TwTransferJob* GetMsgByNumber(unsigned long number, bool* toBeDeleted = nullptr) override;
    TwTransferJob* GetValidMsgByNumber(unsigned long number);
    bool SafeCleanUp(unsigned long number, bool keepRecord, bool force);
    bool SafeRestoreJob(unsigned long number);
    void RemoveJobFromMap(unsigned long number);
    void CleanUp(unsigned long number, const wxThreadEvent& event);
    unsigned long TakeJobNumber();

    // Control.
    // With `waitForReports` it returns once no report of the job runs any
    // more; a caller that holds a lock its callback takes passes false.
    void CancelJob(unsigned long number, bool cleanUp, bool waitForReports = true);
    void CancelAllJobs();
    bool IsCancelled();
    void SetCancelAllCallback(bool (*callback)(void*), void* data);
    bool PauseJob(unsigned long number);
    bool ResumeJob(unsigned long number);
    int PauseAllJobs(bool pause);
    void SilenceAllJobs();
    void ResetConnections(int server);
    int EraseClientJobs(unsigned long clientId, long clientValue);

    // Questions.
    bool GetFromQ(unsigned long* number, TwConfirmType confirm);
    void RemoveFromQ(unsigned long number);
    int GetJobQueueCount(bool schedulableOnly);
    size_t GetActiveJobCount();
    int SearchJobQonClientId(unsigned long clientId);
    bool ExistsClientIDInQueue(unsigned long clientId, unsigned long exceptNumber);
    bool GetInfoQ(TwQueueInfo* info, bool onlyIfStale);
    size_t GetJobsCount();
    static wxString ErrorMessage(int code);
    static int GetProtocolsCount() { return 8; }
    static wxString GetProtocolStrForURL(TwProtocol protocol);
    static wxString GetProtocolDescription(TwProtocol protocol);

    // Settings.
    void SetMaxThreadNumber(size_t n);
    void SetThreadNumber(int server, int n);
    void SetTransferExtensions(const std::vector<wxString>& extensions);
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
    void PurgeDeferred();
    // A worker runs the job or a report keeps it alive: it is not freed yet.
    bool IsHeld(const TwTransferJob* job);
    bool IsLiveRecord(const TwTransferJob* job) const;
    // Reports run without the engine's lock: under the lock a job is
    // marked for its report (and kept alive), FlushReports makes the
    // reports once the lock is let go.
    void Report(TwTransferJob* job);
    void FlushReports();
    bool ReportAndQueue(TwTransferJob* job);
    bool MarkPaused(unsigned long number);
    TwTransferJob* MarkResumed(unsigned long number);
    void QueueResumed(const std::vector<TwTransferJob*>& jobs);

    std::recursive_mutex m_lock;
    std::map<unsigned long, TwTransferJob*> m_jobs;  // owned
    bool m_cancelAll = false;
    bool (*m_cancelAllCallback)(void*) = nullptr;
    void* m_cancelAllData = nullptr;
    std::unique_ptr<TwThreadPool> m_pool;
    std::map<unsigned long, TwTransferJob*> m_toBeDeleted;
    std::vector<TwTransferJob*> m_pendingReports;  // pinned until reported
    unsigned long m_nextJobNumber = 0;
    TwTransferSettings m_settings;
    std::chrono::milliseconds m_jobPause{100};
    int64_t m_lastInfoMs = 0;
};
