/*
 * Fills upload lists from the local disk. The folder and mixed-source fills hold the list lock,
 * reset the total and call HandleFolder. HandleFolder reads one folder fully, sorts it by path and
 * adds each folder entry before recursing into it, so a folder always precedes its contents.
 * AddFile adds regular files and adds their size to the total. The buffer fill instead makes one
 * FT_BUFFER entry from text, and every fill ends with CalculateCummulative.
 */
#include "TwSyncListFromFolder.h"

#include "TwTraceLog.h"

#include <wx/tokenzr.h>

#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both conversions go through the file-name encoding, so non-ASCII names carry over between
// wxString and std::filesystem.
wxString FromPath(const fs::path& path) { return wxString(path.c_str(), *wxConvFileName); }
fs::path ToPath(const wxString& text) { return fs::path(std::string(text.fn_str())); }

// The generic form of `path` below `root` ("" for the root itself).
wxString RelativeFolder(const fs::path& path, const fs::path& root) {
    // Folder "/r/a/b" with root "/r" gives "a/b"; the root itself gives "." and maps to "".
    const fs::path rel = path.lexically_relative(root);
    if (rel.empty() || rel == ".") return {};
    return FromPath(rel.generic_string());
}

}  // namespace

fs::path TwSyncListFromFolder::LocalRoot() const { return ToPath(m_settings.localRoot); }

bool TwSyncListFromFolder::FillList(const wxString& source, const wxString& prefix) {
    const auto guard = Lock();
    SetTotal(0);
    const fs::path start = source.empty() ? LocalRoot() : LocalRoot() / ToPath(source);
    std::error_code ec;
    // symlink_status makes a start path that is a symbolic link to a folder fail this check, as
    // does a missing path.
    if (!fs::is_directory(fs::symlink_status(start, ec))) {
        TS_LOG(TS_ERROR, "Cannot open the folder to upload: " + FromPath(start));
        return false;
    }
    HandleFolder(start, prefix);
    CalculateCummulative();
    return true;
}

void TwSyncListFromFolder::AddFile(const fs::path& file, const wxString& relFolder, const wxString& prefix) {
    std::error_code ec;
    // The size is read here, so the total reflects the file at listing time.
    const auto size = fs::file_size(file, ec);
    if (ec) {
        // The file went away (or cannot be read) between listing and now.
        TS_LOG(TS_WARNING, "Skipping a file that cannot be read: " + FromPath(file));
        return;
    }
    auto item = std::make_unique<TwSyncEntry>(NextId(), wxFileName(FromPath(file)), FT_FILE, std::string());
    item->SetRelPath(relFolder, prefix);
    ApplyArchiveRule(*item);
    AddToTotal(static_cast<int64_t>(size));
    AddFileItem(std::move(item));
}

void TwSyncListFromFolder::HandleFolder(const fs::path& folder, const wxString& prefix) {
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    // Reading stops at the first error but keeps what was read so far; those entries are still
    // added after the warning.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    if (ec) TS_LOG(TS_WARNING, "Could not read the whole folder: " + FromPath(folder));
    // Sorting by path gives an order that does not depend on the file system's listing order.
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });

    const wxString relFolder = RelativeFolder(folder, LocalRoot());
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        // Names starting with '.' are skipped together with their whole subtree.
        if (name.empty() || name[0] == '.') continue;
        const fs::file_status status = entry.symlink_status(ec);
        // An entry whose status cannot be read is skipped without a log line.
        if (ec) continue;
        if (fs::is_symlink(status)) {
            TS_LOG(TS_MESSAGE, "Skipping symbolic link: " + FromPath(entry.path()));
            continue;
        }
        if (fs::is_directory(status)) {
            auto item = std::make_unique<TwSyncEntry>(NextId(), wxFileName::DirName(FromPath(entry.path())),
                                                      FT_FOLDER, std::string());
            item->SetRelPath(relFolder, prefix);
            AddFileItem(std::move(item));
            // Recursion passes the same prefix, and each level recomputes its relative folder from
            // its path below LocalRoot.
            HandleFolder(entry.path(), prefix);
        } else if (fs::is_regular_file(status)) {
            AddFile(entry.path(), relFolder, prefix);
        }
    }
}

bool TwSyncListFromMixedSource::FillList(const wxString& source, const wxString& prefix) {
    const auto guard = Lock();
    SetTotal(0);
    wxStringTokenizer tokens(source, "\t", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens()) {
        wxString token = tokens.GetNextToken();
        if (m_settings.fullPaths) {
            const wxFileName full(token);
            // With full paths each token resets the local root to its own folder, and later tokens
            // see the new root: "/x/y/z.txt" sets the root to "/x/y" and the token to "z.txt".
            m_settings.localRoot = full.GetPath();
            token = full.GetFullName();
        }
        const fs::path path = LocalRoot() / ToPath(token);
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(path, ec);
        if (fs::is_directory(status)) {
            HandleFolder(path, prefix);
        } else if (fs::is_regular_file(status)) {
            // A file given directly sits at the root, so its relative folder is empty.
            AddFile(path, wxString(), prefix);
        } else {
            TS_LOG(TS_WARNING, "Skipping an entry that is no file or folder: " + FromPath(path));
        }
    }
    CalculateCummulative();
    // Tokens that are neither file nor folder are only logged; the fill still returns true.
    return true;
}

bool TwSyncListForBuffer::FillList(const wxString& source, const wxString&) {
    const auto guard = Lock();
    // Remote root "/a/b/notes.txt" becomes remote root "/a/b", and the entry is named "notes.txt".
    const wxFileName remote(m_settings.remoteRoot, wxPATH_UNIX);
    m_settings.remoteRoot = remote.GetPath(wxPATH_GET_VOLUME, wxPATH_UNIX);
    auto item = std::make_unique<TwSyncEntry>(NextId(), wxFileName(remote.GetFullName()), FT_BUFFER, std::string());
    item->SetBuffer(source);
    ApplyArchiveRule(*item);
    // The single buffer is the whole transfer, so its size sets the total rather than adding to
    // it.
    SetTotal(item->GetSize());
    AddFileItem(std::move(item));
    CalculateCummulative();
    return true;
}
