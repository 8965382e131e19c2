// Synchronisation: start, manifest pages, upload jobs, completion and close.
#include "TwHostingClient.h"

#include "TwHostingClientGuard.h"
#include "TwHostingErrorText.h"
#include "TwHostingMessageIds.h"
#include "TwHostingUrls.h"
#include "TwSyncEntry.h"
#include "TwSyncListFromDescription.h"
#include "TwSyncListFromFolder.h"
#include "TwTransferJob.h"
#include "TwUrlOrigin.h"

#include <wx/intl.h>

// Returns the list for the caller to fill, creating an empty one if none exists, and returns null
// from CS_MANIFEST through CS_CLOSING. The client keeps ownership; the pointer holds only until
// the list is reset, as EndTransaction and AbortFurtherProcessing do.
TwSyncList* TwHostingClient::EditFileList() {
    Guard guard(*this);
    const int state = m_state;
    if (state >= CS_MANIFEST && state <= CS_CLOSING) return nullptr;
    if (!m_list) m_list = std::make_unique<TwSyncList>();
    return m_list.get();
}

long TwHostingClient::StartSync(const TwSyncRequest* request) {
    Guard guard(*this);
    if (!request) return HOSTING_ERR_NO_FILES;
    if (!IsConnected()) return HOSTING_ERR_NOT_CONNECTED;
    if (!m_factory) return HOSTING_ERR_NO_FACTORY;
    // One synchronisation at a time.
    if (m_state >= CS_DOWNLOAD) return HOSTING_ERR_SYNC_RUNNING;
    if (request->accountId > 0 && !m_accounts.Has(request->accountId)) return HOSTING_ERR_UNKNOWN_ACCOUNT;
    // A list that already holds entries is accepted only as SYNC_PREPARED_LIST, the way a list
    // filled through EditFileList is used.
    if (m_list && m_list->GetCount(false) > 0 && request->syncType != SYNC_PREPARED_LIST) return HOSTING_ERR_SYNC_RUNNING;
    m_sync = *request;
    m_abort = false;
    m_progress = Progress();
    m_closeReason = 0;
    m_lastServerErrorCode = 0;
    m_lastServerErrorText.clear();
    // HOSTING_SYNC_DOWNLOAD chooses the direction; every reset above applies to both.
    return (m_sync.flags & HOSTING_SYNC_DOWNLOAD) ? StartDownload() : StartUpload();
}

// Resolves the target root with sync permission and prepares the factory's paging. Other sync
// types build a list for their type when none exists and then fill it. A prepared list is used as
// it is. The first manifest page is sent with CS_MANIFEST.
long TwHostingClient::StartUpload() {
    int account = m_sync.accountId;
    wxString remoteRoot = m_sync.targetRoot;
    if (const int resolved = ResolveAccountAndPath(account, remoteRoot, PERM_SYNC); resolved < 0) return resolved;
    m_factory->ClearLastPage();
    m_factory->SetSyncContext(remoteRoot, (m_sync.flags & HOSTING_SYNC_UTF8_DIGESTS) != 0);
    if (m_sync.syncType != SYNC_PREPARED_LIST) {
        TwSyncSettings settings;
        settings.localRoot = m_sync.sourceRoot;
        settings.remoteRoot = remoteRoot;
        settings.fullPaths = m_sync.fullPaths;
        settings.archiveExt = m_sync.archiveExt;
        if (!m_list) {
            switch (m_sync.syncType) {
            case SYNC_LOCAL_FOLDER: m_list = std::make_unique<TwSyncListFromFolder>(settings); break;
            case SYNC_ONE_FILE:
            case SYNC_MIXED_LIST: m_list = std::make_unique<TwSyncListFromMixedSource>(settings); break;
            case SYNC_TEXT_BUFFER: m_list = std::make_unique<TwSyncListForBuffer>(settings); break;
            case SYNC_JSON_DESCRIPTION: m_list = std::make_unique<TwSyncListFromJson>(settings); break;
            default: return HOSTING_ERR_NO_FILES;
            }
        }
        m_list->FillList(m_sync.source, wxString());
        // A text buffer resets the sync context to the list's remote root as it stands after
        // filling.
        if (m_sync.syncType == SYNC_TEXT_BUFFER) m_factory->SetSyncContext(m_list->Settings().remoteRoot,
                                                                         (m_sync.flags & HOSTING_SYNC_UTF8_DIGESTS) != 0);
    }
    if (!m_list || m_list->GetCount(false) == 0) return HOSTING_ERR_NO_FILES;
    TakeListTotals();
    const std::string text = m_factory->MakeManifestMsg(*m_list, TwHostingMessageFactory::kManifestPageSize, account,
                                                        m_list->GetTotal());
    const long job = SendMsgBuffer(text, HOSTING_MSG_MANIFEST, CS_MANIFEST, m_sync.userValue);
    if (job < 0) {
        // The entries were marked announced for a page that never left.
        m_list.reset();
        return job;
    }
    // Original job numbers are set first; the page's announced entries then move to manifest-sent
    // under this job.
    m_list->SetOriginalJobNumbers(static_cast<unsigned long>(job));
    m_list->UpdateJobNumbers(FIS_ANNOUNCED, static_cast<unsigned long>(job), FIS_MANIFEST_SENT);
    return job;
}

void TwHostingClient::TakeListTotals() {
    if (!m_list) return;
    m_progress.syncBytesTotal = m_list->GetTotal();
    m_progress.entriesTotal = static_cast<int>(m_list->GetCount(false));
    m_progress.entriesRemaining = static_cast<int>(m_list->GetCount(true));
}

// Sends the next manifest page while holding the list lock. It does nothing once aborted or after
// the last page. A failed send fails the whole sync.
void TwHostingClient::FillQueue(long userValue) {
    if (!m_list || m_abort || !m_factory) return;
    const auto listLock = m_list->Lock();
    if (m_factory->IsLastPage()) return;
    const std::string text = m_factory->MakeManifestMsg(*m_list, TwHostingMessageFactory::kManifestPageSize,
                                                        m_accounts.Current(), m_list->GetTotal());
    const long job = SendMsgBuffer(text, HOSTING_MSG_MANIFEST, CS_IDLE, userValue);
    if (job < 0) {
        FailSync(TwHostingErrorText(static_cast<int>(job)), userValue);
        return;
    }
    m_list->UpdateJobNumbers(FIS_ANNOUNCED, static_cast<unsigned long>(job), FIS_MANIFEST_SENT);
}

// Builds one engine job for an entry. It returns false with an error text when there is no engine,
// the URL is not a web URL, or the source file is gone. A buffer entry is uploaded from resultText
// as PUTBUF.
bool TwHostingClient::QueueUpload(TwSyncEntry& item, const std::string& uploadUrl, long userValue, wxString& error) {
    TwTransferEngine* engine = m_engine.Get();
    const wxString url = wxString::FromUTF8(uploadUrl);
    if (!engine || !TwIsWebUrl(url)) {
        error = wxString::Format(_("Upload request for file: \"%s\" failed because the target url is not usable."),
                                 item.GetFullPath());
        return false;
    }
    auto job = std::make_unique<TwTransferJob>(engine->TakeJobNumber(), nullptr, OPT_PASSIVE);
    job->confirm = CONFIRM_NONE;
    // The job's client id is the entry's original job number, or 0 when it has none.
    job->clientId = static_cast<long>(item.GetOriginalJobNumber().value_or(0));
    job->protocol = url.Lower().StartsWith("https") ? PROTO_HTTPS : PROTO_HTTP;
    job->remoteUrl = TwBuildHostingUrl(url, wxString(), false, wxString(), wxString());
    job->fileSize = item.GetSize();
    job->bytesTotal = static_cast<double>(item.GetSize());
    job->bytesDone = 0;
    job->options = m_session.TransferOptions();
    job->serverId = m_config.serverId;
    job->callbackData = this;
    job->callback = &TwHostingClient::OnFtpFeedbackCB;
    job->clientValue = userValue;
    if (item.GetType() == FT_BUFFER) {
        job->resultText = item.GetBuffer();
        job->taskType = TASK_PUTBUF;
        job->setFlag(OPT_UTF8, true);
    } else {
        if (!item.FileExists()) {
            error = wxString::Format(_("Source file: \"%s\" has disappeared since preparing the manifest."),
                                     item.GetFullPath());
            return false;
        }
        job->taskType = TASK_PUT;
        job->localPath = item.GetFullPath();
        // The entry's modification time is multiplied by 1000 for the job.
        job->localModTime = item.GetModificationTime() * 1000;
    }
    if (!m_config.cleanUpJobs) job->setFlag(OPT_OWNER_0800, true);
    m_session.ApplyCredentials(*job);
    const unsigned long number = job->jobNumber;
    item.SetJobNumber(number);
    item.SetState(FIS_TRANSFERRING);
    // Registered before the engine gets the job, so the job's first report passes the Holds test
    // in OnJobReport and OnReady routes it to OnUploadEnded.
    m_jobs.AddUpload(number);
    // The engine takes the job through release; the unique pointer no longer owns it.
    engine->AddJob(job.release());
    return true;
}

void TwHostingClient::RefreshRemaining() {
    if (m_list) m_progress.entriesRemaining = static_cast<int>(m_list->GetCount(true));
}

void TwHostingClient::RefreshUploadedBytes() {
    if (m_list) m_progress.syncBytesDone = m_list->GetCumulativeUploadedCount();
}

// Lists each entry marked in error or with a reason of severity 2 or more as "path": reason, one
// per line, using "not uploaded" when no reason exists. An empty result means no entry failed.
wxString TwHostingClient::FailedEntriesText() const {
    wxString text;
    if (!m_list) return text;
    const auto listLock = m_list->Lock();
    for (const auto& item : m_list->GetItems()) {
        int severity = 0;
        wxString reason;
        item->GetReason(severity, reason);
        if (item->GetError() == 0 && severity < 2) continue;
        if (reason.empty()) reason = _("not uploaded");
        text += "\"" + item->GetRelPath() + item->GetFullName() + "\": " + reason + "\n";
    }
    return text;
}

// Once in CS_UPLOAD with nothing remaining, sends the close. The reason is 3 when any entry
// failed; otherwise it is 1 when HOSTING_SYNC_CLOSE_REASON_1 is set, and 4 when it is not. A
// failed send ends the transaction and reports with job 0.
void TwHostingClient::CheckUploadComplete(long userValue) {
    if (m_state != CS_UPLOAD || !m_list) return;
    RefreshRemaining();
    if (m_list->GetCount(true) > 0) return;
    const bool failures = !FailedEntriesText().empty();
    m_closeReason = failures ? 3 : ((m_sync.flags & HOSTING_SYNC_CLOSE_REASON_1) ? 1 : 4);
    const long job = SendMsgBuffer(m_factory->MakeCloseSessionMsg(m_closeReason), HOSTING_MSG_CLOSE_SESSION, CS_CLOSING,
                                   userValue);
    if (job < 0) {
        const wxString text = TwHostingErrorText(static_cast<int>(job));
        EndTransaction(0, std::string(text.utf8_str()));
        ReportFinished(RC_ERROR, 0, text);
    }
}

// Gives every entry with no error and no reason this failure text, cancels the uploads, and closes
// with reason 3. When the close cannot be sent, the transaction ends here instead.
void TwHostingClient::FailSync(const wxString& text, long userValue) {
    if (m_list) {
        const auto listLock = m_list->Lock();
        for (const auto& item : m_list->GetItems())
            if (item->GetError() == 0 && item->GetReasonSeverity() == 0) FailEntry(*item, 0, text);
    }
    // Uploads still running are of no use once the transaction is discarded.
    m_jobs.CancelUploads(m_engine.Get());
    m_closeReason = 3;
    const long job = SendMsgBuffer(m_factory->MakeCloseSessionMsg(3), HOSTING_MSG_CLOSE_SESSION, CS_CLOSING, userValue);
    if (job < 0) {
        EndTransaction(0, std::string(text.utf8_str()));
        ReportFinished(RC_ERROR, 0, text);
    }
}

// Returns to CS_READY after cancelling uploads and dropping the list; the error code and text stay
// stored for later reading.
void TwHostingClient::EndTransaction(int lastErrorCode, const std::string& lastErrorText) {
    m_jobs.CancelUploads(m_engine.Get());
    m_list.reset();
    m_currentFile.clear();
    m_lastServerErrorCode = lastErrorCode;
    m_lastServerErrorText = lastErrorText;
    SetStateLocked(CS_READY);
}

// Does nothing when no account is chosen. During manifest or upload it aborts and closes with
// reason 2 + bit0, i.e. 2 or 3; the send's result is not returned. A closing sync is left alone.
// Other states only drop the list, and a download returns to CS_READY.
int TwHostingClient::StopCurrentSync(bool reasonBit0, long userValue) {
    Guard guard(*this);
    if (!m_factory) return HOSTING_ERR_NO_FACTORY;
    if (m_accounts.Current() == -1) return 0;
    const int state = m_state;
    if (state == CS_MANIFEST || state == CS_UPLOAD) {
        AbortFurtherProcessing();
        m_closeReason = (reasonBit0 ? 1 : 0) + 2;
        SendMsgBuffer(m_factory->MakeCloseSessionMsg(m_closeReason), HOSTING_MSG_CLOSE_SESSION, CS_CLOSING, userValue);
    } else if (state != CS_CLOSING) {
        m_list.reset();
        if (state == CS_DOWNLOAD) SetStateLocked(CS_READY);
    }
    return 0;
}

void TwHostingClient::AbortFurtherProcessing() {
    // Takes the lock itself; being recursive, it also serves callers that already hold it.
    Guard guard(*this);
    // The abort flag stops FillQueue and the progress counters until StartSync clears it.
    m_abort = true;
    m_jobs.CancelAll(m_engine.Get());
    m_jobs.Clear();
    m_currentFile.clear();
    m_progress = Progress();
    m_watchdog.Clear();
    m_list.reset();
}
