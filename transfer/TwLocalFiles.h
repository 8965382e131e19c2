// TwLocalFiles: local file operations the engine offers its owners: the
// names of a local folder, a local folder as listing entries, and a text
// written to a file. Failures come back as results with a text for the
// user; the engine shows no windows.
#pragma once

#include "TwListingEntry.h"

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>

struct TwLocalFilesResult {
    bool ok = false;
    wxString error;  // why it failed, empty on success
    explicit operator bool() const { return ok; }
};

namespace TwLocalFiles {

// The names in `folder` (empty: the current working folder) that wxDir
// enumerates with `flags` (wxDIR_FILES, wxDIR_DIRS, wxDIR_HIDDEN).
TwLocalFilesResult getDirListing(const wxString& folder, wxArrayString& names, int flags);

// The entries of `folder` with size, time and a "d---------" permission
// text for sub-folders; hidden entries only with `hidden`. Symbolic links
// are described, never followed.
TwLocalFilesResult parseLocal(const wxString& folder, TwListingEntries& list, bool hidden);

// Writes `text` as UTF-8 into `file` (created or replaced).
TwLocalFilesResult saveBufferToFile(const wxFileName& file, const wxString& text);

}  // namespace TwLocalFiles
