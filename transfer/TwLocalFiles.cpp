/*
 * Wraps wxDir and POSIX calls into results that carry a translated text instead of raising
 * windows. parseLocal builds on getDirListing: it gets the names, then calls lstat on each to fill
 * in the type, size and time. saveBufferToFile writes a text's UTF-8 bytes with the C stream calls
 * and reports opening, writing and closing failures.
 */
#include "TwLocalFiles.h"

#include "TwDataFolder.h"
#include "TwTransferTrace.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
TwLocalFilesResult Failed(const wxString& text) { return TwLocalFilesResult{false, text}; }
}  // namespace

TwLocalFilesResult TwLocalFiles::getDirListing(const wxString& folder, wxArrayString& names, int flags) {
    // An empty folder means the current working folder.
    const wxString root = folder.empty() ? wxGetCwd() : folder;
    if (!wxDirExists(root)) {
        return Failed(wxString::Format(_("The folder \"%s\" has not been found."), root));
    }
    wxLogNull quiet;  // wxDir reports failures through wxLog, which may show a window
    wxDir dir(root);
    if (!dir.IsOpened()) return Failed(wxString::Format(_("The folder \"%s\" could not be opened."), root));
    TRANSFER_LOG(TS_MESSAGE, wxString::Format("Opened root=\"%s\", flags=\"%d\")", root, flags));
    wxString name;
    // Each name found by wxDir is appended to `names`, which is not cleared first.
    for (bool more = dir.GetFirst(&name, wxEmptyString, flags); more; more = dir.GetNext(&name)) names.Add(name);
    return TwLocalFilesResult{true, {}};
}

TwLocalFilesResult TwLocalFiles::parseLocal(const wxString& folder, TwListingEntries& list, bool hidden) {
    wxArrayString names;
    // Flags 7 take files, folders and hidden entries; 3 leaves out the hidden ones.
    const TwLocalFilesResult listed = getDirListing(folder, names, hidden ? 7 : 3);
    if (!listed) {
        TRANSFER_LOG(TS_WARNING, wxString::Format("Failed to get listing of directory: %s", folder));
        return listed;
    }
    TRANSFER_LOG(TS_MESSAGE, wxString::Format("Parsing directory: %s with %d entries", folder, static_cast<int>(names.size())));
    wxString base = folder.empty() ? wxGetCwd() : folder;
    if (!base.EndsWith("/")) base += "/";
    for (const wxString& name : names) {
        TwListingEntry entry;
        entry.name = name;
        struct stat info {};
        if (::lstat(TwStringToPath(base + name).c_str(), &info) != 0) continue;  // vanished meanwhile
        if (S_ISLNK(info.st_mode)) {
            // An "l" text also sets isDir, so a link to a plain file is listed as a folder.
            entry.SetPerms("l---------");
        } else if (S_ISDIR(info.st_mode)) {
            entry.SetPerms("d---------");
        } else {
            entry.SetPerms("----------");
        }
        // For a link this is the size of the link itself, since lstat does not follow it.
        entry.size = static_cast<uint64_t>(info.st_size);
        // A modification time of zero falls back to the access time.
        entry.modTime = wxDateTime(static_cast<time_t>(info.st_mtime != 0 ? info.st_mtime : info.st_atime));
        list.push_back(std::move(entry));
    }
    return TwLocalFilesResult{true, {}};
}

TwLocalFilesResult TwLocalFiles::saveBufferToFile(const wxFileName& file, const wxString& text) {
    const wxString path = file.GetFullPath();
    std::FILE* stream = std::fopen(TwStringToPath(path).c_str(), "w");
    if (!stream) {
        // errno is saved at once, before the formatting calls below can change it.
        const int error = errno;
        return Failed(wxString::Format(_("The file \"%s\" could not be written: %s."), path,
                                       wxString(std::strerror(error))));
    }
    const wxScopedCharBuffer bytes = text.utf8_str();
    const bool written = std::fwrite(bytes.data(), 1, bytes.length(), stream) == bytes.length();
    // The stream is closed even after a short write, and a failed close also counts as failure.
    const bool closed = std::fclose(stream) == 0;
    if (!written || !closed) {
        return Failed(wxString::Format(_("The file \"%s\" could not be written completely."), path));
    }
    return TwLocalFilesResult{true, {}};
}
