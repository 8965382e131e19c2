// The job callback of the client: progress and the end of each job; a
// message's reply goes on to TwHostingClientReplies.cpp.
#include "TwHostingClient.h"

#include "TwHostingClientGuard.h"
#include "TwHostingMessageIds.h"
#include "TwReplyTexts.h"
#include "TwTraceLog.h"
#include "TwTransferErrorTexts.h"
#include "TwTransferJob.h"

#include <wx/intl.h>

// Entry point the engine calls for every report. The data pointer is the client, set as
// callbackData in QueueUpload; a null pointer drops the report.
void TwHostingClient::OnFtpFeedbackCB(unsigned long jobNumber, void* data) {
    if (data) static_cast<TwHostingClient*>(data)->OnJobReport(jobNumber);
}

// Routes one engine report by the job's state. Queued and paused reports do nothing. Started and
// progress reports update the counters and then feed the watchdog. Every other state counts as the
// job's end: the job leaves the watchdog, gets a final progress report, and goes to OnReady.
void TwHostingClient::OnJobReport(unsigned long jobNumber) {
    // Checked once before taking the lock, which avoids waiting on it during shutdown, and again
    // after, because shutdown may have begun while this call waited.
    if (m_shuttingDown) return;
    TwTransferEngine* engine = m_engine.Get();
    if (!engine) return;
    Guard guard(*this);
    if (m_shuttingDown || !m_jobs.Holds(jobNumber)) return;  // unknown, or of an abandoned session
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
    // Ending states. The job is forgotten by the watchdog first, so a finished job can never reach
    // OnTimeout.
    default:
        m_watchdog.Forget(jobNumber);
        OnProgress(*job);
        OnReady(*job);
        return;
    }
    // Note records the bytes done so far. A positive result is the number of idle seconds, and it
    // ends the job through OnTimeout; zero or less means the job is still moving.
    if (const long idle = m_watchdog.Note(jobNumber, job->bytesDone); idle > 0) OnTimeout(*job, idle);
}

// Only jobs bound to an entry of the current list change the current file and reset the per-file
// counters; other jobs leave the progress untouched.
void TwHostingClient::OnStarted(TwTransferJob& job) {
    if (!m_list || !m_list->FindFileItemByJob(job.jobNumber)) return;
    m_currentFile = job.localPath;
    m_progress.fileBytesDone = 0;
    m_progress.fileBytesTotal = static_cast<int64_t>(job.bytesTotal);
}

// Counters change only while a list exists and no abort is set, but a progress report goes out in
// every case. For an upload (PUT, PUTBUF, or POST with a local path), sync bytes are the list's
// cumulative uploaded count plus this job's bytes, e.g. 300 + 50 = 350. Other tasks except POST
// set sync bytes to the cumulative count alone.
void TwHostingClient::OnProgress(TwTransferJob& job) {
    if (m_list && !m_abort) {
        m_progress.entriesRemaining = static_cast<int>(m_list->GetCount(true));
        const bool transfer = job.taskType == TASK_PUT || job.taskType == TASK_PUTBUF ||
                              (job.taskType == TASK_POST && !job.localPath.empty());
        if (transfer) {
            // Totals fill from the job only while still zero, so values set earlier by
            // TakeListTotals or OnStarted are kept.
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

// Ends one job. A killed job is only forgotten, with no reply and no cleanup call. Every other job
// has its reply reported and logged, then goes to one handler: upload jobs first whatever their
// state, then failures, then attachments, and last the parsed reply.
void TwHostingClient::OnReady(TwTransferJob& job) {
    const unsigned long number = job.jobNumber;
    if (job.getState() == STATE_KILLED) {
        m_jobs.Forget(number);
        return;
    }
    // Created on first use; OnUploadEnded and DispatchReply both rely on it.
    if (!m_parser) m_parser = std::make_unique<TwReplyParser>();
    const bool attachment = job.hasFlag(OPT_ATTACHMENT_MEMORY) || job.hasFlag(OPT_ATTACHMENT_FILE);
    // Converted to UTF-8 once; the same text feeds the output, the log and DispatchReply, each
    // with passwords removed through TwReplyWithoutPassword.
    const std::string text = std::string(job.resultText.utf8_str());
    ReportOutput(RC_REPLY, number,
                 wxString::Format("[%lu] ", number) +
                     (attachment ? wxString("-attachement arrived-")
                                 : wxString::FromUTF8(TwReplyWithoutPassword(text))));
    TS_LOG(TS_VERBOSE, wxString::Format("Job %lu ended in state %d with: ", number, static_cast<int>(job.getState())) +
                           wxString::FromUTF8(TwReplyWithoutPassword(text)));
    // A skipped job counts as failed as well.
    const bool failed = job.getState() == STATE_FAILED || job.getState() == STATE_SKIPPED;
    // Tested before failure because OnUploadEnded handles non-done states itself and must mark the
    // entry.
    if (m_jobs.IsUpload(number)) {
        OnUploadEnded(job);
    } else if (failed) {
        OnFailedMessage(job);
    } else if (attachment) {
        OnAttachmentEnded(job);
    } else {
        DispatchReply(job, text);
    }
    // Forgotten only after the handlers have run, since they still look up SentMessageId, IsUpload
    // and FolderPagePending for this number.
    m_jobs.Forget(number);
    // QueueUpload sets OPT_OWNER_0800 when m_config.cleanUpJobs is off; such jobs are not handed
    // to SafeCleanUp here.
    if (!job.hasFlag(OPT_OWNER_0800))
        if (TwTransferEngine* engine = m_engine.Get()) engine->SafeCleanUp(number, false, false);
}

// Chooses the error text from the first non-empty source: the errors parsed from the body, then
// the raw result text, then a text built from lastError and the HTTP status.
void TwHostingClient::OnFailedMessage(TwTransferJob& job) {
    const std::string body = std::string(job.resultText.utf8_str());
    wxString text = TwReplyErrorsOf(body);
    if (text.empty()) text = job.resultText;
    if (text.empty()) text = TwTransferFailedText(job.lastError, job.httpStatus);
    text.Trim();
    ReportOutput(RC_ERROR, job.jobNumber, text);
    // A refused login is the service's answer; no answer at all means the
    // service could not be reached; anything else is a transfer that did
    // not get through.
    const bool refused = job.httpStatus == 401 || job.httpStatus == 403;
    // For example, 401 or 403 gives RC_ERROR, 0 gives RC_NOT_CONNECTED, and 500 gives RC_FAILED.
    // OnMessageFailed uses this code only for login messages.
    const TwHostingResult loginCode = refused ? RC_ERROR : job.httpStatus == 0 ? RC_NOT_CONNECTED : RC_FAILED;
    OnMessageFailed(job, m_jobs.SentMessageId(job.jobNumber), text, loginCode);
}

// Undoes what a failed message started, chosen by the id of the message the job sent and by the
// state at entry. A login message (state up to CS_LOGGED_IN) drops the session to idle. A sync
// message during the manifest or upload state fails the sync. A close-session message ends the
// transaction. A download message during download drops the list. Every other combination does
// nothing here beyond the error the caller already reported.
void TwHostingClient::OnMessageFailed(TwTransferJob& job, int messageId, const wxString& text, TwHostingResult loginCode) {
    // Read once, so each test sees the state from before DropSession or SetStateLocked change it.
    const int state = m_state;
    const unsigned long number = job.jobNumber;
    if (TwIsLoginMessage(messageId) && state <= CS_LOGGED_IN) {
        DropSession();
        SetStateLocked(CS_IDLE);
        // A login failure clears the error code but keeps its text.
        m_lastServerErrorCode = 0;
        m_lastServerErrorText = std::string(text.utf8_str());
        ReportConnect(loginCode, number, text);
    } else if (TwIsSyncMessage(messageId) && (state == CS_MANIFEST || state == CS_UPLOAD)) {
        FailSync(text, job.clientValue);
    } else if (messageId == HOSTING_MSG_CLOSE_SESSION) {
        // Built before EndTransaction, which resets the list the text is read from.
        const wxString failures = FailedEntriesText();
        const std::string reason = std::string(text.utf8_str());
        // An empty reason is replaced, so the stored error text is not empty after a failed close.
        EndTransaction(0, reason.empty() ? std::string("The transaction could not be closed.") : reason);
        ReportFinished(RC_ERROR, number,
                       _("Transaction could not be closed as requested:") + "\n" + text +
                           (failures.empty() ? wxString() : "\n" + failures));
    } else if ((messageId == HOSTING_MSG_DOWNLOAD_FOLDER || messageId == HOSTING_MSG_GET_FILE) && state == CS_DOWNLOAD) {
        m_list.reset();
        SetStateLocked(CS_READY);
        // The sync's user value goes out as the text of the download-done report.
        ReportOutput(RC_DOWNLOAD_DONE, 0, wxString::Format("%u", m_sync.userValue));
    }
}

// An attachment that is not bound to a list entry gets only a job status report. Otherwise its
// size is added to the download bytes, its entry is removed, and the download returns to CS_READY
// once nothing remains and no folder page is pending. The report carries the job's client value.
void TwHostingClient::OnAttachmentEnded(TwTransferJob& job) {
    const unsigned long number = job.jobNumber;
    if (!m_list || !m_list->FindFileItemByJob(number)) {
        ReportJobStatus(job.getState(), number, wxString());
        return;
    }
    // The size is read before the entry is removed on the next line.
    if (TwSyncEntry* item = m_list->FindFileItemByJob(number)) AddDownloadBytes(item->GetSize());
    m_list->RemoveFileItemByJob(number);
    RefreshRemaining();
    m_currentFile.clear();
    // A folder's next manifest page may still bring entries.
    if (m_list->GetCount(true) == 0 && !m_jobs.FolderPagePending(number)) {
        m_list.reset();
        SetStateLocked(CS_READY);
    }
    ReportOutput(RC_FILE_DONE, number, wxString::Format("%ld", job.clientValue));
}

// Sets the error flag to 1. A reason already present is kept, so an entry keeps its first failure;
// a new reason gets severity 2, which FailedEntriesText lists.
void TwHostingClient::FailEntry(TwSyncEntry& item, int code, const wxString& text) {
    TS_LOG(TS_WARNING, "Upload of \"" + item.GetFullPath() + "\" failed: " + text);
    item.SetError(1);
    if (!item.HasReason()) item.SetReason(code, 2, text);
}

// A job that did not end done fails its entry with the result text, or with a text from lastError.
// A done job's reply must parse, have a "response" root and carry HOSTING_REPLY_AFTER_UPLOAD;
// otherwise the entry fails as unreadable. A passing reply goes to the after-upload handler, whose
// failure fails the entry with the handler's text.
void TwHostingClient::OnUploadEnded(TwTransferJob& job) {
    const unsigned long number = job.jobNumber;
    TwSyncEntry* item = m_list ? m_list->FindFileItemByJob(number) : nullptr;
    if (!item) {
        ReportJobStatus(job.getState(), number, wxString());
        return;
    }
    // Copied now, because the handler may remove the entry from the list.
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
            TwAfterUploadReplyHandler& handler = m_handlers.AfterUpload();
            handler.SetJob(number, job.clientValue);
            if (!handler.Init(this, m_parser->GetRoot()) || !handler.DoIt())
                FailEntry(*item, 0, handler.GetErrorText());
            result = handler.GetResultString();
            // The service took the file: its entry left the list.
            confirmed = m_list && !m_list->FindFileItemByJob(number);
        }
        // The raw reply is reported only for an entry still listed and marked in error.
        if (item && m_list && m_list->FindFileItemByJob(number) && item->GetError() != 0)
            ReportOutput(RC_ERROR, number, item->GetFullName() + ": " + wxString::FromUTF8(text));
    }
    m_currentFile.clear();
    RefreshRemaining();
    RefreshUploadedBytes();
    // RC_FILE_DONE is sent only when the handler removed the entry from the list.
    if (confirmed) ReportOutput(RC_FILE_DONE, number, localPath);
    if (m_state == CS_UPLOAD) ReportJobStatus(CS_UPLOAD, number, result);
    // Every ended upload checks whether the list is empty and the close can be sent.
    CheckUploadComplete(job.clientValue);
}

// Cancels and forgets the stalled job. During login the session drops to idle. In CS_DOWNLOAD and
// any higher state, every job is cancelled and the transaction ends with an empty error. In other
// states only the report is made. RC_TIMEOUT is reported in every case.
void TwHostingClient::OnTimeout(TwTransferJob& job, long seconds) {
    const unsigned long number = job.jobNumber;
    const wxString text =
        wxString::Format(_("Communication timeout, no network activity seen for %d seconds."), static_cast<int>(seconds));
    TS_LOG(TS_WARNING, wxString::Format("Job %lu: ", number) + text);
    if (TwTransferEngine* engine = m_engine.Get()) engine->CancelJob(number, true, false);
    m_jobs.Forget(number);
    m_watchdog.Forget(number);
    const int state = m_state;
    if (state == CS_LOGIN) {
        DropSession();
        SetStateLocked(CS_IDLE);
    } else if (state >= CS_DOWNLOAD) {
        m_jobs.CancelAll(m_engine.Get());
        m_jobs.Clear();
        EndTransaction(0, std::string());
    }
    ReportFinished(RC_TIMEOUT, number, text);
}
