// Set-up, login, the client state, sending a message and the lookups.
#include "TwHostingClient.h"

#include "TwHostingClientGuard.h"
#include "TwHostingErrorText.h"
#include "TwHostingMessageIds.h"
#include "TwPostFields.h"
#include "TwTraceLog.h"
#include "TwTransferJob.h"
#include "TwUrlOrigin.h"

#include <wx/intl.h>

#include <vector>

TwHostingClient::TwHostingClient() = default;

TwHostingClient::~TwHostingClient() {
    // Atomic, so it is raised without the lock, before the pending jobs are cancelled.
    m_shuttingDown = true;
    std::vector<unsigned long> pending;
    {
        Guard guard(*this);
        // The job numbers are copied out before the table is cleared, because Shutdown needs them
        // after the lock is released.
        pending = m_jobs.Jobs();
        m_jobs.CancelAll(m_engine.Get());
        m_jobs.Clear();
    }
    // A report already under way may wait for the client's lock: its end is
    // awaited without that lock, and before anything of the client goes.
    m_engine.Shutdown(pending);
}

void TwHostingClient::Config(const TwHostingConfig& config) {
    Guard guard(*this);
    m_config = config;
    // The engine takes the new settings at once and under the same lock as the stored copy, so
    // both change together.
    m_engine.ApplySettings(m_config);
}

void TwHostingClient::SetFtpWorker(TwTransferEngine* engine, const wxString& applicationName) {
    Guard guard(*this);
    m_engine.Lend(engine);
    m_applicationName = applicationName;
}

void TwHostingClient::CreateEngineIfNeeded() {
    Guard guard(*this);
    // Passes the client's job callback with this as its data, the same pair SendMsgBuffer puts on
    // every job.
    m_engine.MakeIfNeeded(&TwHostingClient::OnFtpFeedbackCB, this, m_config);
}

TwTransferEngine* TwHostingClient::GetFtpWorker() {
    CreateEngineIfNeeded();
    return m_engine.Get();
}

void TwHostingClient::SetCaFile(const wxString& path) {
    {
        Guard guard(*this);
        m_engine.SetCaFile(path);
    }
    // The engine is told outside the client's lock. An engine not yet made gets nothing here and
    // relies on the holder's stored path.
    if (TwTransferEngine* engine = m_engine.Get()) engine->SetCaFile(path);
}

void TwHostingClient::SetWatchdogClock(TwJobWatchdog::Clock clock) {
    Guard guard(*this);
    m_watchdog.SetClock(std::move(clock));
}

void TwHostingClient::SetCallbacks(TwHostingCallback connect, TwHostingCallback transaction, TwHostingCallback finished,
                                   void* data, TwHostingCallback output, TwHostingJobStatusCallback jobStatus) {
    Guard guard(*this);
    m_callbacks.Set(connect, transaction, finished, data, output, jobStatus);
}

void TwHostingClient::SetUser(const wxString& user, const wxString& password) {
    Guard guard(*this);
    m_session.SetUser(user, password);
}

wxString TwHostingClient::GetVersionString() { return wxString::Format("%d.%d.%d", 1, 0, 2716); }

long TwHostingClient::Connect(const wxString& url, const wxString& user, const wxString& password,
                              const wxString& authMethod, long userValue) {
    // Called before the lock is taken, and the inner Connect relies on an engine existing when it
    // sets the user agent.
    CreateEngineIfNeeded();
    Guard guard(*this);
    wxString trimmed = user;
    trimmed.Trim(true).Trim(false);
    const int state = m_state;
    // If a different trimmed user logs in while the state lies between CS_DOWNLOAD and CS_UPLOAD,
    // the running work is aborted and the client drops to idle before the new user is stored.
    if (trimmed != m_session.User() && state >= CS_DOWNLOAD && state <= CS_UPLOAD) {
        AbortFurtherProcessing();
        SetStateLocked(CS_IDLE);
    }
    // SetUser and the inner Connect take the lock again. The mutex is recursive, so this nesting
    // does not block.
    SetUser(user, password);
    m_session.SetAuthMethod(authMethod);
    return Connect(url, userValue);
}

long TwHostingClient::Connect(const wxString& url, long userValue) {
    CreateEngineIfNeeded();
    Guard guard(*this);
    // Checked before anything changes, because a login reports through the connect, transaction
    // and finished callbacks.
    if (!m_callbacks.CanLogIn()) return HOSTING_ERR_NO_CALLBACKS;
    m_session.SetBaseUrl(url);
    TwTransferEngine* engine = m_engine.Get();
    const std::string agent = ("Tarnwick-" + m_applicationName + "/1.0").ToStdString();
    // The agent is rebuilt from the application name on each connect and written to the engine
    // only when it differs.
    if (engine->userAgent != agent) engine->userAgent = agent;
    // The factory is made on the first connect and then kept. Later connects only reset its
    // session id when they start fresh.
    if (!m_factory) {
        m_factory = std::make_unique<TwHostingMessageFactory>();
        m_factory->Init(m_applicationName, "0.1", wxString(), wxString(), wxString(), m_config.supplement);
    }
    // Any state above CS_LOGGED_IN means a transaction is running, and a login is refused until it
    // ends.
    if (m_state > CS_LOGGED_IN) return HOSTING_ERR_TRANSACTION_RUNNING;
    if (url.empty() || !TwIsWebUrl(url)) return HOSTING_ERR_EMPTY_URL;
    // A login from scratch is a new session: whatever the old one still
    // waits for is cancelled and its late replies are ignored.
    const bool fresh = m_state <= CS_LOGIN;
    // Runs for every accepted connect. Only a fresh login also forgets the action map, the
    // accounts and the session id; a reconnect from a logged-in state keeps them.
    DropSession();
    if (fresh) {
        m_session.Actions().Reset();
        m_accounts.Clear();
        m_factory->SetSessionId(std::string());
    }
    m_lastServerErrorCode = 0;
    m_lastServerErrorText.clear();
    m_abort = false;
    m_session.UseBaseUrl();
    // Returns the job number. The state becomes CS_LOGIN only when the message is actually queued.
    return SendMsgBuffer(m_factory->MakeConnectMsg(), HOSTING_MSG_CONNECT, CS_LOGIN, userValue);
}

long TwHostingClient::GetAccountInfo(long userValue) {
    Guard guard(*this);
    // Also refused during an upload. Passing CS_IDLE to SendMsgBuffer leaves the current state
    // unchanged.
    if (m_state == CS_IDLE || m_state == CS_UPLOAD) return HOSTING_ERR_NOT_CONNECTED;
    if (!m_factory) return HOSTING_ERR_NO_FACTORY;
    m_session.UseBaseUrl();
    m_abort = false;
    return SendMsgBuffer(m_factory->MakeFetchUserInfoMsg(), HOSTING_MSG_USER_INFO, CS_IDLE, userValue);
}

bool TwHostingClient::IsConnected() const {
    // No lock is taken. The atomic is read once, so every comparison sees the same value even if a
    // worker changes it meanwhile.
    const int state = m_state;
    return state == CS_LOGGED_IN || state == CS_READY || state == CS_DOWNLOAD || state == CS_MANIFEST ||
           state == CS_CLOSING;
}

TwHostingState TwHostingClient::GetState() const { return static_cast<TwHostingState>(m_state.load()); }

void TwHostingClient::SetState(TwHostingState state) {
    Guard guard(*this);
    // Going idle also clears the factory's session id, so the next message carries no session.
    if (state == CS_IDLE) {
        DropSession();
        if (m_factory) m_factory->SetSessionId(std::string());
    }
    SetStateLocked(state);
}

void TwHostingClient::SetStateLocked(TwHostingState state) {
    // Logs only an actual change. The caller must hold the lock.
    if (m_state != state) TS_LOG(TS_MESSAGE, wxString::Format("Client state %d -> %d", m_state.load(), state));
    m_state = state;
}

void TwHostingClient::DropSession() {
    // The caller holds the lock. The action map, account list and session id are left alone;
    // Connect clears those itself for a fresh login.
    m_jobs.CancelAll(m_engine.Get());
    m_jobs.Clear();
    m_list.reset();
    m_currentFile.clear();
    m_progress = Progress();
    m_watchdog.Clear();
    m_accounts.ForgetCurrent();
    m_closeReason = 0;
}

void TwHostingClient::SetSessionId(const std::string& sessionId) {
    if (m_factory) m_factory->SetSessionId(sessionId);
    TS_LOG(TS_VERBOSE, "Session id: " + wxString::FromUTF8(sessionId));
}

long TwHostingClient::SendMsgBuffer(const std::string& text, int messageNumber, TwHostingState newState, long userValue,
                                    const wxString& localPath, bool confirm, TwJobOptions flags) {
    // Runs under the caller's lock. Each refusal below returns a negative error, and most also
    // tell the connect callback why.
    if (m_session.Url().empty()) {
        ReportConnect(RC_NOT_CONNECTED, 0, _("Not Connected, invalid URL."));
        return HOSTING_ERR_EMPTY_URL;
    }
    if (text.empty()) {
        ReportConnect(RC_LOCAL_ERROR, 0, _("No message buffer."));
        return HOSTING_ERR_EMPTY_MESSAGE;
    }
    // Message number 0 skips the action-map check.
    if (messageNumber != 0 && !m_session.Actions().Has(messageNumber)) {
        ReportConnect(RC_LOCAL_ERROR, 0,
                      wxString::Format(_("No url for message id %u in action-map."), static_cast<unsigned>(messageNumber)));
        return HOSTING_ERR_NO_ACTION;
    }
    TwTransferEngine* engine = m_engine.Get();
    if (!engine) return HOSTING_ERR_NOT_CONNECTED;
    // Joins the session URL with the path the action map holds for the message. It is checked
    // again because the combined value may not be a web URL.
    const wxString url = m_session.Actions().MessageUrl(m_session.Url(), messageNumber);
    if (!TwIsWebUrl(url)) {
        ReportConnect(RC_NOT_CONNECTED, 0, _("Not Connected, invalid URL."));
        return HOSTING_ERR_EMPTY_URL;
    }
    // The job is owned here until AddJob takes the raw pointer, so an early return before then
    // frees it.
    auto job = std::make_unique<TwTransferJob>(engine->TakeJobNumber(), nullptr, flags);
    job->setRemoteUrl(url);
    job->options = m_session.TransferOptions();
    job->callbackData = this;
    job->callback = &TwHostingClient::OnFtpFeedbackCB;
    job->clientValue = userValue;
    job->postParameters = std::make_unique<TwPostFields>();
    job->postParameters->AddParameter("message", text);
    job->localPath = localPath;
    job->protocol = url.Lower().StartsWith("https") ? PROTO_HTTPS : PROTO_HTTP;
    job->taskType = TASK_POST;
    job->serverId = m_config.serverId;
    // Confirmation needs a local file, so without one it is always off.
    job->confirm = confirm && !localPath.empty() ? CONFIRM_CHECK : CONFIRM_NONE;
    if (!localPath.empty() && !m_config.cleanUpJobs) job->setFlag(OPT_OWNER_0800, true);
    m_session.ApplyCredentials(*job);
    const unsigned long number = job->jobNumber;
    // Registered before the engine can run it; the reply waits for this lock.
    m_jobs.AddMessage(number, text, messageNumber);
    // The state is set before the job is queued, so a reply handled on a worker thread finds the
    // state it expects. CS_IDLE means the state is left as it is.
    if (newState != CS_IDLE) SetStateLocked(newState);
    engine->AddJob(job.release());
    // The reported URL has its credentials removed. ReportOutput sends nothing after an abort.
    ReportOutput(RC_REQUEST, number,
                 TwUrlWithoutCredentials(url) + "\n[" + wxString::Format("%lu", number) + "] " +
                     wxString::FromUTF8(text));
    TS_LOG(TS_VERBOSE, wxString::Format("Job %lu sends message %d: ", number, messageNumber) + wxString::FromUTF8(text));
    // The job number is returned as a long, so callers can tell it apart from the negative errors.
    return static_cast<long>(number);
}

std::string TwHostingClient::UrlMapGetKey(const std::string& id) const {
    Guard guard(*this);
    return m_session.Actions().NamedUrl(id);
}

wxString TwHostingClient::GetErrorText(int code) { return TwHostingErrorText(code); }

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

// Takes the lock through GetLastServerErrorCode.
bool TwHostingClient::IsAccountFull() const { return GetLastServerErrorCode() == HOSTING_SERVER_ERROR_ACCOUNT_FULL; }

TwHostingClient::Progress TwHostingClient::GetProgress() const {
    // Copied under the lock, so the six counters are consistent with one another.
    Guard guard(*this);
    return m_progress;
}
