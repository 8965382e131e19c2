/*
 * Common steps of every reply handler. Init clears what the previous reply left and checks the
 * shared fields. ValidateMsg turns a status other than "success" into recorded service errors and
 * an error text. The helpers let a derived DoIt act on the client's entry list. Init must run on
 * each reply before ValidateMsg or DoIt, because the handler object is reused.
 */
#include "TwReplyHandler.h"

#include "TwHostingClient.h"
#include "TwJsonValues.h"
#include "TwSyncEntry.h"

#include <wx/intl.h>

void TwReplyHandler::SetJob(unsigned long jobNumber, long clientValue) {
    m_jobNumber = jobNumber;
    m_clientValue = clientValue;
}

bool TwReplyHandler::Init(TwHostingClient* client, const Json::Value& reply) {
    m_errorText.clear();
    m_errors.clear();
    m_resultText.clear();
    m_client = client;
    m_reply = reply;
    const Json::Value* sessionId = TwJson::Member(reply, "session_id");
    // Only the presence of "status" is checked here; its value is judged in ValidateMsg.
    // "session_id" must be a string.
    if (!TwJson::HasMember(reply, "status") || !sessionId || !sessionId->isString()) {
        m_errorText = _("The message does not contain all expected common fields.");
        return false;
    }
    // The session id is handed over before the status is judged, so a failed reply's id is kept as
    // well.
    if (m_client) m_client->SetSessionId(sessionId->asString());
    return true;
}

bool TwReplyHandler::ValidateMsg() {
    m_errors.clear();
    // Any status other than exactly "success" is a failure.
    if (TwJson::GetString(m_reply, "status") == "success") return true;
    const Json::Value* errors = TwJson::Member(m_reply, "errors");
    if (!errors || !errors->isArray()) {
        m_errorText = _("The message status field reported a failure.");
        return false;
    }
    // Only the service's own errors make up the text from here on.
    m_errorText.clear();
    for (const Json::Value& error : *errors) {
        TwServiceError recorded;
        // A missing code reads as 0.
        recorded.code = TwJson::GetLenientInt(error, "error_code", 0);
        recorded.description = TwJson::GetString(error, "error_description");
        recorded.localisedDescription = TwJson::GetString(error, "error_description_locale");
        recorded.severity = TwJson::GetInt(error, "error_severity", 0);
        // Example: code 507 with description "Full" adds the line "507 - Full".
        m_errorText += wxString::Format("%d - ", recorded.code) + wxString::FromUTF8(recorded.description) + "\n";
        m_errors.push_back(std::move(recorded));
    }
    // An empty "errors" array still gives a failure text.
    if (m_errorText.empty()) m_errorText = _("The message status field reported a failure.");
    return false;
}

bool TwReplyHandler::Require(const char* key, const wxString& missingText) {
    if (TwJson::HasMember(m_reply, key)) return true;
    m_errorText = missingText;
    return false;
}

bool TwReplyHandler::HasErrorCode(int code) const {
    for (const TwServiceError& error : m_errors)
        if (error.code == code) return true;
    return false;
}

// "First" follows the order of the reply's "errors" array. The result is 0 when there are no
// errors.
int TwReplyHandler::GetFirstServerErrorCode() const { return m_errors.empty() ? 0 : m_errors.front().code; }

int TwReplyHandler::GetFirstServerErrorSeverity() const { return m_errors.empty() ? 0 : m_errors.front().severity; }

std::string TwReplyHandler::GetFirstServerErrorText() const {
    return m_errors.empty() ? std::string() : m_errors.front().description;
}

bool TwReplyHandler::SubmitItemForUpload(unsigned long id, const std::string& uploadUrl) {
    TwSyncList* list = m_client->GetList();
    TwSyncEntry* item = list ? list->FindFileItemById(id) : nullptr;
    if (!item) {
        m_errorText = wxString::Format(_("Could not locate file item with id %d in file list."), static_cast<int>(id));
        return false;
    }
    // A folder needs no transfer: its answer removes it from the list.
    if (item->GetType() == FT_FOLDER) return RemoveItemFromListById(id);
    if (uploadUrl.empty()) {
        m_errorText = wxString::Format(_("Upload request for file: \"%s\" failed because target url is empty."),
                                       item->GetFullPath());
        return false;
    }
    wxString error;
    // On failure, the client's error text becomes the handler's.
    if (!m_client->QueueUpload(*item, uploadUrl, m_clientValue, error)) {
        m_errorText = error;
        return false;
    }
    return true;
}

bool TwReplyHandler::RemoveItemFromListById(unsigned long id) {
    TwSyncList* list = m_client->GetList();
    if (!list || !list->RemoveFileItemById(id)) {
        m_errorText = wxString::Format(_("Could not locate file item with id \"%u\" for deletion."),
                                       static_cast<unsigned>(id));
        return false;
    }
    // The client is asked to refresh only after an entry was actually removed.
    m_client->RefreshRemaining();
    return true;
}

bool TwReplyHandler::MakeJsonFeedback(const std::string& action, Json::Value& out) {
    TwSyncList* list = m_client->GetList();
    // The entry is the one served by the job set through SetJob. Without such an entry, `out` is
    // left untouched and the result is false.
    TwSyncEntry* item = list ? list->FindFileItemByJob(m_jobNumber) : nullptr;
    if (!item) return false;
    out = Json::Value(Json::objectValue);
    out["action"] = action;
    out["path"] = std::string(item->GetRelPath().utf8_str());
    out["name"] = std::string(item->GetFullName().utf8_str());
    out["size"] = Json::Int64(item->GetSize());
    out["date"] = Json::Int64(item->GetModificationTime());
    out["skybin_account"] = m_client->GetCurrentAccount();
    return true;
}
