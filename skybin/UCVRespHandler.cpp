#include "UCVRespHandler.h"

#include "FileItem.h"
#include "UCVJsonValues.h"
#include "Upcove.h"

#include <wx/intl.h>

void UCVRespHandler::SetJob(unsigned long jobNumber, long clientValue) {
    m_jobNumber = jobNumber;
    m_clientValue = clientValue;
}

bool UCVRespHandler::Init(Upcove* client, const Json::Value& reply) {
    m_errorText.clear();
    m_errors.clear();
    m_resultText.clear();
    m_client = client;
    m_reply = reply;
    const Json::Value* sessionId = UCVJson::Member(reply, "session_id");
    if (!UCVJson::HasMember(reply, "status") || !sessionId || !sessionId->isString()) {
        m_errorText = _("The message does not contain all expected common fields.");
        return false;
    }
    if (m_client) m_client->SetSessionId(sessionId->asString());
    return true;
}

bool UCVRespHandler::ValidateMsg() {
    m_errors.clear();
    if (UCVJson::GetString(m_reply, "status") == "success") return true;
    const Json::Value* errors = UCVJson::Member(m_reply, "errors");
    if (!errors || !errors->isArray()) {
        m_errorText = _("The message status field reported a failure.");
        return false;
    }
    m_errorText.clear();
    for (const Json::Value& error : *errors) {
        SResponseError recorded;
        recorded.code = UCVJson::GetLenientInt(error, "error_code", 0);
        recorded.description = UCVJson::GetString(error, "error_description");
        recorded.localisedDescription = UCVJson::GetString(error, "error_description_locale");
        recorded.severity = UCVJson::GetInt(error, "error_severity", 0);
        m_errorText += wxString::Format("%d - ", recorded.code) + wxString::FromUTF8(recorded.description) + "\n";
        m_errors.push_back(std::move(recorded));
    }
    if (m_errorText.empty()) m_errorText = _("The message status field reported a failure.");
    return false;
}

bool UCVRespHandler::Require(const char* key, const wxString& missingText) {
    if (UCVJson::HasMember(m_reply, key)) return true;
    m_errorText = missingText;
    return false;
}

bool UCVRespHandler::HasErrorCode(int code) const {
    for (const SResponseError& error : m_errors)
        if (error.code == code) return true;
    return false;
}

int UCVRespHandler::GetFirstServerErrorCode() const { return m_errors.empty() ? 0 : m_errors.front().code; }

int UCVRespHandler::GetFirstServerErrorSeverity() const { return m_errors.empty() ? 0 : m_errors.front().severity; }

std::string UCVRespHandler::GetFirstServerErrorText() const {
    return m_errors.empty() ? std::string() : m_errors.front().description;
}

bool UCVRespHandler::SubmitItemForUpload(unsigned long id, const std::string& uploadUrl) {
    UCVFileList* list = m_client->GetList();
    FileItem* item = list ? list->FindFileItemById(id) : nullptr;
    if (!item) {
        m_errorText = wxString::Format(_("Could not locate file item with id %d in file list."), static_cast<int>(id));
        return false;
    }
    if (item->GetType() == FT_FOLDER) return RemoveItemFromListById(id);
    if (uploadUrl.empty()) {
        m_errorText = wxString::Format(_("Upload request for file: \"%s\" failed because target url is empty."),
                                       item->GetFullPath());
        return false;
    }
    wxString error;
    if (!m_client->QueueUpload(*item, uploadUrl, m_clientValue, error)) {
        m_errorText = error;
        return false;
    }
    return true;
}

bool UCVRespHandler::RemoveItemFromListById(unsigned long id) {
    UCVFileList* list = m_client->GetList();
    if (!list || !list->RemoveFileItemById(id)) {
        m_errorText = wxString::Format(_("Could not locate file item with id \"%u\" for deletion."),
                                       static_cast<unsigned>(id));
        return false;
    }
    m_client->RefreshRemaining();
    return true;
}

bool UCVRespHandler::MakeJsonFeedback(const std::string& action, Json::Value& out) {
    UCVFileList* list = m_client->GetList();
    FileItem* item = list ? list->FindFileItemByJob(m_jobNumber) : nullptr;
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
