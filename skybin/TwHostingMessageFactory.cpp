/*
 * Turns client settings and sync entries into the protocol's compact JSON message texts. Init
 * stores the UTF-8 texts and the parsed supplement; the session id and the sync context are set
 * later and are read by the builders through NewMessage and AddFileItem. Each Make...Msg starts
 * from NewMessage and adds its own fields, which overwrite supplement members of the same name.
 * MakeManifestMsg alone changes state: it marks entries announced and records whether the page was
 * the last.
 */
#include "TwHostingMessageFactory.h"
#include "TwText.h"

#include "TwHostingMessage.h"
#include "TwHostingMessageIds.h"
#include "TwJsonValues.h"

namespace {


// Any type other than folder or resource, including an unknown value, is sent as "file".
const char* TypeName(TwSyncEntryType type) {
    switch (type) {
    case FT_FOLDER: return "folder";
    case FT_RESOURCE: return "resource";
    default: return "file";
    }
}

}  // namespace

void TwHostingMessageFactory::Init(const wxString& applicationId, const wxString& applicationVersion, const wxString& platform,
                         const wxString& platformVersion, const wxString& language, const std::string& supplement) {
    m_applicationId = TwUtf8(applicationId);
    m_applicationVersion = TwUtf8(applicationVersion);
    m_platform = TwUtf8(platform);
    m_platformVersion = TwUtf8(platformVersion);
    m_language = TwUtf8(language);
    m_clientVersion = 1;
    // Reset before parsing, so a second Init whose supplement is empty, does not parse, or is not
    // an object (a JSON array, say) drops the earlier supplement.
    m_supplement = Json::Value();
    Json::Value parsed;
    if (!supplement.empty() && TwJson::Parse(supplement, parsed) && parsed.isObject()) m_supplement = parsed;
}

void TwHostingMessageFactory::SetSyncContext(const wxString& remoteRoot, bool utf8Digests) {
    m_remoteRoot = remoteRoot;
    m_utf8Digests = utf8Digests;
}

TwHostingMessage TwHostingMessageFactory::NewMessage(int messageId) const {
    return TwHostingMessage(messageId, m_applicationId, m_sessionId, m_supplement);
}

void TwHostingMessageFactory::AddClientFields(Json::Value& message) const {
    message["client_version"] = m_clientVersion;
    message["application_version"] = m_applicationVersion;
    message["platform"] = m_platform;
    message["platform_version"] = m_platformVersion;
    message["language"] = m_language;
}

std::string TwHostingMessageFactory::MakeConnectMsg() const {
    TwHostingMessage msg = NewMessage(HOSTING_MSG_CONNECT);
    AddClientFields(msg.Value());
    return msg.Text();
}

std::string TwHostingMessageFactory::MakeFetchUserInfoMsg() const { return NewMessage(HOSTING_MSG_USER_INFO).Text(); }

std::string TwHostingMessageFactory::MakeCreateAccountMsg() const {
    TwHostingMessage msg = NewMessage(HOSTING_MSG_CREATE_ACCOUNT);
    AddClientFields(msg.Value());
    return msg.Text();
}

void TwHostingMessageFactory::AddFileItem(TwSyncEntry& item, Json::Value& out) const {
    // Trailing slashes are stripped so that root and relative path join with one separator: root
    // "/site//" with relative path "/a.txt" gives "/site/a.txt", and root "/" becomes empty.
    wxString root = m_remoteRoot;
    while (root.EndsWith("/")) root.RemoveLast();
    out = Json::Value(Json::objectValue);
    out["id"] = Json::UInt64(item.GetId());
    out["hash"] = item.GetHash(m_utf8Digests);
    out["name"] = TwUtf8(item.GetFullName());
    out["path"] = TwUtf8(root + item.GetRelPath());
    out["archive"] = Json::UInt(item.IsArchive() ? 1 : 0);
    // Negative sizes and times are clamped to 0 before being stored as unsigned 64-bit values; a
    // size of -1 is sent as 0.
    out["size"] = Json::UInt64(std::max<int64_t>(item.GetSize(), 0));
    // Only the exact string "0666" counts as writable; "0644" or "666" gives 0.
    out["writable"] = Json::UInt(item.GetPermissions() == "0666" ? 1 : 0);
    out["modified"] = Json::UInt64(std::max<int64_t>(item.GetModificationTime(), 0));
    out["type"] = TypeName(item.GetType());
}

std::string TwHostingMessageFactory::MakeManifestMsg(TwSyncList& list, unsigned maxItems, int account, int64_t totalBytes) {
    TwHostingMessage msg = NewMessage(HOSTING_MSG_MANIFEST);
    Json::Value files(Json::arrayValue);
    bool reachedEnd = true;
    {
        // The list stays locked until the closing brace, so no entry changes state between the
        // check and the marking.
        const auto guard = list.Lock();
        unsigned added = 0;
        for (auto& item : list.GetItems()) {
            // Only FIS_NEW entries are sent, and marking them FIS_ANNOUNCED lets the next call
            // resume after them, so repeated calls page through the list without repeats.
            if (item->GetState() != FIS_NEW) continue;
            // A page counts as cut short only when one more new entry is found: with exactly 15
            // new entries and maxItems 15 the loop ends without a break and the page is last,
            // while a 16th new entry sets reachedEnd to false.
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
    // An empty page, with no new entries left, also counts as last.
    m_lastPage = reachedEnd;
    Json::Value& value = msg.Value();
    value["skybin_account"] = account;
    // Sent as a decimal string, e.g. "1048576", not as a JSON number.
    value["bytes_total"] = std::to_string(totalBytes);
    value["files"] = files;
    value["last"] = reachedEnd;
    return msg.Text();
}

std::string TwHostingMessageFactory::MakeDownloadFolderMsg(int account, const wxString& path, bool hash, int page) const {
    TwHostingMessage msg = NewMessage(HOSTING_MSG_DOWNLOAD_FOLDER);
    Json::Value& value = msg.Value();
    value["skybin_account"] = account;
    // Any page other than -1 is sent, including 0.
    if (page != -1) value["page"] = page;
    value["hash"] = hash ? 1 : 0;
    value["path"] = TwUtf8(path);
    return msg.Text();
}

std::string TwHostingMessageFactory::MakeRequestUploadMsg(TwSyncEntry& item, int uploadCode, const wxString& site) const {
    TwHostingMessage msg = NewMessage(HOSTING_MSG_REQUEST_UPLOAD);
    Json::Value& value = msg.Value();
    // Any non-zero upload code is sent as 1.
    value["upload_code"] = uploadCode != 0 ? 1 : 0;
    if (!site.empty()) value["site"] = TwUtf8(site);
    Json::Value entry;
    AddFileItem(item, entry);
    value["file"] = entry;
    return msg.Text();
}

std::string TwHostingMessageFactory::MakeCloseSessionMsg(int reasonCode) const {
    TwHostingMessage msg = NewMessage(HOSTING_MSG_CLOSE_SESSION);
    msg.Value()["reason_code"] = reasonCode;
    return msg.Text();
}

std::string TwHostingMessageFactory::MakeFetchDirListingMsg(int account, const wxString& path) const {
    TwHostingMessage msg = NewMessage(HOSTING_MSG_DIR_LISTING);
    msg.Value()["skybin_account"] = account;
    msg.Value()["path"] = TwUtf8(path);
    return msg.Text();
}

std::string TwHostingMessageFactory::MakeGetFileMsg(int account, const wxString& path) const {
    TwHostingMessage msg = NewMessage(HOSTING_MSG_GET_FILE);
    msg.Value()["skybin_account"] = account;
    msg.Value()["path"] = TwUtf8(path);
    return msg.Text();
}

std::string TwHostingMessageFactory::MakeDeleteMsg(int account, const wxString& path, bool recursive) const {
    TwHostingMessage msg = NewMessage(HOSTING_MSG_DELETE);
    msg.Value()["skybin_account"] = account;
    msg.Value()["path"] = TwUtf8(path);
    msg.Value()["recursive"] = recursive ? 1 : 0;
    return msg.Text();
}

std::string TwHostingMessageFactory::MakeMoveMsg(int account, const wxString& path, const wxString& newPath) const {
    TwHostingMessage msg = NewMessage(HOSTING_MSG_MOVE);
    msg.Value()["skybin_account"] = account;
    msg.Value()["path"] = TwUtf8(path);
    msg.Value()["new_path"] = TwUtf8(newPath);
    return msg.Text();
}

std::string TwHostingMessageFactory::MakeCreateDirMsg(int account, const wxString& path, bool recursive,
                                                      const wxString& mode) const {
    TwHostingMessage msg = NewMessage(HOSTING_MSG_CREATE_DIR);
    msg.Value()["skybin_account"] = account;
    msg.Value()["path"] = TwUtf8(path);
    msg.Value()["recursive"] = recursive ? 1 : 0;
    msg.Value()["mode"] = TwUtf8(mode);
    return msg.Text();
}

bool TwHostingMessageFactory::MakeCommandMsg(int account, int messageId, const std::string& extraJson, std::string& out) const {
    Json::Value extra;
    // An empty extraJson is allowed and adds nothing. Text that fails to parse, is not an object,
    // or is "{}" makes the call return false and leaves `out` untouched.
    if (!extraJson.empty() && (!TwJson::Parse(extraJson, extra) || !extra.isObject() || extra.empty())) return false;
    TwHostingMessage msg = NewMessage(messageId);
    msg.Value()["skybin_account"] = account;
    // Extra members are written last, so they overwrite common fields and the account; extra
    // {"skybin_account":7} replaces the account argument.
    if (extra.isObject())
        for (const std::string& name : extra.getMemberNames()) msg.Value()[name] = extra[name];
    out = msg.Text();
    return true;
}
