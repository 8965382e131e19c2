#include "TwHostingClient.h"

#include "TwPostFields.h"
#include "TwTraceLog.h"
#include "TwHostingEngine.h"
#include "TwHostingMessageIds.h"
#include "TwUrlOrigin.h"
#include "TwHostingClientGuard.h"
#include "TwTransferJob.h"

#include <wx/intl.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>
#include <wx/thread.h>

TwHostingClient::TwHostingClient() {
    m_stateHandlers[CS_LOGIN] = {{HOSTING_REPLY_CONNECT, &m_hConnect},
                                 {HOSTING_REPLY_USER_INFO, &m_hUserInfo},
                                 {HOSTING_REPLY_CREATE_ACCOUNT, &m_hCreateAccount}};
    m_stateHandlers[CS_LOGGED_IN] = {{HOSTING_REPLY_CLOSE_SESSION, &m_hClose},
                                     {HOSTING_REPLY_DIR_LISTING, &m_hDirListing},
                                     {HOSTING_REPLY_USER_INFO, &m_hUserInfo}};
    m_stateHandlers[CS_READY] = {{HOSTING_REPLY_USER_INFO, &m_hUserInfo}, {HOSTING_REPLY_DIR_LISTING, &m_hDirListing},
                                 {HOSTING_REPLY_GET_FILE, &m_hGetFile},   {HOSTING_REPLY_DELETE, &m_hDelete},
                                 {HOSTING_REPLY_MOVE, &m_hMove},          {HOSTING_REPLY_CREATE_DIR, &m_hMakeDir}};
    m_stateHandlers[CS_DOWNLOAD] = {{HOSTING_REPLY_DOWNLOAD_FOLDER, &m_hFolderDownload},
                                    {HOSTING_REPLY_DIR_LISTING, &m_hDirListing},
                                    {HOSTING_REPLY_GET_FILE, &m_hGetFile}};
    m_stateHandlers[CS_MANIFEST] = {{HOSTING_REPLY_MANIFEST, &m_hTransaction},
                                    {HOSTING_REPLY_CLOSE_SESSION, &m_hClose},
                                    {HOSTING_REPLY_DIR_LISTING, &m_hDirListing}};
    m_stateHandlers[CS_UPLOAD] = {{HOSTING_REPLY_MANIFEST, &m_hTransaction},
                                  {HOSTING_REPLY_REQUEST_UPLOAD, &m_hUpload},
                                  {HOSTING_REPLY_AFTER_UPLOAD, &m_hAfterUpload},
                                  {HOSTING_REPLY_CLOSE_SESSION, &m_hClose},
                                  {HOSTING_REPLY_DIR_LISTING, &m_hDirListing}};
    m_stateHandlers[CS_CLOSING] = {{HOSTING_REPLY_MANIFEST, &m_hDummy},
                                   {HOSTING_REPLY_CLOSE_SESSION, &m_hClose},
                                   {HOSTING_REPLY_DIR_LISTING, &m_hDirListing}};
}

TwHostingClient::~TwHostingClient() {
    m_shuttingDown = true;
    std::vector<unsigned long> pending;
    {
        Guard guard(*this);
        for (const auto& [number, job] : m_pending) pending.push_back(number);
        CancelPendingJobs();
        m_pending.clear();
    }
    // A report already under way may wait for the client's lock: its end is
    // awaited without that lock, and before anything of the client goes.
    if (m_ownedEngine) {
        m_ownedEngine->SilenceAllJobs();
    } else if (TwTransferEngine* engine = m_engine) {
        for (const unsigned long number : pending) engine->CancelJob(number, false);
    }
    // A worker that is still letting go of a job needs the engine's pool;
    // the engine is destroyed once its workers are idle (bounded wait).
    if (m_ownedEngine) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_ownedEngine->GetActiveJobCount() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The owned engine joins its workers before anything they use goes.
    m_ownedEngine.reset();
    m_engine = nullptr;
}

void TwHostingClient::Config(const TwHostingConfig& config) {
    Guard guard(*this);
    m_config = config;
    ApplyTransferSettings();
}

void TwHostingClient::ApplyTransferSettings() {
    if (!m_ownedEngine) return;
    const int connections = std::clamp(m_config.connections, kMinConnections, kMaxConnections);
    m_ownedEngine->SetMaxThreadNumber(static_cast<size_t>(connections));
    // With one connection the server stays unmanaged: the engine's retry
    // after a connection error falls back to one connection, which it
    // cannot do for a server that has only one.
    if (m_config.serverId >= 0) m_ownedEngine->SetThreadNumber(m_config.serverId, connections > 1 ? connections : 0);
    m_ownedEngine->SetJobPause(std::max(m_config.jobPause, std::chrono::milliseconds(0)));
}

void TwHostingClient::SetFtpWorker(TwTransferEngine* engine, const wxString& applicationName) {
    Guard guard(*this);
    if (!m_engine && engine) m_engine = engine;
    m_applicationName = applicationName;
}

void TwHostingClient::ClearFtpWorker() {
    Guard guard(*this);
    if (!m_ownedEngine) m_engine = nullptr;
}

void TwHostingClient::CreateEngineIfNeeded() {
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_engine) return;
    m_ownedEngine = std::make_unique<TwHostingEngine>(&TwHostingClient::OnFtpFeedbackCB, this);
    if (!m_caFile.empty()) m_ownedEngine->SetCaFile(m_caFile);
    ApplyTransferSettings();
    m_engine = m_ownedEngine.get();
}

TwTransferEngine* TwHostingClient::GetFtpWorker() {
    CreateEngineIfNeeded();
    return m_engine;
}

void TwHostingClient::SetCaFile(const wxString& path) {
    {
        const std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_caFile = path;
    }
    if (TwTransferEngine* engine = m_engine) engine->SetCaFile(path);
}

void TwHostingClient::SetWatchdogClock(TwJobWatchdog::Clock clock) {
    Guard guard(*this);
    m_watchdog.SetClock(std::move(clock));
}

void TwHostingClient::SetCallbacks(TwHostingCallback connect, TwHostingCallback transaction, TwHostingCallback finished, void* data,
                          TwHostingCallback output, TwHostingJobStatusCallback jobStatus) {
    Guard guard(*this);
    m_connectCallback = connect;
    m_transactionCallback = transaction;
    m_finishedCallback = finished;
    m_callbackData = data;
    m_outputCallback = output;
    m_jobStatusCallback = jobStatus;
}

void TwHostingClient::SetUser(const wxString& user, const wxString& password) {
    Guard guard(*this);
    m_user = user;
    m_user.Trim(true).Trim(false);
    m_password = password;
    m_password.Trim(true).Trim(false);
    if (!m_baseUrl.empty()) RebuildUrl();
}

wxString TwHostingClient::GetVersionString() { return wxString::Format("%d.%d.%d", 1, 0, 2716); }

void TwHostingClient::RebuildUrl() {
    // The credentials never go into an address; ApplyCredentials hands them
    // to the engine for the service's own origin only.
    m_builtUrl = TwBuildHostingUrl(m_baseUrl, "", false, wxString(), wxString());
}

void TwHostingClient::ApplyCredentials(TwTransferJob& job) const {
    if (m_user.empty() || !TwSameOrigin(job.remoteUrl, m_baseUrl)) return;
    job.credentials = m_user + ":" + m_password;
}

unsigned long TwHostingClient::TakeJobNumber() {
    TwTransferEngine* engine = m_engine;
    return engine ? engine->TakeJobNumber() : 0;
}

long TwHostingClient::Connect(const wxString& url, const wxString& user, const wxString& password, const wxString& authMethod,
                     long userValue) {
    CreateEngineIfNeeded();
    Guard guard(*this);
    wxString trimmed = user;
    trimmed.Trim(true).Trim(false);
    const int state = m_state;
    if (trimmed != m_user && state >= CS_DOWNLOAD && state <= CS_UPLOAD) {
        AbortFurtherProcessing();
        SetStateLocked(CS_IDLE);
    }
    SetUser(user, password);
    m_authMethod = authMethod;
    return Connect(url, userValue);
}

long TwHostingClient::Connect(const wxString& url, long userValue) {
    CreateEngineIfNeeded();
    Guard guard(*this);
    if (!m_connectCallback || !m_transactionCallback || !m_finishedCallback) return HOSTING_ERR_NO_CALLBACKS;
    m_baseUrl = url;
    TwTransferEngine* engine = m_engine;
    m_transferOptions = "--head";
    if (m_authMethod == "digest") m_transferOptions += " --digest";
    else if (m_authMethod == "basic") m_transferOptions += " --basic";
    const std::string agent = ("Tarnwick-" + m_applicationName + "/1.0").ToStdString();
    if (engine->userAgent != agent) engine->userAgent = agent;
    if (!m_factory) {
        m_factory = std::make_unique<TwHostingMessageFactory>();
        m_factory->Init(m_applicationName, "0.1", wxString(), wxString(), wxString(), m_config.supplement);
    }
    if (m_state > CS_LOGGED_IN) return HOSTING_ERR_TRANSACTION_RUNNING;
    if (url.empty() || !TwIsWebUrl(url)) return HOSTING_ERR_EMPTY_URL;
    // A login from scratch is a new session: whatever the old one still
    // waits for is cancelled and its late replies are ignored.
    const bool fresh = m_state <= CS_LOGIN;
    DropSession();
    if (fresh) {
        m_actions.Reset();
        m_accounts.clear();
        m_factory->SetSessionId(std::string());
    }
    m_lastServerErrorCode = 0;
    m_lastServerErrorText.clear();
    m_abort = false;
    RebuildUrl();
    return SendMsgBuffer(m_factory->MakeConnectMsg(), HOSTING_MSG_CONNECT, CS_LOGIN, userValue);
}

long TwHostingClient::GetAccountInfo(long userValue) {
    Guard guard(*this);
    if (m_state == CS_IDLE || m_state == CS_UPLOAD) return HOSTING_ERR_NOT_CONNECTED;
    if (!m_factory) return HOSTING_ERR_NO_FACTORY;
    RebuildUrl();
    m_abort = false;
    return SendMsgBuffer(m_factory->MakeFetchUserInfoMsg(), HOSTING_MSG_USER_INFO, CS_IDLE, userValue);
}

bool TwHostingClient::IsConnected() const {
    const int state = m_state;
    return state == CS_LOGGED_IN || state == CS_READY || state == CS_DOWNLOAD || state == CS_MANIFEST ||
           state == CS_CLOSING;
}

TwHostingState TwHostingClient::GetState() const { return static_cast<TwHostingState>(m_state.load()); }

void TwHostingClient::SetState(TwHostingState state) {
    Guard guard(*this);
    if (state == CS_IDLE) {
        DropSession();
        if (m_factory) m_factory->SetSessionId(std::string());
    }
    SetStateLocked(state);
}

void TwHostingClient::SetStateLocked(TwHostingState state) {
    if (m_state != state) TS_LOG(TS_MESSAGE, wxString::Format("Client state %d -> %d", m_state.load(), state));
    m_state = state;
}

// Called under the client's lock, so the cancels do not wait for reports
// under way: those wait for the lock and then find their job forgotten.
void TwHostingClient::CancelPendingJobs() {
    TwTransferEngine* engine = m_engine;
    if (!engine) return;
    for (const auto& [number, pending] : m_pending) engine->CancelJob(number, true, false);
}

void TwHostingClient::DropSession() {
    CancelPendingJobs();
    m_pending.clear();
    m_passthrough.clear();
    m_uploads.clear();
    m_list.reset();
    m_currentFile.clear();
    m_progress = Progress();
    m_watchdog.Clear();
    m_currentAccount = -1;
    m_closeReason = 0;
}

void TwHostingClient::SetSessionId(const std::string& sessionId) {
    if (m_factory) m_factory->SetSessionId(sessionId);
    TS_LOG(TS_VERBOSE, "Session id: " + wxString::FromUTF8(sessionId));
}

long TwHostingClient::SendMsgBuffer(const std::string& text, int messageNumber, TwHostingState newState, long userValue,
                           const wxString& localPath, bool confirm, TwJobOptions flags) {
    if (m_builtUrl.empty()) {
        ReportConnect(RC_NOT_CONNECTED, 0, _("Not Connected, invalid URL."));
        return HOSTING_ERR_EMPTY_URL;
    }
    if (text.empty()) {
        ReportConnect(RC_LOCAL_ERROR, 0, _("No message buffer."));
        return HOSTING_ERR_EMPTY_MESSAGE;
    }
    if (messageNumber != 0 && !m_actions.Has(messageNumber)) {
        ReportConnect(RC_LOCAL_ERROR, 0,
                      wxString::Format(_("No url for message id %u in action-map."), static_cast<unsigned>(messageNumber)));
        return HOSTING_ERR_NO_ACTION;
    }
    TwTransferEngine* engine = m_engine;
    if (!engine) return HOSTING_ERR_NOT_CONNECTED;
    const wxString url = m_actions.MessageUrl(m_builtUrl, messageNumber);
    if (!TwIsWebUrl(url)) {
        ReportConnect(RC_NOT_CONNECTED, 0, _("Not Connected, invalid URL."));
        return HOSTING_ERR_EMPTY_URL;
    }
    auto job = std::make_unique<TwTransferJob>(engine->TakeJobNumber(), nullptr, flags);
    job->setRemoteUrl(url);
    job->options = m_transferOptions;
    job->callbackData = this;
    job->callback = &TwHostingClient::OnFtpFeedbackCB;
    job->clientValue = userValue;
    job->postParameters = std::make_unique<TwPostFields>();
    job->postParameters->AddParameter("message", text);
    job->localPath = localPath;
    job->protocol = url.Lower().StartsWith("https") ? PROTO_HTTPS : PROTO_HTTP;
    job->taskType = TASK_POST;
    job->serverId = m_config.serverId;
    job->confirm = confirm && !localPath.empty() ? CONFIRM_CHECK : CONFIRM_NONE;
    if (!localPath.empty() && !m_config.cleanUpJobs) job->setFlag(OPT_OWNER_0800, true);
    ApplyCredentials(*job);
    const unsigned long number = job->jobNumber;
    // Registered before the engine can run it; the reply waits for this lock.
    m_pending[number] = PendingJob{text, messageNumber};
    if (newState != CS_IDLE) SetStateLocked(newState);
    TwTransferJob* queued = job.release();
    engine->AddJob(queued);
    ReportOutput(RC_REQUEST, number,
                 TwUrlWithoutCredentials(url) + "\n[" + wxString::Format("%lu", number) + "] " +
                     wxString::FromUTF8(text));
    TS_LOG(TS_VERBOSE, wxString::Format("Job %lu sends message %d: ", number, messageNumber) + wxString::FromUTF8(text));
    return static_cast<long>(number);
}

void TwHostingClient::ReportConnect(TwHostingResult code, unsigned long job, const wxString& text) {
    if (m_connectCallback) m_connectCallback(code, job, text, m_callbackData);
}

void TwHostingClient::ReportTransaction(TwHostingResult code, unsigned long job, const wxString& text) {
    if (m_transactionCallback) m_transactionCallback(code, job, text, m_callbackData);
}

void TwHostingClient::ReportFinished(TwHostingResult code, unsigned long job, const wxString& text) {
    // The text may hold a server's page or reply: verbose only.
    TS_LOG(code == RC_DONE ? TS_MESSAGE : TS_WARNING, wxString::Format("Finished with code %d.", code));
    TS_LOG(TS_VERBOSE, text);
    if (m_finishedCallback) m_finishedCallback(code, job, text, m_callbackData);
}

void TwHostingClient::ReportOutput(TwHostingResult code, unsigned long job, const wxString& text) {
    if (m_outputCallback && !m_abort) m_outputCallback(code, job, text, m_callbackData);
}

void TwHostingClient::ReportJobStatus(int state, unsigned long job, const wxString& text) {
    if (m_jobStatusCallback) m_jobStatusCallback(state, job, text, m_callbackData);
}

bool TwHostingClient::UrlMapGet(std::string& out) const {
    Guard guard(*this);
    out.clear();
    const int state = m_state;
    if (state < CS_LOGGED_IN || state > CS_UPLOAD || m_actions.NamedUrls().empty()) return false;
    for (const auto& [id, path] : m_actions.NamedUrls()) out += path + "\t" + id + "\t";
    return true;
}

std::string TwHostingClient::UrlMapGetKey(const std::string& id) const {
    Guard guard(*this);
    return m_actions.NamedUrl(id);
}

bool TwHostingClient::SlugsMapGet(std::map<int, std::string>& out) const {
    Guard guard(*this);
    out.clear();
    const int state = m_state;
    if (state < CS_LOGGED_IN || state > CS_UPLOAD) return false;
    for (const auto& [id, account] : m_accounts) out[id] = account.slug;
    return true;
}

bool TwHostingClient::GetAccountData(int id, TwHostingAccountData& out) const {
    Guard guard(*this);
    const auto found = m_accounts.find(id == -1 ? m_currentAccount : id);
    if (found == m_accounts.end()) return false;
    out = found->second;
    return true;
}

std::string TwHostingClient::GetSendMsg(unsigned long jobNumber) const {
    Guard guard(*this);
    const auto found = m_pending.find(jobNumber);
    return found == m_pending.end() ? std::string() : found->second.text;
}

bool TwHostingClient::FolderPagePending(unsigned long exceptJob) const {
    for (const auto& [number, pending] : m_pending)
        if (number != exceptJob && pending.messageId == HOSTING_MSG_DOWNLOAD_FOLDER) return true;
    return false;
}

int TwHostingClient::SentMessageId(unsigned long jobNumber) const {
    const auto found = m_pending.find(jobNumber);
    return found == m_pending.end() ? 0 : found->second.messageId;
}

wxString TwHostingClient::GetCurrentFile() const {
    Guard guard(*this);
    return m_currentFile;
}

int TwHostingClient::GetLastServerErrorCode() const {
    Guard guard(*this);
    return m_lastServerErrorCode;
}

wxString TwHostingClient::GetLastServerErrorText() const {
    Guard guard(*this);
    return wxString::FromUTF8(m_lastServerErrorText);
}

int TwHostingClient::GetCloseReason() const {
    Guard guard(*this);
    return m_closeReason;
}

bool TwHostingClient::IsAccountFull() const { return GetLastServerErrorCode() == HOSTING_SERVER_ERROR_ACCOUNT_FULL; }

TwHostingClient::Progress TwHostingClient::GetProgress() const {
    Guard guard(*this);
    return m_progress;
}

wxString TwHostingClient::GetErrorText(int code) {
    switch (code) {
    case -1: return _("Callback functions have not been set, call SetCallbacks() first.");
    case -2: return _("Can't connect when a transaction is in progress.");
    case -3: return _("Can't connect when the url is empty.");
    case -4: return _("Can't send an empty message to a server.");
    case -5: return _("The list of action urls doesn't contain an entry for the message id to send.");
    case -6: return _("No instance of internal object MessageFactory available.");
    case -7: return _("Account ID is not set.");
    case -8: return _("Account ID is not found in the list of valid account ID that the server sent us.");
    case -9: return _("Can't start new transaction when previous transaction is in progress.");
    case -10: return _("Action can not complete because there is no connection established.");
    case -11: return _("Action can't complete because there is no valid account id selected.");
    case -12: return _("No files selected for a sync operation.");
    case -13: return _("No response recieved from the server on a file or folder download manifest request.");
    case -14: return _("Skybin doesn't allow the requested operation on the file or folder you have selected.");
    case -15: return _("The selected account has \"Suspended\" status.");
    default: return _("No error description available.");
    }
}
