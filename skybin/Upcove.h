// Upcove: the hosting-service client. It logs in (connect, optional account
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

#include "UCVClientTypes.h"
#include "UCVConfig.h"
#include "UCVFileList.h"
#include "UCVJsonParser.h"
#include "UCVMsgFactory.h"
#include "UCVRespHandlers.h"
#include "UCVUrl.h"
#include "UCVWatchdog.h"

#include "FtpWorkerTypes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class FtpWorkerEngine;
class ftpWorkerMsg;

class Upcove {
public:
    struct Progress {
        int64_t fileBytesDone = 0;
        int64_t fileBytesTotal = 0;
        int64_t syncBytesDone = 0;
        int64_t syncBytesTotal = 0;
        int entriesRemaining = 0;
        int entriesTotal = 0;
    };

    // The range of UCVConfig::connections.
    static constexpr int kMinConnections = 1;
    static constexpr int kMaxConnections = 8;

    Upcove();
    ~Upcove();
    Upcove(const Upcove&) = delete;
    Upcove& operator=(const Upcove&) = delete;

    // Set-up.
    void Config(const UCVConfig& config);
    const UCVConfig& GetConfig() const { return m_config; }
    // Uses `engine` (not owned) unless one is set already; always stores the
    // application name.
    void SetFtpWorker(FtpWorkerEngine* engine, const wxString& applicationName);
    void ClearFtpWorker();
    // The engine in use; the client makes its own when it has none.
    FtpWorkerEngine* GetFtpWorker();
    // A CA file trusted for TLS (empty: the system store).
    void SetCaFile(const wxString& path);
    void SetWatchdogClock(UCVWatchdog::Clock clock);
    void SetCallbacks(UCVCallback connect, UCVCallback transaction, UCVCallback finished, void* data,
                      UCVCallback output, UCVJobStatusCallback jobStatus);
    void SetUser(const wxString& user, const wxString& password);
    static wxString GetVersionString();

    // Login. Both return the job number or a negative error.
    long Connect(const wxString& url, const wxString& user, const wxString& password, const wxString& authMethod,
                 long userValue = 0);
    long Connect(const wxString& url, long userValue = 0);
    long GetAccountInfo(long userValue);
    bool IsConnected() const;
    UCV_CLIENT_STATE GetState() const;
    // CS_IDLE abandons the session: its jobs are cancelled, its list dropped,
    // and late replies are ignored.
    void SetState(UCV_CLIENT_STATE state);

    // Remote operations; each returns the job number or a negative error.
    long GetDirListing(int account, const wxString& path, long userValue);
    long Delete(int account, const wxString& path, bool recursive, long userValue);
    long MkDir(int account, const wxString& path, bool recursive, const wxString& mode, long userValue);
    long Move(int account, const wxString& path, const wxString& newPath, long userValue);
    long GetFile(unsigned long itemId);
    long PassthroughCommand(int account, int messageId, const std::string& extraJson);
    // Resolves the account from the first path component (a slug); 0 or a
    // negative error.
    int GetSlugIdFromPath(int& account, wxString& path);
    bool OperationIsAllowed(UCV_PERMISSION permission, int account, const wxString& path) const;

    // Synchronisation.
    // The plain list the caller fills before StartSync with type 6; none while
    // a transaction runs.
    UCVFileList* EditFileList();
    long StartSync(const SSyncData* request);
    int StopCurrentSync(bool reasonBit0, long userValue);
    void AbortFurtherProcessing();

    // Lookups.
    bool UrlMapGet(std::string& out) const;
    std::string UrlMapGetKey(const std::string& id) const;
    bool SlugsMapGet(std::map<int, std::string>& out) const;
    // -1: the current account.
    bool GetAccountData(int id, SAccountData& out) const;
    std::string GetSendMsg(unsigned long jobNumber) const;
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
    UCVActionMap& ActionMap() { return m_actions; }
    UCVMsgFactory* Factory() { return m_factory.get(); }
    UCVFileList* GetList() { return m_list.get(); }
    std::map<int, SAccountData>& Accounts() { return m_accounts; }
    void SetGroupId(int64_t groupId) { m_groupId = groupId; }
    int GetCurrentAccount() const { return m_currentAccount; }
    const SSyncData& SyncData() const { return m_sync; }
    bool HasUser() const { return !m_user.empty(); }
    // Sends one message; the job number or a negative error.
    long SendMsgBuffer(const std::string& text, int messageNumber, UCV_CLIENT_STATE newState, long userValue,
                       const wxString& localPath = {}, bool confirm = false, FtpOptionFlags flags = OPT_NONE);
    // Queues the upload job of `item` to `uploadUrl`; false with a text.
    bool QueueUpload(FileItem& item, const std::string& uploadUrl, long userValue, wxString& error);
    // The next manifest page, when the last one was not the final page.
    void FillQueue(long userValue);
    void RefreshRemaining();
    void RefreshUploadedBytes();
    void ClearCurrentFile() { m_currentFile.clear(); }
    void AddDownloadBytes(int64_t bytes) { m_progress.syncBytesDone += bytes; }
    void TakeListTotals();
    // The transaction is over: list dropped, last error kept, state 3.
    void EndTransaction(int lastErrorCode, const std::string& lastErrorText);
    std::string SentMessageOf(unsigned long jobNumber) const { return GetSendMsg(jobNumber); }
    unsigned long TakeJobNumber();
    void SetStateLocked(UCV_CLIENT_STATE state);
    // "\"<path>\": <reason>" lines of the entries that failed; empty when none did.
    wxString FailedEntriesText() const;
    void ReportConnect(UCV_RESULTCODE code, unsigned long job, const wxString& text);
    void ReportTransaction(UCV_RESULTCODE code, unsigned long job, const wxString& text);
    void ReportFinished(UCV_RESULTCODE code, unsigned long job, const wxString& text);
    void ReportOutput(UCV_RESULTCODE code, unsigned long job, const wxString& text);
    void ReportJobStatus(int state, unsigned long job, const wxString& text);

private:
    class Guard;
    using Handlers = std::map<int, UCVRespHandler*>;

    static void OnFtpFeedbackCB(unsigned long jobNumber, void* data);
    void OnJobReport(unsigned long jobNumber);
    void OnStarted(ftpWorkerMsg& job);
    void OnProgress(ftpWorkerMsg& job);
    void OnReady(ftpWorkerMsg& job);
    void OnFailedMessage(ftpWorkerMsg& job);
    // A message whose reply never came or cannot be used: ends what waited
    // for it (login, synchronisation, close, download).
    void OnMessageFailed(ftpWorkerMsg& job, int messageId, const wxString& text, UCV_RESULTCODE loginCode);
    void FailEntry(FileItem& item, int code, const wxString& text);
    int SentMessageId(unsigned long jobNumber) const;
    // Whether a folder-download page other than `exceptJob` awaits its reply.
    bool FolderPagePending(unsigned long exceptJob) const;
    void OnUploadEnded(ftpWorkerMsg& job);
    void OnAttachmentEnded(ftpWorkerMsg& job);
    void DispatchReply(ftpWorkerMsg& job, const std::string& text);
    void AfterHandler(UCVRespHandler& handler, ftpWorkerMsg& job, UCV_CLIENT_STATE before);
    void HandleErrorReply(unsigned long job, const Json::Value& root, const std::string& text);
    void OnTimeout(ftpWorkerMsg& job, long seconds);
    // When no entry of the running upload remains, sends the close with the
    // reason the outcome calls for.
    void CheckUploadComplete(long userValue);
    // Fails every entry still to transfer with `text` and closes with reason 3.
    void FailSync(const wxString& text, long userValue);
    // Cancels the session's jobs and forgets them, the list and the counters.
    void DropSession();
    void CancelPendingJobs();
    void CreateEngineIfNeeded();
    // The configuration's connections and job pause, for the engine the
    // client made; an engine it was given keeps its owner's settings.
    void ApplyTransferSettings();
    void RebuildUrl();
    void ApplyCredentials(ftpWorkerMsg& job) const;
    long StartUpload();
    long StartDownload();
    long SendAccountMessage(const std::string& text, int messageNumber, long userValue);
    int ResolveAccountAndPath(int& account, wxString& path, UCV_PERMISSION permission);
    bool IsRegisteredHandler(UCV_CLIENT_STATE state, int replyId, UCVRespHandler** handler) const;

    mutable std::recursive_mutex m_lock;
    std::atomic<bool> m_shuttingDown{false};
    std::atomic<int> m_state{CS_IDLE};
    UCVConfig m_config;
    wxString m_user;
    wxString m_password;
    wxString m_applicationName;
    wxString m_baseUrl;
    wxString m_builtUrl;
    wxString m_authMethod;
    wxString m_transferOptions;
    wxString m_caFile;
    bool m_abort = false;
    int m_currentAccount = -1;
    SSyncData m_sync;
    std::atomic<FtpWorkerEngine*> m_engine{nullptr};
    std::unique_ptr<FtpWorkerEngine> m_ownedEngine;
    std::unique_ptr<UCVFileList> m_list;
    std::unique_ptr<UCVJsonParser> m_parser;
    std::unique_ptr<UCVMsgFactory> m_factory;
    std::map<int, Handlers> m_stateHandlers;
    UCVActionMap m_actions;
    std::map<int, SAccountData> m_accounts;
    int64_t m_groupId = 0;
    struct PendingJob {
        std::string text;    // the message sent; empty for transfers
        int messageId = 0;   // 0 for transfers
    };
    std::map<unsigned long, PendingJob> m_pending;
    int m_closeReason = 0;
    std::set<unsigned long> m_passthrough;
    std::set<unsigned long> m_uploads;
    int m_lastServerErrorCode = 0;
    std::string m_lastServerErrorText;
    wxString m_currentFile;
    Progress m_progress;
    UCVWatchdog m_watchdog;

    UCVCallback m_connectCallback = nullptr;
    UCVCallback m_transactionCallback = nullptr;
    UCVCallback m_finishedCallback = nullptr;
    UCVCallback m_outputCallback = nullptr;
    UCVJobStatusCallback m_jobStatusCallback = nullptr;
    void* m_callbackData = nullptr;

    UCVRespHandler_Connect m_hConnect;
    UCVRespHandler_UserInfo m_hUserInfo;
    UCVRespHandler_CreateAccount m_hCreateAccount;
    UCVRespHandler_DirListing m_hDirListing;
    UCVRespHandler_GetFile m_hGetFile;
    UCVRespHandler_Delete m_hDelete;
    UCVRespHandler_AfterMove m_hMove;
    UCVRespHandler_AfterMakeDir m_hMakeDir;
    UCVRespHandler_FolderDownload m_hFolderDownload;
    UCVRespHandler_Transaction m_hTransaction;
    UCVRespHandler_Upload m_hUpload;
    UCVRespHandler_AfterUpload m_hAfterUpload;
    UCVRespHandler_TransactionClose m_hClose;
    UCVRespHandler_Dummy m_hDummy;
};
