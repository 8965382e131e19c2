/*
 * Drives the hosting client through one upload. It connects with the user's credentials and reads
 * the active hosting accounts from the connect reply. It then builds a sync list from the local
 * folder and starts the sync. Once a close publishes the site, it removes from the service what
 * the new upload no longer holds. The static callbacks receive the adapter as their data pointer,
 * take m_lock and branch on m_mode. m_closeUnderWay and m_restartPending let a cancel or a restart
 * wait for the client's answer to a close.
 */
#include "TwUploadAdapter.h"

#include "TwAppSettings.h"
#include "TwHostingClient.h"
#include "TwSyncEntry.h"
#include "TwSyncList.h"
#include "TwTraceLog.h"
#include "TwUrlOrigin.h"

#include "TwJsonValues.h"

#include <json/reader.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>

namespace {

constexpr const char* kApplicationId = "FOLIODESK";

void LogCallback(const char* kind, int code, const wxString& text) {
    TS_LOG(TS_MESSAGE, wxString::Format("\n ---Skybin Callback %s --- %d\n", kind, code) + text + "\n");
}

// RC_TIMEOUT is not in this set; callers handle it separately.
bool IsFailure(int code) { return code == RC_ERROR || code == RC_FAILED || code == RC_LOCAL_ERROR || code == RC_NOT_CONNECTED; }

}  // namespace

TwUploadAdapter::TwUploadAdapter() = default;

TwUploadAdapter::~TwUploadAdapter() { Release(); }

bool TwUploadAdapter::Init(TwUploadListener* gui) {
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // A second Init returns true and keeps the first listener.
        if (m_initialised) return true;
    }
    // The client is set up before the adapter's lock is taken: the lock
    // order is the client's, then the adapter's (see below).
    TwTraceLog::Acquire("App Name", true);
    auto client = std::make_unique<TwHostingClient>();
    client->SetFtpWorker(nullptr, kApplicationId);
    // this is passed as the data pointer that every static callback casts back.
    client->SetCallbacks(&TwUploadAdapter::OnConnect, &TwUploadAdapter::OnTransaction, &TwUploadAdapter::OnFinished, this,
                         &TwUploadAdapter::OnOutput, &TwUploadAdapter::OnJobStatus);
    TwHostingConfig config;
    config.jsonResults = true;
    config.connections = TwAppSettings::sharedInstance()->uploadConnections();
    config.jobPause = std::chrono::milliseconds(TwAppSettings::sharedInstance()->uploadJobPauseMs());
    client->Config(config);
    client->SetCaFile(TwAppSettings::sharedInstance()->get(TwAppSettings::kCaFile));
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_client = std::move(client);
    m_gui = gui;
    m_initialised = true;
    return true;
}

void TwUploadAdapter::Release() {
    // The client is moved out under the lock and destroyed after it is dropped. Its workers'
    // callbacks can still take m_lock and find cancelled mode and no listener.
    std::unique_ptr<TwHostingClient> client;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // Both the window and the destructor call Release, and the second call returns here.
        if (!m_initialised) return;
        m_initialised = false;
        m_mode = kCancelled;
        m_gui = nullptr;  // not ours to free
        client = std::move(m_client);
    }
    // Silenced (cancelled mode, no GUI); the client cancels its jobs and waits
    // for its engine's workers before anything is freed.
    client.reset();
    TwTraceLog::ReleaseShared();
}

void TwUploadAdapter::StartTransfer(const std::string& user, const std::string& password, long accountId,
                                    const std::string& folder) {
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_user = user;
        m_password = password;
        m_accountId = accountId;
        m_folder = folder;
        m_lastReportedFile.clear();
    }
    // With a sync running, the restart is deferred to OnCloseSettled, which uses the credentials
    // stored above.
    if (StopRunningTransfer()) return;
    m_mode = kUpload;
    // keepMode true keeps kUpload rather than switching to account-info mode.
    StartGetAccountInfo(user, password, true);
}

bool TwUploadAdapter::StopRunningTransfer() {
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // Below CS_DOWNLOAD there is nothing to stop, so the caller starts at once.
        if (!m_client || m_client->GetState() < CS_DOWNLOAD) return false;
        // Set before the close leaves: its answer may come at once.
        m_mode = kCancelled;
        m_restartPending = true;
        m_closeUnderWay = true;
    }
    // Called outside m_lock, keeping the client-then-adapter lock order.
    m_client->StopCurrentSync(false, 0);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // OnFinished may run inside StopCurrentSync; OnCloseSettled then cleared the flag and already
    // restarted.
    if (!m_closeUnderWay) return true;  // answered already; the restart is under way
    // Still closing, so the finished callback will do the restart.
    if (m_client->GetState() == CS_CLOSING) return true;
    // Nothing to wait for (a download stops at once).
    m_closeUnderWay = false;
    m_restartPending = false;
    return false;
}

// Runs inside OnFinished, holding m_lock.
void TwUploadAdapter::OnCloseSettled(TwHostingResult code) {
    m_closeUnderWay = false;
    if (m_restartPending) {
        m_restartPending = false;
        m_lastReportedFile.clear();
        m_mode = kUpload;
        StartGetAccountInfo(m_user, m_password, true);
        return;
    }
    // Only a close that was on its way before the cancel publishes.
    const int reason = m_client ? m_client->GetCloseReason() : 0;
    if (!m_gui) return;
    // This is reached only after a cancel. A close with reason 1 or 4 published the site, so the
    // window reports it finished.
    if (code == RC_DONE && (reason == 1 || reason == 4)) {
        m_gui->UploadFinished();
    } else {
        // The empty text tells a window with a pending cancel to end.
        m_gui->uploadError("");
    }
}

// Lock order: the client's callbacks arrive holding the client's lock and
// then take the adapter's, so the adapter never calls into the client
// while it holds its own lock (except inside those callbacks; reading the
// client's state is lock-free).
void TwUploadAdapter::StartGetAccountInfo(const std::string& user, const std::string& password, bool keepMode) {
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_user = user;
        m_password = password;
        m_accounts.clear();
        m_over = false;
        if (!keepMode) {
            m_mode = kAccountInfo;
            // -1 lets SortHostingAccounts accept any non-empty list.
            m_accountId = -1;
        }
        if (!m_client) return;
    }
    // A client still connected is set back to idle so Connect starts a fresh login.
    if (m_client->IsConnected()) m_client->SetState(CS_IDLE);
    Connect();
}

void TwUploadAdapter::Connect() {
    const wxString base = TwAppSettings::sharedInstance()->get(TwAppSettings::kServiceAPIBaseURL);
    const long job = m_client->Connect(base, wxString::FromUTF8(m_user), wxString::FromUTF8(m_password), "basic");
    // A negative job id is an error code that GetErrorText turns into text.
    if (job < 0) {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        ReportError(TwHostingClient::GetErrorText(static_cast<int>(job)));
    }
}

// Same as StartTransfer, but with the credentials already stored.
void TwUploadAdapter::RetrySkybinTransfer() {
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_lastReportedFile.clear();
    }
    if (StopRunningTransfer()) return;
    m_mode = kUpload;
    StartGetAccountInfo(m_user, m_password, true);
}

void TwUploadAdapter::CancelSkybinTransfer(bool reasonBit0) {
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_mode = kCancelled;
        // m_over tells the window the attempt is over. Clearing m_restartPending drops any restart
        // waiting on a close.
        m_over = true;
        m_restartPending = false;
        if (!m_client) return;
        m_closeUnderWay = true;
    }
    m_client->StopCurrentSync(reasonBit0, 0);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // If the client is not closing after the stop, no answer will come, so the window can end at
    // once.
    if (m_closeUnderWay && m_client->GetState() != CS_CLOSING) m_closeUnderWay = false;
}

std::string TwUploadAdapter::siteUrl() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_siteUrl;
}

std::string TwUploadAdapter::GetSkybinUrl(const std::string& key) const {
    return m_client ? m_client->UrlMapGetKey(key) : std::string();
}

wxString TwUploadAdapter::CannotReachText(const wxString& address, const wxString& detail) {
    return "Cannot reach the service at " + address + (detail.empty() ? wxString(".") : ": " + detail);
}

wxString TwUploadAdapter::StartErrorText(long code) {
    // Maps StartSync's negative results to text. Unlisted codes get the generic text.
    switch (code) {
        case -12:
            return "There are no files to upload.";
        case -11:
            return kAccountNotValid;
        case -10:
            return "There are no connection to Skybin. Please try again.";
        case -9:
        case -2:
            return "There is a connection already set to Skybin.";
        case -8:
        case -7:
            return "Your account seem to be not valid. Please check your settings.";
        default:
            return "An error has ocurred while connecting.";
    }
}

void TwUploadAdapter::ReportError(const wxString& text) {
    // m_over lets the window mark its attempt over through isOver.
    m_over = true;
    if (m_gui) m_gui->uploadError(text.utf8_str());
}

void TwUploadAdapter::ReportFinished() {
    m_over = true;
    if (m_gui) m_gui->UploadFinished();
}

// Returns -2 for an unreadable reply. It returns -1 when no active account is listed or the chosen
// one is missing. With m_accountId 7 and active ids 5 and 7, it sets m_siteUrl to id 7's
// publish_url plus "/" and returns 0. With only 5, it returns -1.
int TwUploadAdapter::SortHostingAccounts(const wxString& json, wxString& out) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    out.clear();
    m_accounts.clear();
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::string text(json.utf8_str());
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // On a parse failure m_accounts stays empty and out stays cleared.
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject()) return -2;
    const Json::Value* list = TwJson::Member(root, "skybin_accounts");
    if (!list || !list->isArray()) return -2;
    bool found = false;
    for (const Json::Value& element : *list) {
        // Accounts whose status is not "active" are left out of both m_accounts and out.
        if (TwJson::GetString(element, "status") != "active") continue;
        TwHostingUserAccounts account;
        account.publishUrl = TwJson::GetString(element, "publish_url");
        account.slug = TwJson::GetString(element, "slug");
        // A missing id reads as -1.
        account.id = TwJson::GetInt(element, "id", -1);
        account.status = "active";
        if (account.id == m_accountId) {
            m_siteUrl = account.publishUrl + "/";
            found = true;
        }
        // out lists one publish URL per line.
        out += wxString::FromUTF8(account.publishUrl) + "\n";
        m_accounts.push_back(std::move(account));
    }
    if (!m_accounts.empty() && (found || m_accountId == -1)) return 0;
    return -1;
}

// Runs inside the connect callback, which holds the client's locks.
bool TwUploadAdapter::StartSkybinUpload(long* accountId) {
    // The mutex is recursive because the connect callback already holds it.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_mode == kCancelled || !m_client) return false;
    TwSyncRequest request;
    request.accountId = accountId ? static_cast<int>(*accountId) : -1;
    request.flags = HOSTING_SYNC_CLOSE_REASON_1;
    request.syncType = SYNC_PREPARED_LIST;
    request.sourceRoot = wxString::FromUTF8(m_folder);
    request.targetRoot = "/";
    TwSyncList* list = m_client->EditFileList();
    m_siteFiles.clear();
    m_siteFolders.clear();
    // Clean-up state from an earlier run is dropped before the new file sets are built.
    m_cleanup.reset();
    if (list) {
        list->SetTotal(0);
        // The folder is passed as both folder and root, so relative paths start at the upload
        // folder.
        GetFileListToUpload(list, m_folder, m_folder);
        for (const auto& item : list->GetItems()) {
            // "/" or "/images/" and the name: "images/logo.png".
            const std::string path = std::string(item->GetRelPath().Mid(1).utf8_str()) +
                                     std::string(item->GetFullName().utf8_str());
            (item->GetType() == FT_FOLDER ? m_siteFolders : m_siteFiles).insert(path);
        }
    }
    // Without a file list the result is -2, reported through StartErrorText.
    const long result = list ? m_client->StartSync(&request) : -2;
    if (result >= 0) return true;
    // Cancelled first, so the callbacks that the stop causes are ignored.
    m_mode = kCancelled;
    m_client->StopCurrentSync(false, 0);
    // The upload did not happen: say why instead of reporting it finished.
    ReportError(StartErrorText(result));
    return false;
}

bool TwUploadAdapter::GetFileListToUpload(TwSyncList* list, const std::string& folder, const std::string& root) {
    if (!list) return false;
    const wxString path = wxString::FromUTF8(folder);
    wxDir dir;
    if (!wxDir::Exists(path) || !dir.Open(path)) return false;
    const wxString rootText = wxString::FromUTF8(root);
    // For example, root "/u/site" and folder "/u/site/images" give "/images".
    wxString relative = path.Mid(rootText.length());
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS); more; more = dir.GetNext(&name)) {
        const wxString full = path + "/" + name;
        TS_LOG(TS_VERBOSE, "Upload list: " + full);
        wxFileName linkCheck(full);
        linkCheck.DontFollowLink();
        // Links to files and to folders are both skipped, so the recursion never follows one.
        if (linkCheck.Exists(wxFILE_EXISTS_SYMLINK)) continue;  // never upload what a link points at
        // A folder is listed before its content. A subfolder that cannot be opened adds nothing
        // and does not stop the walk.
        if (wxDir::Exists(full)) {
            auto item = std::make_unique<TwSyncEntry>(TwSyncList::NextId(), wxFileName::DirName(full), FT_FOLDER, "");
            item->SetRelPath(relative, "");
            list->AddFileItem(std::move(item));
            GetFileListToUpload(list, std::string(full.utf8_str()), root);
        } else {
            auto item = std::make_unique<TwSyncEntry>(TwSyncList::NextId(), wxFileName(full), FT_FILE, "");
            item->SetRelPath(relative, "");
            // Only files add to the list's total size.
            list->AddToTotal(item->GetSize());
            list->AddFileItem(std::move(item));
        }
    }
    return true;
}

void TwUploadAdapter::OnConnect(TwHostingResult code, unsigned long job, const wxString& text, void* data) {
    auto* self = static_cast<TwUploadAdapter*>(data);
    LogCallback("Connect", code, text);
    std::lock_guard<std::recursive_mutex> guard(self->m_lock);
    if (self->m_mode == kCancelled) return;
    // During clean-up, a failed listing or delete job also arrives here, and CleanupJobFailed
    // claims it before the login checks.
    if (code == RC_ERROR && self->m_mode == kUpload && self->CleanupJobFailed(job, text)) return;
    if (code == RC_ERROR) {
        self->ReportError(kCheckCredentials);
        return;
    }
    if (code == RC_NOT_CONNECTED) {
        const wxString base = TwAppSettings::sharedInstance()->get(TwAppSettings::kServiceAPIBaseURL);
        const wxString origin = TwOriginOf(base);
        wxString detail = text;
        detail.Trim(true).Trim(false);
        self->ReportError(CannotReachText(origin.empty() ? base : origin, detail));
        return;
    }
    if (IsFailure(code)) {
        // No answer from the service at all is not a wrong password.
        self->ReportError(text.empty() ? wxString(kConnectionError) : wxString(kConnectionError) + " (" + text + ")");
        return;
    }
    if (code == RC_TIMEOUT) {
        // In account-info mode a timeout is silent.
        if (self->m_mode == kUpload) self->ReportError(kTimedOut);
        return;
    }
    // Only a non-empty reply carries the account list.
    if (text.empty()) return;
    wxString names;
    const int sorted = self->SortHostingAccounts(text, names);
    // In account-info mode the sorted accounts are the whole result.
    if (self->m_mode != kUpload) return;
    if (sorted < 0) {
        // The chosen hosting account is missing or not active: nothing can
        // be published there.
        self->ReportError(kAccountNotValid);
        return;
    }
    // Copied because StartSkybinUpload takes a pointer.
    long account = self->m_accountId;
    self->StartSkybinUpload(&account);
}

void TwUploadAdapter::OnTransaction(TwHostingResult code, unsigned long, const wxString& text, void* data) {
    auto* self = static_cast<TwUploadAdapter*>(data);
    LogCallback("Transaction", code, text);
    std::lock_guard<std::recursive_mutex> guard(self->m_lock);
    if (self->m_mode == kCancelled) return;
    if (IsFailure(code)) self->ReportError(kConnectionError);
}

void TwUploadAdapter::OnFinished(TwHostingResult code, unsigned long, const wxString& text, void* data) {
    auto* self = static_cast<TwUploadAdapter*>(data);
    LogCallback("Finished", code, text);
    std::lock_guard<std::recursive_mutex> guard(self->m_lock);
    // The answer to a close sent by a cancel or a restart.
    if (self->m_closeUnderWay && self->m_mode == kCancelled) {
        self->OnCloseSettled(code);
        return;
    }
    // Account-info and cancelled modes stop here.
    if (self->m_mode != kUpload) return;
    if (IsFailure(code)) {
        if (self->m_client && self->m_client->IsAccountFull()) {
            // The window matches this exact text to post the quota error.
            self->ReportError(kAccountFull);
        } else {
            self->ReportError(text.empty() ? wxString(kConnectionError) : wxString(kConnectionError) + "\n" + text);
        }
        return;
    }
    if (code == RC_TIMEOUT) {
        self->ReportError(kTimedOut);
        return;
    }
    // Only a close that published the upload (reason 1 or 4) is followed by
    // the clean-up: nothing leaves the service before the new files are there.
    const int reason = self->m_client ? self->m_client->GetCloseReason() : 0;
    if (code == RC_DONE && (reason == 1 || reason == 4)) {
        // The m_cleanup check keeps a repeated finish from starting a second clean-up.
        if (!self->m_cleanup) self->StartCleanup();
        return;
    }
    self->ReportFinished();
}

// Runs inside the finished callback of the close, in the ready state.
void TwUploadAdapter::StartCleanup() {
    // Built from the paths just uploaded, so the clean-up knows what to keep.
    m_cleanup = std::make_unique<TwHostedSiteCleanup>(m_siteFiles, m_siteFolders);
    SendCleanupRequests();
}

void TwUploadAdapter::SendCleanupRequests() {
    if (!m_cleanup || !m_client) return;
    std::string slug;
    for (const TwHostingUserAccounts& account : m_accounts)
        if (account.id == m_accountId) slug = account.slug;
    for (const TwHostedSiteCleanup::Request& request : m_cleanup->TakeRequests()) {
        // The site's own slug leads the path, so the client keeps every
        // operation inside this account's folder whatever the names are.
        const wxString path = "/" + wxString::FromUTF8(slug) +
                              (request.path.empty() ? wxString() : "/" + wxString::FromUTF8(request.path));
        const int account = static_cast<int>(m_accountId);
        const long job = request.kind == TwHostedSiteCleanup::Request::kList
                             ? m_client->GetDirListing(account, path, 0)
                             : m_client->Delete(account, path, request.recursive, 0);
        // A request that could not be sent is recorded with the error text, so it still counts
        // toward IsDone.
        if (job < 0)
            m_cleanup->NotSent(request, TwHostingClient::GetErrorText(static_cast<int>(job)));
        else
            m_cleanup->Sent(static_cast<unsigned long>(job), request);
    }
    // Requests are still outstanding. Each answer comes back here through OnJobStatus or
    // CleanupJobFailed.
    if (!m_cleanup->IsDone()) return;
    const std::vector<wxString>& failures = m_cleanup->failures();
    if (failures.empty()) {
        ReportFinished();
        return;
    }
    wxString text = _("The site was published, but files that left it could not be removed from the service:");
    // Each failure goes on its own line after the heading.
    for (const wxString& failure : failures) text += "\n" + failure;
    ReportError(text);
}

bool TwUploadAdapter::CleanupJobFailed(unsigned long job, const wxString& text) {
    // Jobs outside the clean-up return false, so the caller's own handling applies.
    if (!m_cleanup || !m_cleanup->IsPending(job)) return false;
    wxString reason = text;
    reason.Trim(true).Trim(false);
    m_cleanup->Failed(job, reason.empty() ? wxString(_("The service reported a failure.")) : reason);
    SendCleanupRequests();
    return true;
}

void TwUploadAdapter::OnJobStatus(int, unsigned long job, const wxString& text, void* data) {
    auto* self = static_cast<TwUploadAdapter*>(data);
    std::lock_guard<std::recursive_mutex> guard(self->m_lock);
    // Status of jobs outside the clean-up, or outside upload mode, is ignored.
    if (self->m_mode != kUpload || !self->m_cleanup || !self->m_cleanup->IsPending(job)) return;
    Json::Value reply;
    TwJson::Parse(std::string(text.utf8_str()), reply);
    // The parse result is not checked; the reply is passed on as it stands.
    self->m_cleanup->Answered(job, reply);
    self->SendCleanupRequests();
}

void TwUploadAdapter::OnOutput(TwHostingResult code, unsigned long job, const wxString& text, void* data) {
    auto* self = static_cast<TwUploadAdapter*>(data);
    LogCallback("Output", code, text);
    std::lock_guard<std::recursive_mutex> guard(self->m_lock);
    if (self->m_mode == kCancelled || !self->m_client) return;
    // For clean-up jobs, warnings count as failures too.
    if ((code == RC_ERROR || code == RC_FAILED || code == RC_WARNING) && self->m_mode == kUpload &&
        self->CleanupJobFailed(job, text))
        return;
    if (code == RC_ERROR || code == RC_FAILED) {
        // A file failed; the synchronisation goes on and its end is reported
        // by the finished callback. A failed login is reported once, by the
        // connect callback.
        const int state = self->m_client->GetState();
        // Before CS_MANIFEST the error belongs to the login, which the connect callback reports.
        if (state < CS_MANIFEST) return;
        if (self->m_gui)
            self->m_gui->uploadError(self->m_mode == kUpload ? kConnectionError : kCheckInternet);
        return;
    }
    // A file counts as uploaded once the service confirmed it.
    if (code != RC_FILE_DONE || self->m_mode != kUpload) return;
    const std::string uploaded(text.utf8_str());
    // A file reported twice in a row is listed once. The memory is cleared on each start, retry
    // and restart.
    if (!uploaded.empty() && uploaded != self->m_lastReportedFile) {
        self->m_lastReportedFile = uploaded;
        if (self->m_gui) self->m_gui->FileUploaded(uploaded.c_str());
    }
}
