// What one publish to a server does, worked out from the site as it is
// now and the server's manifest of the last publish: the folders to make,
// the files to send (other files first, pages after them) and the files to
// remove. Nothing in it ever names a file the old manifest does not list,
// except the files of the site itself.
#pragma once

#include "TwSiteManifest.h"

#include <wx/string.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What an earlier attempt of the same publish changed on the server after
// the manifest it read: a retry goes on from there.
struct TwServerChanges {
    std::map<wxString, std::string> sent;  // path -> digest of what went up
    std::set<wxString> removed;
};

struct TwUploadPlan {
    // Folders below the site's folder to make, parents before children.
    std::vector<wxString> folders;
    std::vector<wxString> files;  // other files, then pages
    std::size_t pageCount = 0;    // the last pageCount entries of `files`
    std::vector<wxString> removals;
    std::size_t unchanged = 0;

    // Without a server manifest every file goes up and nothing is removed.
    static TwUploadPlan make(const TwSiteManifest& site, const std::optional<TwSiteManifest>& server,
                             const TwServerChanges& changes);
    static bool isPage(const wxString& path);
};
