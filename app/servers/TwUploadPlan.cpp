/*
 * Builds a publish plan by comparing each site file first with what an earlier attempt sent, then
 * with the server's manifest. Unchanged files are only counted; the rest go up with pages last,
 * preceded by the folders they need that are not already known. Files the old manifest lists but
 * the site no longer has, and that are not already removed, become removals.
 */
#include "TwUploadPlan.h"

namespace {

// "a/b/c.jpg" -> "a", "a/b"
void addFoldersOf(const wxString& path, std::set<wxString>& folders) {
    for (size_t slash = path.find('/'); slash != wxString::npos; slash = path.find('/', slash + 1))
        folders.insert(path.substr(0, slash));
}

}  // namespace

bool TwUploadPlan::isPage(const wxString& path) {
    const wxString lower = path.Lower();
    return lower.EndsWith(".html") || lower.EndsWith(".htm");
}

TwUploadPlan TwUploadPlan::make(const TwSiteManifest& site, const std::optional<TwSiteManifest>& server,
                                const TwServerChanges& changes) {
    TwUploadPlan plan;
    std::set<wxString> present;  // folders the server is known to have
    if (server)
        for (const auto& [path, file] : server->files) addFoldersOf(path, present);
    // Folders of files an earlier attempt sent are counted as already present.
    for (const auto& [path, md5] : changes.sent) addFoldersOf(path, present);

    std::vector<wxString> pages;
    std::set<wxString> needed;
    for (const auto& [path, file] : site.files) {
        const auto sent = changes.sent.find(path);
        // A digest recorded in changes.sent decides on its own: if it differs, the file goes up
        // again even when the manifest matches.
        bool same = sent != changes.sent.end() && sent->second == file.md5;
        if (sent == changes.sent.end() && server) {
            const auto listed = server->files.find(path);
            // A path already removed counts as changed even if the manifest entry matches.
            same = listed != server->files.end() && listed->second == file && !changes.removed.count(path);
        }
        if (same) {
            ++plan.unchanged;
            continue;
        }
        addFoldersOf(path, needed);
        (isPage(path) ? pages : plan.files).push_back(path);
    }
    plan.pageCount = pages.size();
    // Pages are appended after the other files, and pageCount marks that tail.
    plan.files.insert(plan.files.end(), pages.begin(), pages.end());
    // std::set orders "a" before "a/b": parents come first.
    for (const wxString& folder : needed)
        if (!present.count(folder)) plan.folders.push_back(folder);
    if (server)
        for (const auto& [path, file] : server->files)
            if (!site.files.count(path) && !changes.removed.count(path)) plan.removals.push_back(path);
    return plan;
}
