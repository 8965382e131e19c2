/*
 * Fills sync lists from outside descriptions: a JSON text whose "files" array lists files, folders
 * and buffers, a folder-download reply, or a single remote path. Each FillList holds the list lock
 * for the whole fill, parses or splits its source, and turns each accepted name into a local path
 * below the settings' local root. It then makes an entry with a fresh id from NextId and adds it;
 * CalculateCummulative runs last, once all entries are in. Names that fail TwIsSafeEntryName are
 * logged and skipped rather than failing the fill, so a name from outside is only ever used as
 * path components.
 */
#include "TwSyncListFromDescription.h"

#include "TwJsonValues.h"
#include "TwTraceLog.h"

#include <wx/tokenzr.h>

#include <json/value.h>

#include <cstdint>

namespace {

// The "files" array of the document or of its "response"; nullptr when none.
const Json::Value* FilesOf(const Json::Value& document) {
    // The root's own "files" wins. A root "files" that is not an array falls through to the
    // "response" lookup instead of failing.
    if (const Json::Value* files = TwJson::Member(document, "files"); files && files->isArray()) return files;
    if (const Json::Value* response = TwJson::Member(document, "response"))
        if (const Json::Value* files = TwJson::Member(*response, "files"); files && files->isArray())
            return files;
    return nullptr;
}

// On failure the parser's error text is logged, and the callers return false before touching the
// list.
bool ParseSource(const wxString& source, Json::Value& document) {
    std::string errors;
    if (TwJson::Parse(std::string(source.utf8_str()), document, &errors)) return true;
    TS_LOG(TS_ERROR, "Failed to parse the file description: " + wxString::FromUTF8(errors));
    return false;
}

// "a/b/c.txt" split into checked components; false when one is unsafe.
bool SplitRelative(const std::string& path, std::vector<std::string>& parts) {
    parts.clear();
    // wxTOKEN_STRTOK drops empty tokens, so "a//b/" yields "a" and "b" and a leading slash adds
    // nothing; "a/../b" fails at "..".
    wxStringTokenizer tokens(wxString::FromUTF8(path), "/", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens()) {
        const std::string part(tokens.GetNextToken().utf8_str());
        if (!TwIsSafeEntryName(part)) return false;
        parts.push_back(part);
    }
    // An empty or all-slash path gives no parts and counts as unusable, which keeps parts.back()
    // valid in the callers.
    return !parts.empty();
}

// Joins the first count parts, each with a leading slash: parts {"a","b","c.txt"} with count 2
// give "/a/b", and count 0 gives "".
wxString JoinFolder(const std::vector<std::string>& parts, size_t count) {
    wxString out;
    for (size_t i = 0; i < count; ++i) out += "/" + wxString::FromUTF8(parts[i]);
    return out;
}

// Puts one slash between root, folder and name: root "/home/u", folder "/a/b" and name "c.txt"
// give "/home/u/a/b/c.txt". With an empty folder the name follows the root directly.
wxFileName LocalName(const wxString& root, const wxString& relFolder, const std::string& name) {
    wxString path = root;
    if (!path.EndsWith("/")) path += "/";
    wxString folder = relFolder;
    if (folder.StartsWith("/")) folder.Remove(0, 1);
    path += folder;
    if (!path.EndsWith("/") && !folder.empty()) path += "/";
    return wxFileName(path + wxString::FromUTF8(name));
}

}  // namespace

bool TwIsSafeEntryName(const std::string& name) {
    // Bytes below 0x20 include NUL, so names with embedded zero bytes are refused too.
    if (name.empty() || name == "." || name == "..") return false;
    for (const unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

bool TwSyncListFromJson::FillList(const wxString& source, const wxString& prefix) {
    const auto guard = Lock();
    Json::Value document;
    if (!ParseSource(source, document)) return false;
    const Json::Value* files = FilesOf(document);
    if (!files) {
        TS_LOG(TS_ERROR, "The file description has no \"files\" array.");
        return false;
    }
    // The total restarts at zero, so the bytes summed below describe only this description.
    SetTotal(0);
    std::vector<std::string> parts;
    for (const Json::Value& element : *files) {
        const std::string name = TwJson::GetString(element, "name");
        if (!SplitRelative(name, parts)) {
            TS_LOG(TS_WARNING, "Skipping an entry with an unsafe name: " + wxString::FromUTF8(name));
            continue;
        }
        const std::string type = TwJson::GetString(element, "type");
        // Any type other than "file", "buffer" or "dir", including a missing one, becomes
        // FT_RESOURCE.
        const TwSyncEntryType fileType = type == "file" ? FT_FILE : type == "buffer" ? FT_BUFFER
                                   : type == "dir" ? FT_FOLDER : FT_RESOURCE;
        // "writable" equal to 1 maps to the permission string "0666", which the message factory
        // turns back into writable 1. Anything else leaves permissions empty.
        const std::string permissions = TwJson::GetInt(element, "writable", 0) == 1 ? "0666" : "";
        // The last part is the entry's name, and the parts before it make its relative folder.
        const wxString relFolder = JoinFolder(parts, parts.size() - 1);
        wxFileName local = LocalName(m_settings.localRoot, relFolder, parts.back());
        // Folders are rebuilt as directory names, so their last component is held as a folder
        // rather than a file name.
        if (fileType == FT_FOLDER) local = wxFileName::DirName(local.GetFullPath());
        // The settings' download flag decides whether the entries are download entries.
        std::unique_ptr<TwSyncEntry> item = m_settings.download
                                             ? std::make_unique<TwDownloadEntry>(NextId(), local, fileType, permissions)
                                             : std::make_unique<TwSyncEntry>(NextId(), local, fileType, permissions);
        item->SetRelPath(relFolder, prefix);
        if (TwJson::GetString(element, "mode") == "binary") item->SetFlags(item->GetFlags() | FI_FLAG_RAW_BYTES);
        if (fileType == FT_BUFFER) item->SetBuffer(wxString::FromUTF8(TwJson::GetString(element, "content")));
        // Folders never get the archive mark.
        if (fileType != FT_FOLDER) ApplyArchiveRule(*item);
        // A given "size" counts toward the total even for folders and resources. Without one, only
        // files and buffers add the size the entry reports; for a buffer that comes after
        // SetBuffer above.
        if (TwJson::HasMember(element, "size")) {
            const int64_t size = TwJson::GetInt64(element, "size", 0);
            item->SetRemoteSize(size);
            AddToTotal(size);
        } else if (fileType == FT_FILE || fileType == FT_BUFFER) {
            AddToTotal(item->GetSize());
        }
        AddFileItem(std::move(item));
    }
    CalculateCummulative();
    return true;
}

bool TwSyncListForDownload::FillList(const wxString& source, const wxString& prefix) {
    const auto guard = Lock();
    Json::Value document;
    if (!ParseSource(source, document)) return false;
    const Json::Value* files = FilesOf(document);
    if (!files) {
        TS_LOG(TS_ERROR, "The folder download reply has no \"files\" array.");
        return false;
    }
    // Reply names must already be single components; unlike the JSON description, no "a/b" paths
    // are accepted here.
    for (const Json::Value& element : *files) {
        const std::string name = TwJson::GetString(element, "name");
        if (!TwIsSafeEntryName(name)) {
            TS_LOG(TS_WARNING, "Skipping a download entry with an unsafe name: " + wxString::FromUTF8(name));
            continue;
        }
        const std::string type = TwJson::GetString(element, "type");
        // Only "dir" and "file" are recognised; "buffer" and unknown types become FT_RESOURCE.
        const TwSyncEntryType fileType = type == "dir" ? FT_FOLDER : type == "file" ? FT_FILE : FT_RESOURCE;
        // Every entry lands in the prefix folder below the local root, and prefix is also its
        // relative folder.
        wxFileName local = LocalName(m_settings.localRoot, prefix, name);
        if (fileType == FT_FOLDER) local = wxFileName::DirName(local.GetFullPath());
        auto item = std::make_unique<TwDownloadEntry>(NextId(), local, fileType, TwJson::GetString(element, "permissions"));
        item->SetRelPath(prefix, wxString());
        // A missing size counts as 0 and adds nothing to the total.
        const int64_t size = TwJson::GetInt64(element, "size", 0);
        item->SetRemoteSize(size);
        AddToTotal(size);
        // Seconds from the service; a value that does not fit in milliseconds reads as unknown.
        const int64_t seconds = TwJson::GetInt64(element, "mtime", -1);
        // The bound keeps seconds*1000 from overflowing. Negative values, including the -1 default
        // for a missing "mtime", leave the remote time unset.
        if (seconds >= 0 && seconds < INT64_MAX / 1000) item->SetRemoteModTimeMs(seconds * 1000);
        item->SetRemoteHash(TwJson::GetString(element, "hash"));
        AddFileItem(std::move(item));
    }
    CalculateCummulative();
    return true;
}

bool TwSyncListForFile::FillList(const wxString& source, const wxString& prefix) {
    const auto guard = Lock();
    std::vector<std::string> parts;
    // Only the last component names the local file, placed in the prefix folder below the local
    // root.
    if (!SplitRelative(std::string(source.utf8_str()), parts)) {
        TS_LOG(TS_ERROR, "The remote file name is not usable: " + source);
        return false;
    }
    auto item = std::make_unique<TwDownloadEntry>(NextId(), LocalName(m_settings.localRoot, prefix, parts.back()),
                                                  FT_FILE, std::string());
    // The earlier components become the relative folder: "docs/sub/report.pdf" gives the name
    // "report.pdf" and the folder "/docs/sub".
    item->SetRelPath(JoinFolder(parts, parts.size() - 1), prefix);
    AddFileItem(std::move(item));
    CalculateCummulative();
    return true;
}
