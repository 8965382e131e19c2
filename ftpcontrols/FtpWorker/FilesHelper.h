// FilesHelper: local file operations the engine offers its owners: the
// names of a local folder, a local folder as listing entries, and a text
// written to a file. Failures come back as results with a text for the
// user; the engine shows no windows.
#pragma once

#include "FtpFileInfo.h"

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>

struct FilesResult {
    bool ok = false;
    wxString error;  // why it failed, empty on success
    explicit operator bool() const { return ok; }
};

namespace FilesHelper {

// The names in `folder` (empty: the current working folder) that wxDir
// enumerates with `flags` (wxDIR_FILES, wxDIR_DIRS, wxDIR_HIDDEN).
FilesResult getDirListing(const wxString& folder, wxArrayString& names, int flags);

// The entries of `folder` with size, time and a "d---------" permission
// text for sub-folders; hidden entries only with `hidden`. Symbolic links
// are described, never followed.
FilesResult parseLocal(const wxString& folder, FileInfoList& list, bool hidden);

// Writes `text` as UTF-8 into `file` (created or replaced).
FilesResult saveBufferToFile(const wxFileName& file, const wxString& text);

}  // namespace FilesHelper
