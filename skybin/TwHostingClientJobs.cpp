// The job callback of the client: progress, the end of each job, and the
// dispatch of replies to their handlers.
#include "TwHostingClient.h"

#include "TwTraceLog.h"
#include "TwJsonValues.h"
#include "TwHostingMessageIds.h"
#include "TwHostingClientGuard.h"
#include "TwTransferErrorTexts.h"
#include "TwTransferJob.h"

#include <wx/intl.h>
#include <wx/thread.h>

namespace {

bool IsServerPage(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return false;
    const wxString head = wxString::FromUTF8(text.substr(start, 16)).Lower();
    return head.StartsWith("<html") || head.StartsWith("<!doctype");
}

// "code - description" lines of an "errors" array; empty without one.
wxString ErrorsText(const Json::Value& root) {
    wxString text;
    const Json::Value* errors = TwJson::Member(root, "errors");
    if (!errors || !errors->isArray()) return text;
    for (const Json::Value& error : *errors) {
        text += wxString::Format("%d - ", TwJson::GetLenientInt(error, "error_code", 0)) +
                wxString::FromUTF8(TwJson::GetString(error, "error_description")) + "\n";
    }
    return text;
}

// The errors of a reply text in either envelope; empty when it has none.
wxString ErrorsOfReply(const std::string& text) {
    Json::Value document;
    if (!TwJson::Parse(text, document) || !document.isObject()) return {};
    for (const char* envelope : {"response", "headers"})
        if (const Json::Value* root = TwJson::Member(document, envelope)) return ErrorsText(*root);
    return {};
}

bool IsLoginMessage(int messageId) {
    return messageId == HOSTING_MSG_CONNECT || messageId == HOSTING_MSG_USER_INFO || messageId == HOSTING_MSG_CREATE_ACCOUNT;
}

bool IsSyncMessage(int messageId) {
    return messageId == HOSTING_MSG_MANIFEST || messageId == HOSTING_MSG_REQUEST_UPLOAD;
}

// The generated password of an account-creation reply never reaches a text
// that may be shown or logged.
std::string WithoutPassword(const std::string& text) {
    Json::Value document;
    if (text.find("\"password\"") == std::string::npos || !TwJson::Parse(text, document) || !document.isObject())
        return text;
    Json::Value* response = document.isMember("response") ? &document["response"] : nullptr;
    if (!response || !response->isObject() || !(*response)["user_account"].isObject()) return text;
    if ((*response)["user_account"].isMember("password")) (*response)["user_account"]["password"] = "***";
    return TwJson::Compact(document);
}

}  // namespace

void TwHostingClient::OnFtpFeedbackCB(unsigned long jobNumber, void* data) {
    if (data) static_cast<TwHostingClient*>(data)->OnJobReport(jobNumber);
}

void TwHostingClient::OnJobReport(unsigned long jobNumber) {
    if (m_shuttingDown) return;
    TwTransferEngine* engine = m_engine;
    if (!engine) return;
    Guard guard(*this);
    if (m_shuttingDown || !m_pending.count(jobNumber)) return;  // unknown, or of an abandoned session
    TwTransferJob* job = engine->GetMsgByNumber(jobNumber);
    if (!job) return;
    const TwJobState state = job->getState();
    switch (state) {
    case STATE_QUEUED:
    case STATE_PAUSED:
        return;
    case STATE_STARTED:
        OnStarted(*job);
        break;
    case STATE_PROGRESS:
        OnProgress(*job);
        break;
    default:
        m_watchdog.Forget(jobNumber);
        OnProgress(*job);
        OnReady(*job);
        return;
    }
    if (const long idle = m_watchdog.Note(jobNumber, job->bytesDone); idle > 0) OnTimeout(*job, idle);
}

void TwHostingClient::OnStarted(TwTransferJob& job) {
    if (!m_list || !m_list->FindFileItemByJob(job.jobNumber)) return;
    m_currentFile = job.localPath;
    m_progress.fileBytesDone = 0;
    m_progress.fileBytesTotal = static_cast<int64_t>(job.bytesTotal);
}

void TwHostingClient::OnProgress(TwTransferJob& job) {
    if (m_list && !m_abort) {
        m_progress.entriesRemaining = static_cast<int>(m_list->GetCount(true));
        const bool transfer = job.taskType == TASK_PUT || job.taskType == TASK_PUTBUF ||
                              (job.taskType == TASK_POST && !job.localPath.empty());
        if (transfer) {
            if (m_progress.fileBytesTotal == 0) m_progress.fileBytesTotal = static_cast<int64_t>(job.bytesTotal);
            if (m_progress.syncBytesTotal == 0) m_progress.syncBytesTotal = static_cast<int64_t>(job.bytesTotal);
            m_progress.fileBytesDone = static_cast<int64_t>(job.bytesDone);
            m_progress.syncBytesDone = m_list->GetCumulativeUploadedCount() + static_cast<int64_t>(job.bytesDone);
        } else if (job.taskType != TASK_POST) {
            m_progress.syncBytesDone = m_list->GetCumulativeUploadedCount();
        }
    }
    ReportOutput(RC_PROGRESS, job.jobNumber, wxString());
}

void TwHostingClient::OnReady(TwTransferJob& job) {
    const unsigned long number = job.jobNumber;
    if (job.getState() == STATE_KILLED) {
        m_pending.erase(number);
        return;
    }
    if (!m_parser) m_parser = std::make_unique<TwReplyParser>();
    const bool attachment = job.hasFlag(OPT_ATTACHMENT_MEMORY) || job.hasFlag(OPT_ATTACHMENT_FILE);
    const std::string text = std::string(job.resultText.utf8_str());
    ReportOutput(RC_REPLY, number,
                 wxString::Format("[%lu] ", number) +
                     (attachment ? wxString("-attachement arrived-") : wxString::FromUTF8(WithoutPassword(text))));
    TS_LOG(TS_VERBOSE, wxString::Format("Job %lu ended in state %d with: ", number, static_cast<int>(job.getState())) +
                           wxString::FromUTF8(WithoutPassword(text)));
    const bool failed = job.getState() == STATE_FAILED || job.getState() == STATE_SKIPPED;
    if (m_uploads.count(number)) {
        OnUploadEnded(job);
    } else if (failed) {
        OnFailedMessage(job);
    } else if (m_passthrough.count(number)) {
        ReportOutput(RC_PASSTHROUGH, number, wxString::FromUTF8(text));
    } else if (attachment) {
        OnAttachmentEnded(job);
    } else {
        DispatchReply(job, text);
    }
    m_pending.erase(number);
    m_passthrough.erase(number);
    m_uploads.erase(number);
    if (!job.hasFlag(OPT_OWNER_0800))
        if (TwTransferEngine* engine = m_engine) engine->SafeCleanUp(number, false, false);
}

void TwHostingClient::OnFailedMessage(TwTransferJob& job) {
    const std::string body = std::string(job.resultText.utf8_str());
    wxString text = ErrorsOfReply(body);
    if (text.empty()) text = job.resultText;
    if (text.empty()) text = TwTransferFailedText(job.lastError, job.httpStatus);
    text.Trim();
    ReportOutput(RC_ERROR, job.jobNumber, text);
    // A refused login is the service's answer; no answer at all means the
    // service could not be reached; anything else is a transfer that did
    // not get through.
    const bool refused = job.httpStatus == 401 || job.httpStatus == 403;
    const TwHostingResult loginCode = refused ? RC_ERROR : job.httpStatus == 0 ? RC_NOT_CONNECTED : RC_FAILED;
    OnMessageFailed(job, SentMessageId(job.jobNumber), text, loginCode);
}

void TwHostingClient::OnMessageFailed(TwTransferJob& job, int messageId, const wxString& text, TwHostingResult loginCode) {
    const int state = m_state;
    const unsigned long number = job.jobNumber;
    if (IsLoginMessage(messageId) && state <= CS_LOGGED_IN) {
        DropSession();
        SetStateLocked(CS_IDLE);
        m_lastServerErrorCode = 0;
        m_lastServerErrorText = std::string(text.utf8_str());
        ReportConnect(loginCode, number, text);
    } else if (IsSyncMessage(messageId) && (state == CS_MANIFEST || state == CS_UPLOAD)) {
        FailSync(text, job.clientValue);
    } else if (messageId == HOSTING_MSG_CLOSE_SESSION) {
        const wxString failures = FailedEntriesText();
        const std::string reason = std::string(text.utf8_str());
        EndTransaction(0, reason.empty() ? std::string("The transaction could not be closed.") : reason);
        ReportFinished(RC_ERROR, number,
                       _("Transaction could not be closed as requested:") + "\n" + text +
                           (failures.empty() ? wxString() : "\n" + failures));
    } else if ((messageId == HOSTING_MSG_DOWNLOAD_FOLDER || messageId == HOSTING_MSG_GET_FILE) && state == CS_DOWNLOAD) {
        m_list.reset();
        SetStateLocked(CS_READY);
        ReportOutput(RC_DOWNLOAD_DONE, 0, wxString::Format("%u", m_sync.userValue));
    }
}

void TwHostingClient::OnAttachmentEnded(TwTransferJob& job) {
    const unsigned long number = job.jobNumber;
    if (!m_list || !m_list->FindFileItemByJob(number)) {
        if (m_jobStatusCallback) ReportJobStatus(job.getState(), number, wxString());
        return;
    }
    if (TwSyncEntry* item = m_list->FindFileItemByJob(number)) AddDownloadBytes(item->GetSize());
    m_list->RemoveFileItemByJob(number);
    RefreshRemaining();
    m_currentFile.clear();
    // A folder's next manifest page may still bring entries.
    if (m_list->GetCount(true) == 0 && !FolderPagePending(number)) {
        m_list.reset();
        SetStateLocked(CS_READY);
    }
    ReportOutput(RC_FILE_DONE, number, wxString::Format("%ld", job.clientValue));
}

void TwHostingClient::FailEntry(TwSyncEntry& item, int code, const wxString& text) {
    TS_LOG(TS_WARNING, "Upload of \"" + item.GetFullPath() + "\" failed: " + text);
    item.SetError(1);
    if (!item.HasReason()) item.SetReason(code, 2, text);
}

void TwHostingClient::OnUploadEnded(TwTransferJob& job) {
    const unsigned long number = job.jobNumber;
    TwSyncEntry* item = m_list ? m_list->FindFileItemByJob(number) : nullptr;
    if (!item) {
        ReportJobStatus(job.getState(), number, wxString());
        return;
    }
    const wxString localPath = item->GetFullPath();
    bool confirmed = false;
    wxString result;
    if (job.getState() != STATE_DONE) {
        wxString text = job.resultText;
        text.Trim();
        if (text.empty()) text = TwTransferFailedText(job.lastError);
        ReportOutput(RC_ERROR, number, text);
        FailEntry(*item, job.lastError, text);
    } else {
        const std::string text = std::string(job.resultText.utf8_str());
        const wxString unreadable =
            wxString::Format(_("The service's answer to the upload of \"%s\" could not be read."), item->GetFullName());
        if (!m_parser->DoParse(text) || !m_parser->SetRoot("response")) {
            FailEntry(*item, 0, unreadable);
        } else if (m_parser->GetMsgId() != HOSTING_REPLY_AFTER_UPLOAD) {
            FailEntry(*item, 0, unreadable);
        } else {
            m_hAfterUpload.SetJob(number, job.clientValue);
            if (!m_hAfterUpload.Init(this, m_parser->GetRoot()) || !m_hAfterUpload.DoIt()) {
                FailEntry(*item, 0, m_hAfterUpload.GetErrorText());
            }
            result = m_hAfterUpload.GetResultString();
            // The service took the file: its entry left the list.
            confirmed = m_list && !m_list->FindFileItemByJob(number);
        }
        if (item && m_list && m_list->FindFileItemByJob(number) && item->GetError() != 0)
            ReportOutput(RC_ERROR, number, item->GetFullName() + ": " + wxString::FromUTF8(text));
    }
    m_currentFile.clear();
    RefreshRemaining();
    RefreshUploadedBytes();
    if (confirmed) ReportOutput(RC_FILE_DONE, number, localPath);
    if (m_state == CS_UPLOAD) ReportJobStatus(CS_UPLOAD, number, result);
    CheckUploadComplete(job.clientValue);
}

void TwHostingClient::DispatchReply(TwTransferJob& job, const std::string& text) {
    const unsigned long number = job.jobNumber;
    const int messageId = SentMessageId(number);
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        const wxString message = wxString::Format(_("[%lu] Message could not be parsed because it is empty."), number);
        ReportOutput(RC_ERROR, number, message);
        OnMessageFailed(job, messageId, message, RC_ERROR);
        return;
    }
    const bool parsed = m_parser->Parse(text);
    if (!parsed || (!m_parser->SetRoot("response") && !m_parser->SetRoot("headers"))) {
        if (IsServerPage(text)) {
            const wxString message =
                wxString::Format(_("Server could not continue dialog, it sends: \n%s"), wxString::FromUTF8(text));
            ReportOutput(RC_FAILED, number, wxString::FromUTF8(text));
            const int state = m_state;
            AbortFurtherProcessing();
            SetStateLocked(state >= CS_LOGGED_IN ? CS_READY : CS_IDLE);
            m_lastServerErrorCode = 0;
            m_lastServerErrorText = std::string(message.utf8_str());
            ReportFinished(RC_FAILED, number, message);
            return;
        }
        wxString message;
        if (!parsed) {
            std::string errors;
            m_parser->GetErrorMessages(errors);
            TS_LOG(TS_ERROR, wxString::FromUTF8(errors));
            TS_LOG(TS_VERBOSE, "Unreadable reply: " + wxString::FromUTF8(text));
            message = wxString::Format(_("[%lu] Message could not be parsed: %s"), number, wxString::FromUTF8(text));
        } else {
            message = _("Message did not contain \"response\" object or could not be parsed.\n ") +
                      wxString::FromUTF8(text);
        }
        ReportOutput(RC_ERROR, number, message);
        OnMessageFailed(job, messageId, message, RC_ERROR);
        return;
    }
    const Json::Value root = m_parser->GetRoot();
    const int replyId = m_parser->GetMsgId();
    if (replyId < 0) {
        HandleErrorReply(number, root, text);
        if (TwJson::GetString(root, "status") == "success") {
            if (IsSyncMessage(messageId) || messageId == HOSTING_MSG_CLOSE_SESSION || IsLoginMessage(messageId))
                OnMessageFailed(job, messageId, _("The service answered without a message number."), RC_ERROR);
            return;
        }
        wxString errors = ErrorsText(root);
        errors.Trim();
        if (IsLoginMessage(messageId) || IsSyncMessage(messageId) || messageId == HOSTING_MSG_CLOSE_SESSION ||
            m_state == CS_DOWNLOAD) {
            if (!IsLoginMessage(messageId)) {
                m_lastServerErrorCode = TwJson::GetLenientInt(
                    TwJson::Member(root, "errors") && root["errors"].isArray() && !root["errors"].empty()
                        ? root["errors"][0]
                        : Json::Value(),
                    "error_code", 0);
            }
            OnMessageFailed(job, messageId, errors.empty() ? wxString(_("The service reported a failure.")) : errors,
                            RC_ERROR);
        } else if (!errors.empty()) {
            ReportConnect(RC_ERROR, number, errors);
        }
        return;
    }
    const TwHostingState before = GetState();
    TwReplyHandler* handler = nullptr;
    if (!IsRegisteredHandler(before, replyId, &handler)) {
        ReportOutput(RC_WARNING, number,
                     wxString::Format(_("Received a message from the server with id %d, the client has not defined a "
                                        "handler for this message in state %d."),
                                      replyId, static_cast<int>(before)));
        TS_LOG(TS_WARNING, wxString::Format("No handler for msg %d in state %d.", replyId, static_cast<int>(before)));
        TS_LOG(TS_VERBOSE, "Message:\n" + wxString::FromUTF8(text));
        if (IsSyncMessage(messageId) || IsLoginMessage(messageId) || messageId == HOSTING_MSG_CLOSE_SESSION)
            OnMessageFailed(job, messageId, _("The service answered with an unexpected message."), RC_ERROR);
        return;
    }
    handler->SetJob(number, job.clientValue);
    const bool handled = handler->Init(this, root) && handler->DoIt();
    if (handled) AfterHandler(*handler, job, before);
    wxString error = handler->GetErrorText();
    error.Trim(true).Trim(false);
    if (error.empty()) return;
    ReportOutput(RC_ERROR, number, error);
    const int state = m_state;
    if (state == CS_DOWNLOAD) {
        m_list.reset();
        SetStateLocked(CS_READY);
    } else if (state == CS_MANIFEST || state == CS_UPLOAD) {
        FailSync(error, job.clientValue);
    } else if (!handled && (state == CS_LOGIN || state == CS_CLOSING)) {
        OnMessageFailed(job, messageId, error, RC_ERROR);
    }
}

void TwHostingClient::HandleErrorReply(unsigned long job, const Json::Value& root, const std::string& text) {
    if (TwJson::GetString(root, "status") == "success") return;
    if (!TwJson::IsArrayMember(root, "errors"))
        ReportOutput(RC_WARNING, job,
                     wxString::Format(_("[%lu] Unhandled server error message: "), job) + wxString::FromUTF8(text));
}

bool TwHostingClient::IsRegisteredHandler(TwHostingState state, int replyId, TwReplyHandler** handler) const {
    const auto table = m_stateHandlers.find(state);
    if (table == m_stateHandlers.end()) return false;
    const auto found = table->second.find(replyId);
    if (found == table->second.end()) return false;
    *handler = found->second;
    return true;
}

void TwHostingClient::AfterHandler(TwReplyHandler& handler, TwTransferJob& job, TwHostingState before) {
    const unsigned long number = job.jobNumber;
    const wxString result = handler.GetResultString();
    const int now = m_state;
    if (&handler == &m_hDummy || &handler == &m_hClose) return;
    if (now == CS_LOGGED_IN) {
        SetStateLocked(CS_READY);
        ReportConnect(RC_OK, number, result);
    } else if (now == CS_DOWNLOAD) {
        if (!m_list || (m_list->GetCount(true) == 0 && !FolderPagePending(number))) {
            m_list.reset();
            ReportOutput(RC_DOWNLOAD_DONE, 0, wxString::Format("%u", m_sync.userValue));
            SetStateLocked(CS_READY);
        }
    } else if (now == CS_MANIFEST && &handler == &m_hTransaction) {
        ReportTransaction(RC_OK, number, result);
        SetStateLocked(CS_UPLOAD);
        CheckUploadComplete(job.clientValue);
    } else if (now == CS_UPLOAD && &handler == &m_hTransaction) {
        TS_LOG(TS_MESSAGE, wxString::Format("Number of files left to upload: %d.", m_progress.entriesRemaining));
        CheckUploadComplete(job.clientValue);
        if (before == CS_UPLOAD) ReportJobStatus(m_state, number, result);
    } else {
        ReportJobStatus(now, number, result);
    }
}

void TwHostingClient::OnTimeout(TwTransferJob& job, long seconds) {
    const unsigned long number = job.jobNumber;
    const wxString text =
        wxString::Format(_("Communication timeout, no network activity seen for %d seconds."), static_cast<int>(seconds));
    TS_LOG(TS_WARNING, wxString::Format("Job %lu: ", number) + text);
    if (TwTransferEngine* engine = m_engine) engine->CancelJob(number, true, false);
    m_pending.erase(number);
    m_uploads.erase(number);
    m_watchdog.Forget(number);
    const int state = m_state;
    if (state == CS_LOGIN) {
        DropSession();
        SetStateLocked(CS_IDLE);
    } else if (state >= CS_DOWNLOAD) {
        CancelPendingJobs();
        m_pending.clear();
        EndTransaction(0, std::string());
    }
    ReportFinished(RC_TIMEOUT, number, text);
}
