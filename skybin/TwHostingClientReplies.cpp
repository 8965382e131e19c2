// The reply of a message: parsed, checked, and handed to the handler the
// client state and the reply number choose; what follows a handler.
#include "TwHostingClient.h"

#include "TwHostingMessageIds.h"
#include "TwJsonValues.h"
#include "TwReplyTexts.h"
#include "TwTraceLog.h"
#include "TwTransferJob.h"

#include <wx/intl.h>

// Text that is empty or only whitespace fails at once. A reply must parse with a "response" or
// "headers" root. A negative reply id goes to OnErrorReply. Otherwise the handler registered for
// the state before the reply and the reply id runs. Its error text, even after success, is
// reported and acted on by state.
void TwHostingClient::DispatchReply(TwTransferJob& job, const std::string& text) {
    const unsigned long number = job.jobNumber;
    const int messageId = m_jobs.SentMessageId(number);
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        const wxString message = wxString::Format(_("[%lu] Message could not be parsed because it is empty."), number);
        ReportOutput(RC_ERROR, number, message);
        OnMessageFailed(job, messageId, message, RC_ERROR);
        return;
    }
    const bool parsed = m_parser->Parse(text);
    if (!parsed || (!m_parser->SetRoot("response") && !m_parser->SetRoot("headers"))) {
        // A page from the server rather than a reply ends all further processing. The client
        // returns to CS_READY if it had logged in, or to CS_IDLE if not.
        if (TwIsServerPage(text)) {
            const wxString message =
                wxString::Format(_("Server could not continue dialog, it sends: \n%s"), wxString::FromUTF8(text));
            ReportOutput(RC_FAILED, number, wxString::FromUTF8(text));
            // Read before AbortFurtherProcessing, which drops the list and every job.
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
        OnErrorReply(job, messageId, root, text);
        return;
    }
    const TwHostingState before = GetState();
    TwReplyHandler* handler = m_handlers.Find(before, replyId);
    if (!handler) {
        ReportOutput(RC_WARNING, number,
                     wxString::Format(_("Received a message from the server with id %d, the client has not defined a "
                                        "handler for this message in state %d."),
                                      replyId, static_cast<int>(before)));
        TS_LOG(TS_WARNING, wxString::Format("No handler for msg %d in state %d.", replyId, static_cast<int>(before)));
        TS_LOG(TS_VERBOSE, "Message:\n" + wxString::FromUTF8(text));
        // Only login, sync and close exchanges are failed when no handler exists; other unmatched
        // replies end with the warning.
        if (TwIsSyncMessage(messageId) || TwIsLoginMessage(messageId) || messageId == HOSTING_MSG_CLOSE_SESSION)
            OnMessageFailed(job, messageId, _("The service answered with an unexpected message."), RC_ERROR);
        return;
    }
    handler->SetJob(number, job.clientValue);
    // DoIt runs only when Init succeeds; AfterHandler runs only when both succeed.
    const bool handled = handler->Init(this, root) && handler->DoIt();
    if (handled) AfterHandler(*handler, job, before);
    wxString error = handler->GetErrorText();
    error.Trim(true).Trim(false);
    if (error.empty()) return;
    ReportOutput(RC_ERROR, number, error);
    // Read after the handler and AfterHandler, which may have changed the state. Login and closing
    // are failed here only when the handler did not succeed.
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

// A reply without a message number. With status "success", it fails login, sync and close
// exchanges and only warns for other messages. Otherwise the errors are collected, and a missing
// errors array adds a warning with the raw text. The code of the first error is stored for every
// failing exchange except login, where OnMessageFailed resets it to 0 anyway.
void TwHostingClient::OnErrorReply(TwTransferJob& job, int messageId, const Json::Value& root,
                                   const std::string& text) {
    const unsigned long number = job.jobNumber;
    if (TwJson::GetString(root, "status") == "success") {
        if (TwIsSyncMessage(messageId) || messageId == HOSTING_MSG_CLOSE_SESSION || TwIsLoginMessage(messageId))
            OnMessageFailed(job, messageId, _("The service answered without a message number."), RC_ERROR);
        else
            // Whoever waits for this job's answer hears that it came to nothing.
            ReportOutput(RC_WARNING, number, _("The service answered without a message number."));
        return;
    }
    if (!TwJson::IsArrayMember(root, "errors"))
        ReportOutput(RC_WARNING, number,
                     wxString::Format(_("[%lu] Unhandled server error message: "), number) + wxString::FromUTF8(text));
    wxString errors = TwReplyErrorsText(root);
    errors.Trim();
    if (TwIsLoginMessage(messageId) || TwIsSyncMessage(messageId) || messageId == HOSTING_MSG_CLOSE_SESSION ||
        m_state == CS_DOWNLOAD) {
        if (!TwIsLoginMessage(messageId)) {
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
}

// The result is read before the state changes. An exchange that EndsExchange reports as finished
// needs nothing more. Otherwise, by the state after the handler: logged in becomes ready; a
// download ends when its list is gone or empty with no page pending; a manifest reply moves
// CS_MANIFEST to CS_UPLOAD; any other reply reports job status.
void TwHostingClient::AfterHandler(TwReplyHandler& handler, TwTransferJob& job, TwHostingState before) {
    const unsigned long number = job.jobNumber;
    const wxString result = handler.GetResultString();
    const int now = m_state;
    if (m_handlers.EndsExchange(handler)) return;
    if (now == CS_LOGGED_IN) {
        SetStateLocked(CS_READY);
        ReportConnect(RC_OK, number, result);
    } else if (now == CS_DOWNLOAD) {
        if (!m_list || (m_list->GetCount(true) == 0 && !m_jobs.FolderPagePending(number))) {
            m_list.reset();
            ReportOutput(RC_DOWNLOAD_DONE, 0, wxString::Format("%u", m_sync.userValue));
            SetStateLocked(CS_READY);
        }
    } else if (now == CS_MANIFEST && m_handlers.IsManifest(handler)) {
        ReportTransaction(RC_OK, number, result);
        SetStateLocked(CS_UPLOAD);
        // The check runs at once, so a list that already has nothing left to upload goes straight
        // to the close.
        CheckUploadComplete(job.clientValue);
    } else if (now == CS_UPLOAD && m_handlers.IsManifest(handler)) {
        TS_LOG(TS_MESSAGE, wxString::Format("Number of files left to upload: %d.", m_progress.entriesRemaining));
        CheckUploadComplete(job.clientValue);
        // Job status is reported only when the client was already uploading before this reply.
        if (before == CS_UPLOAD) ReportJobStatus(m_state, number, result);
    } else {
        ReportJobStatus(now, number, result);
    }
}
