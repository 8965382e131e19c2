/*
 * Builds the JSON text of each request sent to the service. Init stores the client identity and an
 * optional supplement object. Every message starts from NewMessage with the message id,
 * application id, session id and supplement. File entries take their path and hash mode from
 * SetSyncContext, so it must run first. MakeManifestMsg alone changes state: it marks the entries
 * it announces and records whether the last page was reached.
 */
#include "UCVMsgFactory.h"

#include "UCVJsonMsg.h"
#include "UCVJsonValues.h"
#include "UCVMessageIds.h"

namespace {

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Buffers, files and any other unlisted type are all sent as "file".
const char* TypeName(EFileType type) {
    switch (type) {
    case FT_FOLDER: return "folder";
    case FT_RESOURCE: return "resource";
    default: return "file";
    }
}

}  // namespace

void UCVMsgFactory::Init(const wxString& applicationId, const wxString& applicationVersion, const wxString& platform,
                         const wxString& platformVersion, const wxString& language, const std::string& supplement) {
    m_applicationId = Utf8(applicationId);
    m_applicationVersion = Utf8(applicationVersion);
    m_platform = Utf8(platform);
    m_platformVersion = Utf8(platformVersion);
    m_language = Utf8(language);
    m_clientVersion = 1;
    m_supplement = Json::Value();
    Json::Value parsed;
    // A supplement that is empty, not valid JSON or not an object is dropped, leaving the
    // supplement null.
    if (!supplement.empty() && UCVJson::Parse(supplement, parsed) && parsed.isObject()) m_supplement = parsed;
}

void UCVMsgFactory::SetSyncContext(const wxString& remoteRoot, bool utf8Digests) {
    m_remoteRoot = remoteRoot;
    m_utf8Digests = utf8Digests;
}

UCVJsonMsg UCVMsgFactory::NewMessage(int messageId) const {
    return UCVJsonMsg(messageId, m_applicationId, m_sessionId, m_supplement);
}

void UCVMsgFactory::AddClientFields(Json::Value& message) const {
    message["client_version"] = m_clientVersion;
    message["application_version"] = m_applicationVersion;
    message["platform"] = m_platform;
    message["platform_version"] = m_platformVersion;
    message["language"] = m_language;
}

std::string UCVMsgFactory::MakeConnectMsg() const {
    UCVJsonMsg msg = NewMessage(UCV_MSG_CONNECT);
    AddClientFields(msg.Value());
    return msg.Text();
}

std::string UCVMsgFactory::MakeFetchUserInfoMsg() const { return NewMessage(UCV_MSG_USER_INFO).Text(); }

std::string UCVMsgFactory::MakeCreateAccountMsg() const {
    UCVJsonMsg msg = NewMessage(UCV_MSG_CREATE_ACCOUNT);
    AddClientFields(msg.Value());
    return msg.Text();
}

void UCVMsgFactory::AddFileItem(FileItem& item, Json::Value& out) const {
    // Trailing slashes are stripped because relative paths start with "/": root "/docs/" and
    // relative path "/a" give "/docs/a".
    wxString root = m_remoteRoot;
    while (root.EndsWith("/")) root.RemoveLast();
    out = Json::Value(Json::objectValue);
    out["id"] = Json::UInt64(item.GetId());
    out["hash"] = item.GetHash(m_utf8Digests);
    out["name"] = Utf8(item.GetFullName());
    out["path"] = Utf8(root + item.GetRelPath());
    out["archive"] = Json::UInt(item.IsArchive() ? 1 : 0);
    // Negative sizes and times are sent as 0, since these fields are unsigned.
    out["size"] = Json::UInt64(std::max<int64_t>(item.GetSize(), 0));
    // Only the permission string "0666" counts as writable.
    out["writable"] = Json::UInt(item.GetPermissions() == "0666" ? 1 : 0);
    out["modified"] = Json::UInt64(std::max<int64_t>(item.GetModificationTime(), 0));
    out["type"] = TypeName(item.GetType());
}

std::string UCVMsgFactory::MakeManifestMsg(UCVFileList& list, unsigned maxItems, int account, int64_t totalBytes) {
    UCVJsonMsg msg = NewMessage(UCV_MSG_MANIFEST);
    Json::Value files(Json::arrayValue);
    bool reachedEnd = true;
    {
        const auto guard = list.Lock();
        unsigned added = 0;
        // Only FIS_NEW entries are taken, in list order, and each one becomes FIS_ANNOUNCED. The
        // next call therefore continues where this one stopped.
        for (auto& item : list.GetItems()) {
            if (item->GetState() != FIS_NEW) continue;
            // maxItems 0 means no limit. With maxItems 2 and three new entries, the first page
            // holds two with "last" false, and the next holds one with "last" true. With exactly
            // two new entries, the loop ends without hitting this check, so "last" is true.
            if (maxItems != 0 && added == maxItems) {
                reachedEnd = false;
                break;
            }
            Json::Value entry;
            AddFileItem(*item, entry);
            files.append(entry);
            item->SetState(FIS_ANNOUNCED);
            ++added;
        }
    }
    m_lastPage = reachedEnd;
    Json::Value& value = msg.Value();
    value["skybin_account"] = account;
    // The byte total is sent as a decimal string.
    value["bytes_total"] = std::to_string(totalBytes);
    value["files"] = files;
    value["last"] = reachedEnd;
    return msg.Text();
}

std::string UCVMsgFactory::MakeDownloadFolderMsg(int account, const wxString& path, bool hash, int page) const {
    UCVJsonMsg msg = NewMessage(UCV_MSG_DOWNLOAD_FOLDER);
    Json::Value& value = msg.Value();
    value["skybin_account"] = account;
    // page -1 leaves "page" out.
    if (page != -1) value["page"] = page;
    value["hash"] = hash ? 1 : 0;
    value["path"] = Utf8(path);
    return msg.Text();
}

std::string UCVMsgFactory::MakeRequestUploadMsg(FileItem& item, int uploadCode, const wxString& site) const {
    UCVJsonMsg msg = NewMessage(UCV_MSG_REQUEST_UPLOAD);
    Json::Value& value = msg.Value();
    // Any non-zero upload code is sent as 1.
    value["upload_code"] = uploadCode != 0 ? 1 : 0;
    if (!site.empty()) value["site"] = Utf8(site);
    Json::Value entry;
    AddFileItem(item, entry);
    value["file"] = entry;
    return msg.Text();
}

std::string UCVMsgFactory::MakeCloseSessionMsg(int reasonCode) const {
    UCVJsonMsg msg = NewMessage(UCV_MSG_CLOSE_SESSION);
    msg.Value()["reason_code"] = reasonCode;
    return msg.Text();
}

std::string UCVMsgFactory::MakeFetchDirListingMsg(int account, const wxString& path) const {
    UCVJsonMsg msg = NewMessage(UCV_MSG_DIR_LISTING);
    msg.Value()["skybin_account"] = account;
    msg.Value()["path"] = Utf8(path);
    return msg.Text();
}

std::string UCVMsgFactory::MakeGetFileMsg(int account, const wxString& path) const {
    UCVJsonMsg msg = NewMessage(UCV_MSG_GET_FILE);
    msg.Value()["skybin_account"] = account;
    msg.Value()["path"] = Utf8(path);
    return msg.Text();
}

std::string UCVMsgFactory::MakeDeleteMsg(int account, const wxString& path, bool recursive) const {
    UCVJsonMsg msg = NewMessage(UCV_MSG_DELETE);
    msg.Value()["skybin_account"] = account;
    msg.Value()["path"] = Utf8(path);
    msg.Value()["recursive"] = recursive ? 1 : 0;
    return msg.Text();
}

std::string UCVMsgFactory::MakeMoveMsg(int account, const wxString& path, const wxString& newPath) const {
    UCVJsonMsg msg = NewMessage(UCV_MSG_MOVE);
    msg.Value()["skybin_account"] = account;
    msg.Value()["path"] = Utf8(path);
    msg.Value()["new_path"] = Utf8(newPath);
    return msg.Text();
}

std::string UCVMsgFactory::MakeCreateDirMsg(int account, const wxString& path, bool recursive,
                                            const wxString& mode) const {
    UCVJsonMsg msg = NewMessage(UCV_MSG_CREATE_DIR);
    msg.Value()["skybin_account"] = account;
    msg.Value()["path"] = Utf8(path);
    msg.Value()["recursive"] = recursive ? 1 : 0;
    msg.Value()["mode"] = Utf8(mode);
    return msg.Text();
}

bool UCVMsgFactory::MakeCommandMsg(int account, int messageId, const std::string& extraJson, std::string& out) const {
    Json::Value extra;
    // Empty extra text is allowed. Non-empty text must be a non-empty JSON object; otherwise the
    // call returns false and out is left untouched.
    if (!extraJson.empty() && (!UCVJson::Parse(extraJson, extra) || !extra.isObject() || extra.empty())) return false;
    UCVJsonMsg msg = NewMessage(messageId);
    msg.Value()["skybin_account"] = account;
    if (extra.isObject())
        for (const std::string& name : extra.getMemberNames()) msg.Value()[name] = extra[name];
    out = msg.Text();
    return true;
}
