// TwHostingClient: the hosting-service client. It logs in (connect, optional account
// creation, user information), keeps the session id and the action paths the
// service sends, runs one synchronisation at a time (manifest pages, uploads,
// close) and offers single remote operations. Every message is one POST job
// on the transfer engine; every finished job comes back through the engine's
// job callback and goes to a reply handler chosen by the client state and the
// reply number. The application hears of it through five callbacks.
//
// Threads: the operations are called from the application's thread, the job
// callback runs on engine worker threads. One lock of the client serialises
// both, so a reply is never handled before the state change that expects it.
#pragma once

#include "TwHostingAccounts.h"
#include "TwHostingCallbacks.h"
#include "TwHostingConfig.h"
#include "TwHostingEngineHolder.h"
#include "TwHostingJobTable.h"
#include "TwHostingMessageFactory.h"
#include "TwHostingSession.h"
#include "TwHostingTypes.h"
#include "TwJobWatchdog.h"
#include "TwReplyHandlerTable.h"
#include "TwReplyParser.h"
#include "TwSyncList.h"

#include "TwTransferTypes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class TwTransferEngine;
class TwTransferJob;

class TwHostingClient {
public:
    struct Progress {
        int64_t fileBytesDone = 0;
        int64_t fileBytesTotal = 0;
        int64_t syncBytesDone = 0;
        int64_t syncBytesTotal = 0;
        int entriesRemaining = 0;
        int entriesTotal = 0;
    };

    TwHostingClient();
    ~TwHostingClient();
    TwHostingClient(const TwHostingClient&) = delete;
    TwHostingClient& operator=(const TwHostingClient&) = delete;

    // Set-up.
    void Config(const TwHostingConfig& config);
    const TwHostingConfig& GetConfig() const { return m_config; }
    // Uses `engine` (not owned) unless one is set already; always stores the
    // application name.
    void SetFtpWorker(TwTransferEngine* engine, const wxString& applicationName);
    // The engine in use; the client makes its own when it has none.
    TwTransferEngine* GetFtpWorker();
    // A CA file trusted for TLS (empty: the system store).
    void SetCaFile(const wxString& path);
    void SetWatchdogClock(TwJobWatchdog::Clock clock);
    void SetCallbacks(TwHostingCallback connect, TwHostingCallback transaction, TwHostingCallback finished, void* data,
                      TwHostingCallback output, TwHostingJobStatusCallback jobStatus);
    void SetUser(const wxString& user, const wxString& password);
    static wxString GetVersionString();

    // Login. Both return the job number or a negative error.
    long Connect(const wxString& url, const wxString& user, const wxString& password, const wxString& authMethod,
                 long userValue = 0);
    long Connect(const wxString& url, long userValue = 0);
    long GetAccountInfo(long userValue);
    bool IsConnected() const;
    TwHostingState GetState() const;
    // CS_IDLE abandons the session: its jobs are cancelled, its list dropped,
    // and late replies are ignored.
    void SetState(TwHostingState state);

    // Remote operations; each returns the job number or a negative error.
    long GetDirListing(int account, const wxString& path, long userValue);
    long Delete(int account, const wxString& path, bool recursive, long userValue);
    long MkDir(int account, const wxString& path, bool recursive, const wxString& mode, long userValue);
    long Move(int account, const wxString& path, const wxString& newPath, long userValue);
    long GetFile(unsigned long itemId);

    // Synchronisation.
    // The plain list the caller fills before StartSync with type 6; none while
    // a transaction runs.
    TwSyncList* EditFileList();
    long StartSync(const TwSyncRequest* request);
    int StopCurrentSync(bool reasonBit0, long userValue);
    void AbortFurtherProcessing();

    // Lookups.
    std::string UrlMapGetKey(const std::string& id) const;
    static wxString GetErrorText(int code);
    // The local path of the transfer that started last.
    wxString GetCurrentFile() const;
    int GetLastServerErrorCode() const;
    wxString GetLastServerErrorText() const;
    // Whether the last transaction was refused because the account is full.
    bool IsAccountFull() const;
    // The reason of the last close sent (0 none yet): 1 and 4 publish what
    // was uploaded, 2 cancels, 3 discards after failures.
    int GetCloseReason() const;
    Progress GetProgress() const;

    // --- Used by the reply handlers, which run under the client's lock. ---
    void SetSessionId(const std::string& sessionId);
    TwActionMap& ActionMap() { return m_session.Actions(); }
    TwHostingMessageFactory* Factory() { return m_factory.get(); }
    TwSyncList* GetList() { return m_list.get(); }
    std::map<int, TwHostingAccountData>& Accounts() { return m_accounts.All(); }
    int GetCurrentAccount() const { return m_accounts.Current(); }
    const TwSyncRequest& SyncData() const { return m_sync; }
    bool HasUser() const { return m_session.HasUser(); }
    // Sends one message; the job number or a negative error.
    long SendMsgBuffer(const std::string& text, int messageNumber, TwHostingState newState, long userValue,
                       const wxString& localPath = {}, bool confirm = false, TwJobOptions flags = OPT_NONE);
    // Queues the upload job of `item` to `uploadUrl`; false with a text.
    bool QueueUpload(TwSyncEntry& item, const std::string& uploadUrl, long userValue, wxString& error);
    // The next manifest page, when the last one was not the final page.
    void FillQueue(long userValue);
    void RefreshRemaining();
    void RefreshUploadedBytes();
    void ClearCurrentFile() { m_currentFile.clear(); }
    void AddDownloadBytes(int64_t bytes) { m_progress.syncBytesDone += bytes; }
    void TakeListTotals();
    // The transaction is over: list dropped, last error kept, state 3.
    void EndTransaction(int lastErrorCode, const std::string& lastErrorText);
    std::string SentMessageOf(unsigned long jobNumber) const { return m_jobs.SentMessage(jobNumber); }
    void SetStateLocked(TwHostingState state);
    // "\"<path>\": <reason>" lines of the entries that failed; empty when none did.
    wxString FailedEntriesText() const;
    void ReportConnect(TwHostingResult code, unsigned long job, const wxString& text) {
        m_callbacks.Connect(code, job, text);
    }
    void ReportTransaction(TwHostingResult code, unsigned long job, const wxString& text) {
        m_callbacks.Transaction(code, job, text);
    }
    void ReportFinished(TwHostingResult code, unsigned long job, const wxString& text) {
        m_callbacks.Finished(code, job, text);
    }
    // Nothing goes out once further processing was aborted.
    void ReportOutput(TwHostingResult code, unsigned long job, const wxString& text) {
        if (!m_abort) m_callbacks.Output(code, job, text);
    }
    void ReportJobStatus(int state, unsigned long job, const wxString& text) {
        m_callbacks.JobStatus(state, job, text);
    }

private:
    class Guard;

    static void OnFtpFeedbackCB(unsigned long jobNumber, void* data);
    void OnJobReport(unsigned long jobNumber);
    void OnStarted(TwTransferJob& job);
    void OnProgress(TwTransferJob& job);
    void OnReady(TwTransferJob& job);
    void OnFailedMessage(TwTransferJob& job);
    // A message whose reply never came or cannot be used: ends what waited
    // for it (login, synchronisation, close, download).
    void OnMessageFailed(TwTransferJob& job, int messageId, const wxString& text, TwHostingResult loginCode);
    void FailEntry(TwSyncEntry& item, int code, const wxString& text);
    void OnUploadEnded(TwTransferJob& job);
    void OnAttachmentEnded(TwTransferJob& job);
    void DispatchReply(TwTransferJob& job, const std::string& text);
    // A reply without a message number: the service's errors.
    void OnErrorReply(TwTransferJob& job, int messageId, const Json::Value& root, const std::string& text);
    void AfterHandler(TwReplyHandler& handler, TwTransferJob& job, TwHostingState before);
    void OnTimeout(TwTransferJob& job, long seconds);
    // When no entry of the running upload remains, sends the close with the
    // reason the outcome calls for.
    void CheckUploadComplete(long userValue);
    // Fails every entry still to transfer with `text` and closes with reason 3.
    void FailSync(const wxString& text, long userValue);
    // Cancels the session's jobs and forgets them, the list and the counters.
    void DropSession();
    void CreateEngineIfNeeded();
    long StartUpload();
    long StartDownload();
    long SendAccountMessage(const std::string& text, int messageNumber, long userValue);
    // Resolves the account from the first path component (a slug) and sends
    // the following messages to its address; 0 or a negative error.
    int GetSlugIdFromPath(int& account, wxString& path);
    bool OperationIsAllowed(TwHostingPermission permission, const wxString& path) const;
    int ResolveAccountAndPath(int& account, wxString& path, TwHostingPermission permission);

    mutable std::recursive_mutex m_lock;
    std::atomic<bool> m_shuttingDown{false};
    std::atomic<int> m_state{CS_IDLE};
    TwHostingConfig m_config;
    wxString m_applicationName;
    TwHostingSession m_session;
    TwHostingAccounts m_accounts;
    bool m_abort = false;
    TwSyncRequest m_sync;
    TwHostingEngineHolder m_engine;
    std::unique_ptr<TwSyncList> m_list;
    std::unique_ptr<TwReplyParser> m_parser;
    std::unique_ptr<TwHostingMessageFactory> m_factory;
    TwReplyHandlerTable m_handlers;
    TwHostingJobTable m_jobs;
    int m_closeReason = 0;
    int m_lastServerErrorCode = 0;
    std::string m_lastServerErrorText;
    wxString m_currentFile;
    Progress m_progress;
    TwJobWatchdog m_watchdog;
    TwHostingCallbacks m_callbacks;
};
