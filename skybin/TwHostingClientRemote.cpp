// Single remote operations, downloads and the account of a remote path.
#include "TwHostingClient.h"

#include "TwHostingClientGuard.h"
#include "TwHostingMessageIds.h"
#include "TwSyncEntry.h"
#include "TwSyncListFromDescription.h"

#include <wx/tokenzr.h>

namespace {

// Application ids whose operations are never restricted by path.
bool IsTrustedApplication(const wxString& applicationId) { return applicationId == "FOLIODESK"; }

// Every component of a relative folder ("/a/b/") is a single path component.
bool IsSafeRelativeFolder(const wxString& folder) {
    // wxTOKEN_STRTOK skips empty tokens, so "/a/b/" checks only "a" and "b", and an empty folder
    // or "/" passes with no check.
    wxStringTokenizer parts(folder, "/", wxTOKEN_STRTOK);
    while (parts.HasMoreTokens())
        if (!TwIsSafeEntryName(std::string(parts.GetNextToken().utf8_str()))) return false;
    return true;
}

}  // namespace

// Choose may rewrite both account and path. A negative code is returned unchanged; on success the
// session switches to the chosen account's API URL.
int TwHostingClient::GetSlugIdFromPath(int& account, wxString& path) {
    wxString apiUrl;
    if (const int rc = m_accounts.Choose(account, path, apiUrl); rc < 0) return rc;
    m_session.UseAccountUrl(apiUrl);
    return 0;
}

// Counts slashes up to the second. No slash denies; two or more allow. With one slash, reading is
// allowed, and sync only when the path is longer than two characters and does not end in a slash;
// writing is denied. For example, "docs" is denied, "/docs" allows read and sync but not write,
// and "/docs/a" allows everything.
bool TwHostingClient::OperationIsAllowed(TwHostingPermission permission, const wxString& path) const {
    if (IsTrustedApplication(m_applicationName)) return true;
    int slashes = 0;
    size_t i = 0;
    for (; i < path.length() && slashes < 2; ++i)
        if (path[i] == '/') ++slashes;
    if (slashes == 0) return false;
    if (slashes == 2) return true;
    switch (permission) {
    case PERM_READ: return true;
    // With fewer than two slashes the loop ran to the end, so i is the length and path[i - 1] is
    // the last character.
    case PERM_SYNC: return i > 2 && path[i - 1] != '/';
    default: return false;
    }
}

// Errors from resolving the account come first; the permission is checked against the path as
// resolved.
int TwHostingClient::ResolveAccountAndPath(int& account, wxString& path, TwHostingPermission permission) {
    const int resolved = GetSlugIdFromPath(account, path);
    if (resolved < 0) return resolved;
    if (!OperationIsAllowed(permission, path)) return HOSTING_ERR_NOT_ALLOWED;
    return 0;
}

// Account messages pass CS_IDLE as the state argument of SendMsgBuffer.
long TwHostingClient::SendAccountMessage(const std::string& text, int messageNumber, long userValue) {
    return SendMsgBuffer(text, messageNumber, CS_IDLE, userValue);
}

// Each remote operation follows the same order: lock, require a connection and a factory, resolve
// and check a copy of the path, then send. The result is the job number, or a negative error.
long TwHostingClient::GetDirListing(int account, const wxString& path, long userValue) {
    Guard guard(*this);
    if (!IsConnected()) return HOSTING_ERR_NOT_CONNECTED;
    if (!m_factory) return HOSTING_ERR_NO_FACTORY;
    wxString remote = path;
    if (const int rc = ResolveAccountAndPath(account, remote, PERM_READ); rc < 0) return rc;
    return SendAccountMessage(m_factory->MakeFetchDirListingMsg(account, remote), HOSTING_MSG_DIR_LISTING, userValue);
}

long TwHostingClient::Delete(int account, const wxString& path, bool recursive, long userValue) {
    Guard guard(*this);
    if (!IsConnected()) return HOSTING_ERR_NOT_CONNECTED;
    if (!m_factory) return HOSTING_ERR_NO_FACTORY;
    wxString remote = path;
    if (const int rc = ResolveAccountAndPath(account, remote, PERM_WRITE); rc < 0) return rc;
    return SendAccountMessage(m_factory->MakeDeleteMsg(account, remote, recursive), HOSTING_MSG_DELETE, userValue);
}

long TwHostingClient::MkDir(int account, const wxString& path, bool recursive, const wxString& mode, long userValue) {
    Guard guard(*this);
    if (!IsConnected()) return HOSTING_ERR_NOT_CONNECTED;
    if (!m_factory) return HOSTING_ERR_NO_FACTORY;
    wxString remote = path;
    if (const int rc = ResolveAccountAndPath(account, remote, PERM_WRITE); rc < 0) return rc;
    return SendAccountMessage(m_factory->MakeCreateDirMsg(account, remote, recursive, mode), HOSTING_MSG_CREATE_DIR,
                              userValue);
}

// The target is resolved and checked with its own copy of the account, so the source resolves from
// the caller's account. The message carries the source's account and both resolved paths.
long TwHostingClient::Move(int account, const wxString& path, const wxString& newPath, long userValue) {
    Guard guard(*this);
    if (!IsConnected()) return HOSTING_ERR_NOT_CONNECTED;
    if (!m_factory) return HOSTING_ERR_NO_FACTORY;
    wxString target = newPath;
    int targetAccount = account;
    if (const int rc = ResolveAccountAndPath(targetAccount, target, PERM_WRITE); rc < 0) return rc;
    wxString source = path;
    if (const int rc = ResolveAccountAndPath(account, source, PERM_WRITE); rc < 0) return rc;
    return SendAccountMessage(m_factory->MakeMoveMsg(account, source, target), HOSTING_MSG_MOVE, userValue);
}

// Works only in CS_DOWNLOAD. A folder gets no local path. A file's local path is the target root
// without its trailing slash plus the relative path and name, e.g. "/home/u/" + "/a/" + "f.txt"
// gives "/home/u/a/f.txt". The remote path is built the same way from the source root.
long TwHostingClient::GetFile(unsigned long itemId) {
    Guard guard(*this);
    if (m_state != CS_DOWNLOAD) return HOSTING_ERR_NO_DOWNLOAD;
    if (!m_list || !m_factory) return HOSTING_ERR_NO_FILES;
    TwSyncEntry* item = m_list->FindFileItemById(itemId);
    if (!item) return HOSTING_ERR_NO_FILES;
    wxString localPath;
    if (item->GetType() != FT_FOLDER) {
        // Names from the service become local paths only as single components.
        if (!IsSafeRelativeFolder(item->GetRelPath()) ||
            !TwIsSafeEntryName(std::string(item->GetFullName().utf8_str())))
            return HOSTING_ERR_NOT_ALLOWED;
        wxString root = m_sync.targetRoot;
        if (root.EndsWith("/")) root.RemoveLast();
        localPath = root + item->GetRelPath() + item->GetFullName();
    }
    wxString remotePath = m_sync.sourceRoot;
    if (remotePath.EndsWith("/")) remotePath.RemoveLast();
    remotePath += item->GetRelPath() + item->GetFullName();
    TwJobOptions flags = OPT_NONE;
    if (item->GetFlags() & FI_FLAG_RAW_BYTES) flags = flags | OPT_RAW_RESPONSE;
    // Confirmation is requested only while HOSTING_SYNC_CLOSE_REASON_1 is clear.
    const bool confirm = (m_sync.flags & HOSTING_SYNC_CLOSE_REASON_1) == 0;
    const long job = SendMsgBuffer(m_factory->MakeGetFileMsg(m_accounts.Current(), remotePath), HOSTING_MSG_GET_FILE,
                                   CS_IDLE, m_sync.userValue, localPath, confirm, flags);
    // The entry keeps the job number, so OnAttachmentEnded and OnUploadEnded can find it when the
    // job ends.
    if (job >= 0) item->SetJobNumber(static_cast<unsigned long>(job));
    return job;
}

// Resolves the remote root and stores it back into the sync request. Folder and prepared-list
// syncs send one folder message that puts the client in CS_DOWNLOAD. Single-file and JSON syncs
// build the list first and set CS_DOWNLOAD themselves before calling GetFile, which refuses any
// other state.
long TwHostingClient::StartDownload() {
    int account = m_sync.accountId;
    wxString remoteRoot = m_sync.sourceRoot;
    if (const int rc = ResolveAccountAndPath(account, remoteRoot, PERM_READ); rc < 0) return rc;
    m_sync.sourceRoot = remoteRoot;
    m_progress = Progress();
    m_list.reset();
    TwSyncSettings settings;
    settings.localRoot = m_sync.targetRoot;
    settings.remoteRoot = remoteRoot;
    settings.download = true;
    const bool digests = (m_sync.flags & HOSTING_SYNC_CLOSE_REASON_1) != 0;
    wxString folder = remoteRoot;
    // The trailing slash is dropped only when a source follows: "/r/" with "sub" gives "/r/sub",
    // and with an empty source it stays "/r/".
    if (folder.EndsWith("/") && !m_sync.source.empty()) folder.RemoveLast();
    folder += m_sync.source;
    switch (m_sync.syncType) {
    case SYNC_LOCAL_FOLDER:
    case SYNC_PREPARED_LIST:
        m_list = std::make_unique<TwSyncListForDownload>(settings);
        return SendMsgBuffer(m_factory->MakeDownloadFolderMsg(account, folder, digests, -1), HOSTING_MSG_DOWNLOAD_FOLDER,
                             CS_DOWNLOAD, m_sync.userValue);
    case SYNC_ONE_FILE: {
        m_list = std::make_unique<TwSyncListForFile>(settings);
        m_list->FillList(m_sync.source, wxString());
        // An empty list returns an error, so the state is never set to download with nothing to
        // fetch.
        if (m_list->GetCount(false) == 0) return HOSTING_ERR_NO_FILES;
        TakeListTotals();
        SetStateLocked(CS_DOWNLOAD);
        return GetFile(m_list->GetItems().front()->GetId());
    }
    case SYNC_JSON_DESCRIPTION: {
        m_list = std::make_unique<TwSyncListFromJson>(settings);
        m_list->FillList(m_sync.source, wxString());
        if (m_list->GetCount(false) == 0) return HOSTING_ERR_NO_FILES;
        TakeListTotals();
        SetStateLocked(CS_DOWNLOAD);
        std::vector<std::pair<unsigned long, TwSyncEntryType>> entries;
        for (const auto& item : m_list->GetItems()) entries.emplace_back(item->GetId(), item->GetType());
        long last = 0;
        // Walks a copy of ids and types, looking each entry up again by id. The first negative
        // result is returned; otherwise the result is the last job number.
        for (const auto& [id, type] : entries) {
            if (type == FT_FOLDER) {
                TwSyncEntry* item = m_list->FindFileItemById(id);
                wxString path = remoteRoot;
                if (path.EndsWith("/")) path.RemoveLast();
                path += item->GetRelPath() + item->GetFullName();
                last = SendMsgBuffer(m_factory->MakeDownloadFolderMsg(account, path, digests, -1),
                                     HOSTING_MSG_DOWNLOAD_FOLDER, CS_IDLE, m_sync.userValue);
                if (last >= 0) item->SetJobNumber(static_cast<unsigned long>(last));
            } else {
                last = GetFile(id);
            }
            if (last < 0) return last;
        }
        return last;
    }
    default:
        return HOSTING_ERR_NO_CALLBACKS;
    }
}
