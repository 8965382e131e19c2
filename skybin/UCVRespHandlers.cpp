// Handlers of the login, account and single-operation replies.
#include "UCVRespHandlers.h"

#include "UCVJsonValues.h"
#include "UCVMessageIds.h"
#include "Upcove.h"

#include <wx/intl.h>

namespace {

Json::Value SentMessage(Upcove& client, unsigned long job) {
    Json::Value sent;
    if (!UCVJson::Parse(client.SentMessageOf(job), sent) || !sent.isObject()) return Json::Value(Json::objectValue);
    return sent;
}

}  // namespace

bool UCVRespHandler_Connect::ValidateMsg() {
    return UCVRespHandler::ValidateMsg() && Require("actions", _("Missing \"actions\" field."));
}

bool UCVRespHandler_Connect::DoIt() {
    if (!ValidateMsg()) return false;
    m_client->ActionMap().Replace(m_reply);
    if (m_client->HasUser()) return m_client->GetAccountInfo(m_clientValue) >= 0;
    UCVMsgFactory* factory = m_client->Factory();
    return factory && m_client->SendMsgBuffer(factory->MakeCreateAccountMsg(), UCV_MSG_CREATE_ACCOUNT, CS_LOGIN,
                                              m_clientValue) >= 0;
}

bool UCVRespHandler_CreateAccount::ValidateMsg() {
    return UCVRespHandler::ValidateMsg() && Require("user_account", _("Missing \"account\" field.")) &&
           Require("skybin_account", _("Missing \"account\" field."));
}

bool UCVRespHandler_CreateAccount::DoIt() {
    if (!ValidateMsg()) return false;
    const Json::Value* account = UCVJson::Member(m_reply, "user_account");
    const wxString user = wxString::FromUTF8(UCVJson::GetString(*account, "email_address"));
    const wxString password = wxString::FromUTF8(UCVJson::GetString(*account, "password"));
    m_client->SetUser(user, password);
    m_resultText = "user_account\t" + user + "\t" + password;
    UCVMsgFactory* factory = m_client->Factory();
    return factory &&
           m_client->SendMsgBuffer(factory->MakeFetchUserInfoMsg(), UCV_MSG_USER_INFO, CS_LOGIN, m_clientValue) >= 0;
}

bool UCVRespHandler_UserInfo::ValidateMsg() {
    return UCVRespHandler::ValidateMsg() && Require("skybin_accounts", _("Missing \"skybin_accounts\" field."));
}

bool UCVRespHandler_UserInfo::DoIt() {
    if (!ValidateMsg()) return false;
    if (const Json::Value* user = UCVJson::Member(m_reply, "user_account"); user && UCVJson::HasMember(*user, "group_id"))
        m_client->SetGroupId(UCVJson::GetInt64(*user, "group_id", 0));
    const Json::Value* accounts = UCVJson::Member(m_reply, "skybin_accounts");
    if (accounts && accounts->isArray()) {
        std::map<int, SAccountData>& map = m_client->Accounts();
        map.clear();
        wxString text = "hosting_accounts\t";
        for (const Json::Value& element : *accounts) {
            SAccountData data;
            data.id = UCVJson::GetInt(element, "id", -1);
            if (data.id < 0) continue;
            data.slug = UCVJson::GetString(element, "slug");
            data.publishUrl = UCVJson::GetString(element, "publish_url");
            data.apiUrl = UCVJson::GetString(element, "api_url");
            data.status = UCVJson::GetString(element, "status");
            text += wxString::Format("%d\t", data.id) + wxString::FromUTF8(data.publishUrl) + "\t" +
                    wxString::FromUTF8(data.status) + "\t" + wxString::FromUTF8(UCVJson::GetString(element, "type")) +
                    "\t" + wxString::Format("%lld\t", static_cast<long long>(UCVJson::GetInt64(element, "expires_on", 0))) +
                    (UCVJson::GetString(element, "stream_activated") == "y" ? "stream" : "no_stream") + "\t";
            map[data.id] = data;
        }
        m_resultText = m_client->GetConfig().jsonResults ? wxString::FromUTF8(UCVJson::Compact(m_reply)) : text;
    }
    const int state = m_client->GetState();
    if (state < CS_LOGGED_IN || state > CS_MANIFEST) m_client->SetStateLocked(CS_LOGGED_IN);
    return true;
}

bool UCVRespHandler_DirListing::ValidateMsg() {
    return UCVRespHandler::ValidateMsg() && Require("files", _("Missing \"files\" field."));
}

bool UCVRespHandler_DirListing::DoIt() {
    if (!ValidateMsg()) return false;
    if (!UCVJson::IsArrayMember(m_reply, "files")) {
        m_errorText = _("Missing \"files\" field or the field isn't an array.");
        return false;
    }
    const Json::Value sent = SentMessage(*m_client, m_jobNumber);
    if (const Json::Value* account = UCVJson::Member(sent, "skybin_account")) m_reply["skybin_account"] = *account;
    m_resultText = wxString::FromUTF8(UCVJson::Compact(m_reply));
    return true;
}

bool UCVRespHandler_FileOperation::DoIt() {
    if (!ValidateMsg()) return false;
    const Json::Value sent = SentMessage(*m_client, m_jobNumber);
    const Json::Value* path = UCVJson::Member(sent, "path");
    if (!path) return true;
    Json::Value result(Json::objectValue);
    result["action"] = m_action;
    result["path"] = *path;
    if (const Json::Value* newPath = UCVJson::Member(sent, "new_path")) result["new_path"] = *newPath;
    if (const Json::Value* mode = UCVJson::Member(sent, "mode")) result["mode"] = *mode;
    const Json::Value* account = UCVJson::Member(sent, "skybin_account");
    result["skybin_account"] = account ? *account : Json::Value(0);
    m_resultText = wxString::FromUTF8(UCVJson::Compact(result));
    return true;
}
