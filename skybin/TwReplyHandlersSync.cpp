// Handlers of a synchronisation: manifest, upload request, the upload's own
// answer, folder download and the close.
#include "TwReplyHandlers.h"

#include "TwHostingClient.h"
#include "TwHostingMessageIds.h"
#include "TwJsonValues.h"
#include "TwMd5.h"
#include "TwSyncEntry.h"
#include "TwSyncListFromDescription.h"
#include "TwTraceLog.h"

#include <wx/filename.h>
#include <wx/intl.h>

// Settles one manifest reply for this job. First, every entry of the job still in
// FIS_MANIFEST_SENT moves to FIS_ANSWERED, with error 1 when the reply is invalid. Then, for a
// valid reply, each listed file is submitted for upload, given a reason, or removed as up to date,
// and whatever the reply left out is failed.
bool TwTransactionReplyHandler::DoIt() {
    TwSyncList* list = m_client->GetList();
    // Without a list there is nothing to settle, and the reply still counts as handled.
    if (!list) return true;
    // The lock is held until DoIt returns, so the state pass, the files loop and FailUnanswered
    // all work on one list.
    const auto listLock = list->Lock();
    const bool valid = ValidateMsg();
    // Only server error code 135 makes the handler return false, and it does so before any entry
    // is touched; any other invalid reply marks the entries and returns true below.
    if (!valid && HasErrorCode(135)) return false;
    bool first = true;
    for (const auto& item : list->GetItems()) {
        if (item->GetJobNumber() != m_jobNumber || item->GetState() != FIS_MANIFEST_SENT) continue;
        item->SetState(FIS_ANSWERED, valid ? 0 : 1);
        // Only the first matching entry takes the server's first error as its reason; the others
        // carry error 1 alone.
        if (!valid && first) {
            item->SetReason(GetFirstServerErrorCode(), GetFirstServerErrorSeverity(),
                            wxString::FromUTF8(GetFirstServerErrorText()));
            first = false;
        }
    }
    // A refused page fails the transaction (the error text closes it).
    if (!valid) return true;

    // report collects one line per reason and level holds the worst severity seen. anyDone records
    // whether any entry had upload_code 0, and anyReason whether any of those had a reason.
    wxString report;
    int level = 0;
    bool anyDone = false;
    bool anyReason = false;
    const Json::Value* files = TwJson::Member(m_reply, "files");
    if (files && files->isArray()) {
        for (const Json::Value& file : *files) {
            const Json::Value* idValue = TwJson::Member(file, "id");
            // A file without an id, or with one ToUInt64 does not accept, is skipped and later
            // falls to FailUnanswered.
            const auto id = idValue ? TwJson::ToUInt64(*idValue) : std::nullopt;
            if (!id) continue;
            // Only entries of this page that are still waiting for their answer.
            TwSyncEntry* item = list->FindFileItemById(*id);
            if (!item || item->GetJobNumber() != m_jobNumber || item->GetState() != FIS_ANSWERED) continue;
            // A missing upload_code reads as -1, so any value but 0, a missing one included, is
            // taken as a request for the bytes.
            const int uploadCode = TwJson::GetInt(file, "upload_code", -1);
            if (uploadCode != 0) {
                // The entry is handed to SubmitItemForUpload with the reply's upload_url.
                if (!SubmitItemForUpload(*id, TwJson::GetString(file, "upload_url"))) {
                    // This entry fails; the others go on.
                    list->SetErrorById(*id, -1);
                    // The submission's error text becomes this entry's severity-2 reason and is
                    // then cleared, so it neither carries over to the next failing entry nor
                    // leaves this handler.
                    list->SetReasonById(*id, 0, 2, m_errorText);
                    m_errorText.clear();
                }
                continue;
            }
            // upload_code 0: the service needs no bytes for this entry.
            anyDone = true;
            const int severity = TwJson::GetInt(file, "reason_severity", 0);
            if (severity != 0) {
                anyReason = true;
                list->SetReasonById(*id, TwJson::GetInt(file, "reason_code", 0), severity,
                                    wxString::FromUTF8(TwJson::GetString(file, "reason_description")));
                if (!report.empty()) report += "\n";
                report += list->GetReasonDescr(*id);
                // Severity 2 always sets RC_ERROR, while severity 1 sets RC_WARNING only while
                // level is still 0. So severities 2 then 1 leave RC_ERROR, and 1 then 2 also end
                // at RC_ERROR.
                if (severity == 2) level = RC_ERROR;
                else if (severity == 1 && level == 0) level = RC_WARNING;
                continue;
            }
            // Up to date on the service.
            if (!list->RemoveFileItemById(*id)) list->SetErrorById(*id, -1);
            m_client->RefreshRemaining();
            m_client->RefreshUploadedBytes();
        }
    }
    if (anyDone) {
        // A reason whose severity is neither 1 nor 2 leaves level at 0 but sets anyReason, which
        // gives RC_WARNING. No reason at all gives RC_PROGRESS with an empty report.
        if (level == 0) level = anyReason ? RC_WARNING : RC_PROGRESS;
        m_client->ReportOutput(static_cast<TwHostingResult>(level), m_jobNumber, report);
    }
    // Runs after the files loop so that it sees which entries the loop settled.
    FailUnanswered();
    m_client->RefreshRemaining();
    // The queue is refilled only after this page's entries are settled.
    m_client->FillQueue(m_clientValue);
    return true;
}

// Entries the files loop removed are gone, and those it gave an error or a reason are skipped. Any
// other entry of this job still in FIS_ANSWERED is failed with error 1, a severity-2 reason and a
// trace warning.
void TwTransactionReplyHandler::FailUnanswered() {
    TwSyncList* list = m_client->GetList();
    if (!list) return;
    for (const auto& item : list->GetItems()) {
        if (item->GetJobNumber() != m_jobNumber || item->GetState() != FIS_ANSWERED) continue;
        if (item->GetError() != 0 || item->HasReason()) continue;
        item->SetError(1);
        item->SetReason(0, 2, _("The service did not answer for this file."));
        TS_LOG(TS_WARNING, "The manifest reply left out the entry for \"" + item->GetFullPath() + "\".");
    }
}

// Besides the base checks, upload_code must be exactly 0 or 1 (a missing one reads as -1 and
// fails), and upload_url is required only with code 1.
bool TwUploadReplyHandler::ValidateMsg() {
    if (!TwReplyHandler::ValidateMsg()) return false;
    const int code = TwJson::GetInt(m_reply, "upload_code", -1);
    if (code != 0 && code != 1) {
        m_errorText = _("Missing \"upload_code\" field or code is outof range.");
        return false;
    }
    return code == 0 || Require("upload_url", _("Missing \"upload_url\" field."));
}

// Code 1 submits the entry named by the reply's id (0 when absent) to upload_url and returns that
// result. Code 0 means the service needs nothing, so the job's entry is removed and the current
// file cleared.
bool TwUploadReplyHandler::DoIt() {
    if (!ValidateMsg()) return false;
    if (TwJson::GetInt(m_reply, "upload_code", -1) == 1)
        return SubmitItemForUpload(TwJson::GetUInt64(m_reply, "id", 0), TwJson::GetString(m_reply, "upload_url"));
    TwSyncList* list = m_client->GetList();
    if (!list || !list->RemoveFileItemByJob(m_jobNumber)) {
        m_errorText = wxString::Format(_("Could not locate file item associated with job number \"%u\" for deletion."),
                                       static_cast<unsigned>(m_jobNumber));
        return false;
    }
    m_client->RefreshRemaining();
    m_client->ClearCurrentFile();
    return true;
}

// Reports the outcome of one upload as compact JSON feedback in m_resultText; MakeJsonFeedback
// starts it with "add" and a status is then added. On success the job's entry is removed.
// Otherwise the entry stays, with error 1 and a reason taken from the first element of the reply's
// errors array.
bool TwAfterUploadReplyHandler::DoIt() {
    Json::Value feedback;
    TwSyncList* list = m_client->GetList();
    if (!list || !MakeJsonFeedback("add", feedback)) {
        m_errorText = wxString::Format(_("Could not locate file item associated with job number \"%u\" for deletion."),
                                       static_cast<unsigned>(m_jobNumber));
        return false;
    }
    if (TwJson::GetString(m_reply, "status") == "success") {
        feedback["status"] = "success";
        if (!list->RemoveFileItemByJob(m_jobNumber)) {
            m_errorText = wxString::Format(
                _("Could not locate file item associated with job number \"%u\" for deletion."),
                static_cast<unsigned>(m_jobNumber));
            // The feedback is kept even when the removal fails, so m_resultText is set on this
            // path too.
            m_resultText = wxString::FromUTF8(TwJson::Compact(feedback));
            return false;
        }
    } else {
        feedback["status"] = "failed";
        TwSyncEntry* item = list->FindFileItemByJob(m_jobNumber);
        int code = 0;
        // Without a non-empty errors array, the reason is code 0, severity 2 and the fixed text.
        // Once an element exists, a missing error_severity reads as 0 instead: an element holding
        // only error_description gives code 0 and severity 0.
        int severity = 2;
        std::string description = "The upload failed.";
        const Json::Value* errors = TwJson::Member(m_reply, "errors");
        if (errors && errors->isArray() && !errors->empty()) {
            const Json::Value& error = (*errors)[0];
            code = TwJson::GetLenientInt(error, "error_code", 0);
            severity = TwJson::GetInt(error, "error_severity", 0);
            description = TwJson::GetString(error, "error_description", description);
        }
        // A failed upload fails its entry whatever the severity: the file
        // is not on the service.
        item->SetReason(code, severity, wxString::FromUTF8(description));
        item->SetError(1);
        // The feedback echoes the code and description the entry received.
        feedback["error_code"] = code;
        feedback["error_description"] = description;
    }
    m_resultText = wxString::FromUTF8(TwJson::Compact(feedback));
    m_client->RefreshRemaining();
    m_client->ClearCurrentFile();
    return true;
}

bool TwTransactionCloseReplyHandler::ValidateMsg() { return TwReplyHandler::ValidateMsg(); }

bool TwTransactionCloseReplyHandler::DoIt() {
    // An invalid close reply ends the transaction with the server's first error code and text;
    // when the server gave no text, the handler's trimmed error text is passed instead. The result
    // is reported as RC_FAILED and the handler returns false.
    if (!ValidateMsg()) {
        wxString errors = m_errorText;
        errors.Trim();
        const wxString text = _("Transaction could not be closed as requested. The server reported:") + "\n" + errors;
        m_client->EndTransaction(GetFirstServerErrorCode(),
                                 GetFirstServerErrorText().empty() ? std::string(errors.utf8_str())
                                                                   : GetFirstServerErrorText());
        m_client->ReportFinished(RC_FAILED, m_jobNumber, text);
        return false;
    }
    // A valid close still reports RC_ERROR, listing the failed entries, when FailedEntriesText is
    // non-empty; only an empty text leads to RC_DONE.
    const wxString failures = m_client->FailedEntriesText();
    if (!failures.empty()) {
        // The transaction was discarded: nothing of it was published.
        const wxString text = _("Some files could not be uploaded, the site was not published:") + "\n" + failures;
        m_client->EndTransaction(0, std::string(failures.utf8_str()));
        m_client->ReportFinished(RC_ERROR, m_jobNumber, text);
        return true;
    }
    m_client->EndTransaction(0, std::string());
    m_client->ReportFinished(RC_DONE, m_jobNumber, _("Transaction close request acknowledged."));
    return true;
}

bool TwFolderDownloadReplyHandler::ValidateMsg() {
    return TwReplyHandler::ValidateMsg() && Require("files", _("Missing \"files\" field."));
}

// Handles one page of a folder-download manifest. It makes sure the local target root exists,
// appends the page's entries to the list, then works through every entry whose job number is still
// 0. Folders are created locally and removed from the list, files whose local MD5 equals the
// remote hash are removed as already present, and other files get a download job. Finally a later
// page is requested, or the folder's own entry is removed.
bool TwFolderDownloadReplyHandler::DoIt() {
    if (!ValidateMsg()) return false;
    const TwSyncRequest& sync = m_client->SyncData();
    wxString root = sync.targetRoot;
    // One trailing "/" is dropped because every relative path starts with "/". Root
    // "/home/u/site/" becomes "/home/u/site", and with relative path "/img/" and name "a.png" the
    // local path is "/home/u/site/img/a.png".
    if (root.EndsWith("/")) root.RemoveLast();
    if (!wxFileName::DirExists(root) && !wxFileName::Mkdir(root, 0777, wxPATH_MKDIR_FULL)) {
        m_errorText = _("Failed to create the target folder on the local machine: ") + root;
        return false;
    }
    TwSyncList* list = m_client->GetList();
    // With no list, the root folder is made but there is nothing to schedule.
    if (!list) return true;
    const auto listLock = list->Lock();
    TwSyncEntry* folderItem = list->FindFileItemByJob(m_jobNumber);
    // The entry that holds this job is the folder being downloaded, and its path becomes the
    // prefix of the page's entries: relative path "/" and name "docs" give "/docs/". Without such
    // an entry the prefix is empty.
    const wxString prefix = folderItem ? folderItem->GetRelPath() + folderItem->GetFullName() + "/" : wxString();
    // The reply's entries join the list behind what it holds.
    TwSyncSettings settings = list->Settings();
    settings.localRoot = root;
    settings.download = true;
    // Works on a copy of the list's settings, so the list's own localRoot and download flag stay
    // as they were.
    TwSyncListForDownload replyEntries(settings);
    replyEntries.FillList(wxString::FromUTF8(TwJson::Compact(m_reply)), prefix);
    for (auto& item : replyEntries.GetItems()) list->AddFileItem(std::move(item));
    // The page's own byte total is added to the list's, and then the client takes the new totals.
    list->AddToTotal(replyEntries.GetTotal());
    m_client->TakeListTotals();
    m_client->ReportOutput(RC_DOWNLOAD_DONE, 0, wxString::Format("%ld", m_clientValue));

    // Ids are gathered first because the loop below removes entries from the list it would
    // otherwise be iterating; only entries whose job number is still 0 are handled.
    std::vector<unsigned long> ids;
    for (const auto& item : list->GetItems())
        if (item->GetJobNumber() == 0) ids.push_back(item->GetId());
    for (const unsigned long id : ids) {
        TwSyncEntry* item = list->FindFileItemById(id);
        // Each entry is looked up again by id, since it may be gone by the time its turn comes.
        if (!item) continue;
        const wxString local = root + item->GetRelPath() + item->GetFullName();
        if (item->GetType() == FT_FOLDER) {
            if (!wxFileName::DirExists(local) && !wxFileName::Mkdir(local, 0777, wxPATH_MKDIR_FULL)) {
                m_errorText = _("Failed to create a folder on the local machine: ") + local;
                return false;
            }
            if (!list->RemoveFileItemById(id)) {
                m_errorText = wxString::Format(_("Could not locate folder-item in file list with id \"%u\" for deletion."),
                                               static_cast<unsigned>(id));
                return false;
            }
        } else if (item->GetType() == FT_FILE) {
            std::string digest;
            // A file counts as up to date only when the local file exists, the service gave a
            // hash, the local MD5 succeeds and the two match; a file with no remote hash is always
            // downloaded.
            const bool upToDate = wxFileName::FileExists(local) && !item->GetRemoteHash().empty() &&
                                  TwMd5OfFile(std::string(local.fn_str()), digest) == TwMd5Result::Ok &&
                                  digest == item->GetRemoteHash();
            if (upToDate) {
                TS_LOG(TS_MESSAGE, wxString::Format("File is up-to-date: %s.", local));
                // The size is read before removal, because removing the entry destroys it.
                const int64_t size = item->GetSize();
                if (!list->RemoveFileItemById(id)) {
                    m_errorText = wxString::Format(
                        _("Could not locate file-item in file list with id \"%u\" for deletion."), static_cast<unsigned>(id));
                    return false;
                }
                m_client->RefreshRemaining();
                // A skipped file is still added to the downloaded bytes.
                m_client->AddDownloadBytes(size);
                m_client->ReportOutput(RC_DOWNLOAD_DONE, 0, wxString::Format("%ld", m_clientValue));
                continue;
            }
            // A negative job number is an error code, which GetErrorText turns into text.
            const long job = m_client->GetFile(id);
            if (job < 0) {
                m_errorText = wxString::Format(_("Could not schedule download job: %d - %s"), static_cast<int>(job),
                                               TwHostingClient::GetErrorText(static_cast<int>(job)));
                return false;
            }
        }
    }
    const Json::Value* pagination = TwJson::Member(m_reply, "pagination");
    const int page = pagination ? TwJson::GetInt(*pagination, "page", 0) : 0;
    const int total = pagination ? TwJson::GetInt(*pagination, "total_pages", 0) : 0;
    // Another page is requested while page < total_pages, so page 1 of 3 asks for page 2. Without
    // pagination, or on the last page, the folder entry is removed.
    if (pagination && page < total) {
        Json::Value sent;
        // The next request repeats the skybin_account (-1 when absent) and the path of the message
        // sent for this job.
        TwJson::Parse(m_client->SentMessageOf(m_jobNumber), sent);
        TwHostingMessageFactory* factory = m_client->Factory();
        const long job = factory ? m_client->SendMsgBuffer(
                                       factory->MakeDownloadFolderMsg(TwJson::GetInt(sent, "skybin_account", -1),
                                                                      wxString::FromUTF8(TwJson::GetString(sent, "path")),
                                                                      (sync.flags & HOSTING_SYNC_CLOSE_REASON_1) != 0, page + 1),
                                       HOSTING_MSG_DOWNLOAD_FOLDER, CS_IDLE, m_clientValue)
                                 : -1;
        if (job < 0) {
            m_errorText = _("Failed to submit a job to get the next page of the folder download manifest.");
            return false;
        }
        // The folder entry moves to the new job number, so the next page's reply finds it by job
        // again.
        if (folderItem) folderItem->SetJobNumber(static_cast<unsigned long>(job));
    } else if (folderItem) {
        list->RemoveFileItemByJob(m_jobNumber);
    }
    return true;
}
