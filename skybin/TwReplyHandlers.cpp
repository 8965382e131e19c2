// Handlers of the login, account and single-operation replies.
#include "TwReplyHandlers.h"

#include "TwHostingClient.h"
#include "TwHostingMessageIds.h"
#include "TwJsonValues.h"

#include <wx/intl.h>

namespace {

// An unreadable or non-object sent message becomes an empty object, so every later member lookup
// finds nothing.
Json::Value SentMessage(TwHostingClient& client, unsigned long job) {
    Json::Value sent;
    if (!TwJson::Parse(client.SentMessageOf(job), sent) || !sent.isObject()) return Json::Value(Json::objectValue);
    return sent;
}

}  // namespace

bool TwConnectReplyHandler::ValidateMsg() {
    // The missing-field text is set only when the status passed, so service errors keep their own
    // text.
    return TwReplyHandler::ValidateMsg() && Require("actions", _("Missing \"actions\" field."));
}

bool TwConnectReplyHandler::DoIt() {
    if (!ValidateMsg()) return false;
    // The actions are replaced before the next message is sent, so that message is addressed with
    // the new map.
    m_client->ActionMap().Replace(m_reply);
    // With a user, the login goes on with account information; without one, an account is
    // requested first. Success means the next message was sent.
    if (m_client->HasUser()) return m_client->GetAccountInfo(m_clientValue) >= 0;
    TwHostingMessageFactory* factory = m_client->Factory();
    return factory && m_client->SendMsgBuffer(factory->MakeCreateAccountMsg(), HOSTING_MSG_CREATE_ACCOUNT, CS_LOGIN,
                                              m_clientValue) >= 0;
}

bool TwCreateAccountReplyHandler::ValidateMsg() {
    return TwReplyHandler::ValidateMsg() && Require("user_account", _("Missing \"account\" field.")) &&
           Require("skybin_account", _("Missing \"account\" field."));
}

bool TwCreateAccountReplyHandler::DoIt() {
    if (!ValidateMsg()) return false;
    // The member exists, as guaranteed by Require in ValidateMsg.
    const Json::Value* account = TwJson::Member(m_reply, "user_account");
    const wxString user = wxString::FromUTF8(TwJson::GetString(*account, "email_address"));
    const wxString password = wxString::FromUTF8(TwJson::GetString(*account, "password"));
    m_client->SetUser(user, password);
    // The result is tab-separated: "user_account", then the user, then the password.
    m_resultText = "user_account\t" + user + "\t" + password;
    TwHostingMessageFactory* factory = m_client->Factory();
    return factory &&
           m_client->SendMsgBuffer(factory->MakeFetchUserInfoMsg(), HOSTING_MSG_USER_INFO, CS_LOGIN, m_clientValue) >= 0;
}

bool TwUserInfoReplyHandler::ValidateMsg() {
    return TwReplyHandler::ValidateMsg() && Require("skybin_accounts", _("Missing \"skybin_accounts\" field."));
}

bool TwUserInfoReplyHandler::DoIt() {
    if (!ValidateMsg()) return false;
    const Json::Value* accounts = TwJson::Member(m_reply, "skybin_accounts");
    if (accounts && accounts->isArray()) {
        std::map<int, TwHostingAccountData>& map = m_client->Accounts();
        // The account map is replaced only when the member is an array; otherwise the old map and
        // the result text stay.
        map.clear();
        wxString text = "hosting_accounts\t";
        for (const Json::Value& element : *accounts) {
            TwHostingAccountData data;
            data.id = TwJson::GetInt(element, "id", -1);
            // Elements without a non-negative id are neither stored nor listed in the text.
            if (data.id < 0) continue;
            data.slug = TwJson::GetString(element, "slug");
            data.publishUrl = TwJson::GetString(element, "publish_url");
            data.apiUrl = TwJson::GetString(element, "api_url");
            data.status = TwJson::GetString(element, "status");
            // Each account adds six tab-ended fields: id, publish address, status, type, expiry
            // number, and "stream" or "no_stream".
            text += wxString::Format("%d\t", data.id) + wxString::FromUTF8(data.publishUrl) + "\t" +
                    wxString::FromUTF8(data.status) + "\t" + wxString::FromUTF8(TwJson::GetString(element, "type")) +
                    "\t" + wxString::Format("%lld\t", static_cast<long long>(TwJson::GetInt64(element, "expires_on", 0))) +
                    (TwJson::GetString(element, "stream_activated") == "y" ? "stream" : "no_stream") + "\t";
            // For a repeated id, the later element is stored, but both appear in the text.
            map[data.id] = data;
        }
        m_resultText = m_client->GetConfig().jsonResults ? wxString::FromUTF8(TwJson::Compact(m_reply)) : text;
    }
    const int state = m_client->GetState();
    // CS_LOGGED_IN through CS_MANIFEST are kept as they are; CS_IDLE, CS_LOGIN, CS_UPLOAD and
    // CS_CLOSING become CS_LOGGED_IN.
    if (state < CS_LOGGED_IN || state > CS_MANIFEST) m_client->SetStateLocked(CS_LOGGED_IN);
    return true;
}

bool TwDirListingReplyHandler::ValidateMsg() {
    return TwReplyHandler::ValidateMsg() && Require("files", _("Missing \"files\" field."));
}

bool TwDirListingReplyHandler::DoIt() {
    if (!ValidateMsg()) return false;
    // Require checked presence only; here the member must also be an array.
    if (!TwJson::IsArrayMember(m_reply, "files")) {
        m_errorText = _("Missing \"files\" field or the field isn't an array.");
        return false;
    }
    const Json::Value sent = SentMessage(*m_client, m_jobNumber);
    // The account named in the request is copied into the result, since the reply does not carry
    // it.
    if (const Json::Value* account = TwJson::Member(sent, "skybin_account")) m_reply["skybin_account"] = *account;
    m_resultText = wxString::FromUTF8(TwJson::Compact(m_reply));
    return true;
}

bool TwFileOperationReplyHandler::DoIt() {
    if (!ValidateMsg()) return false;
    const Json::Value sent = SentMessage(*m_client, m_jobNumber);
    const Json::Value* path = TwJson::Member(sent, "path");
    // Without a "path" in the sent message, the operation still succeeds, with an empty result
    // text.
    if (!path) return true;
    Json::Value result(Json::objectValue);
    result["action"] = m_action;
    result["path"] = *path;
    if (const Json::Value* newPath = TwJson::Member(sent, "new_path")) result["new_path"] = *newPath;
    if (const Json::Value* mode = TwJson::Member(sent, "mode")) result["mode"] = *mode;
    const Json::Value* account = TwJson::Member(sent, "skybin_account");
    // A request without an account reports account 0.
    result["skybin_account"] = account ? *account : Json::Value(0);
    m_resultText = wxString::FromUTF8(TwJson::Compact(result));
    return true;
}
