// TwListingEntry: one entry of a folder listing, remote or local.
#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

struct TwListingEntry {
    // For a symbolic link of an FTP listing the whole name column: the
    // name, " -> " and the target.
    wxString name;
    uint64_t size = 0;
    wxDateTime modTime{static_cast<time_t>(0)};  // local time
    wxString owner;
    wxString group;
    wxString perms;  // "drwxr-xr-x" style
    bool isDir = false;
    bool isLink = false;  // a link counts as a folder too

    // Stores the permission text; "d..." marks a folder, "l..." a link
    // (and a folder).
    void SetPerms(const wxString& text);
    // The entry's own name: for a link the part before " -> ".
    wxString EntryName() const;
};

using TwListingEntries = std::vector<TwListingEntry>;
