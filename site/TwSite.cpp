/*
 * Handles a site's photo list, its caption map and its folder moves. Captions are keyed by file
 * name apart from the list, so removing a photo keeps its caption. Both moveSite and renameSite
 * end in moveFolderFrom, which moves the tree to Sites/<name>, then rewrites saveInfo's file lists
 * and outputDir to the new place.
 */
#include "TwSite.h"

#include "TwDataFolder.h"
#include "TwSafePaths.h"
#include "TwSiteFolder.h"

#include <wx/log.h>

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

void TwSite::addImage(const wxString& name) {
    if (std::find(m_images.begin(), m_images.end(), name) == m_images.end()) m_images.push_back(name);
}

void TwSite::removeImage(const wxString& name) {
    const auto found = std::find(m_images.begin(), m_images.end(), name);
    if (found != m_images.end()) m_images.erase(found);
}

void TwSite::setAllImages(const std::vector<wxString>& names) {
    m_images.clear();
    // Going through addImage drops repeats, so {"a","b","a"} becomes {"a","b"}, in order of first
    // occurrence.
    for (const wxString& name : names) addImage(name);
}

std::optional<wxString> TwSite::getCaptionForImageName(const wxString& name) const {
    const auto found = m_imageCaptions.find(name);
    if (found == m_imageCaptions.end()) return std::nullopt;
    return found->second;
}

wxString TwSite::getCaptionOrFileNameForImageName(const wxString& name) const {
    return getCaptionForImageName(name).value_or(name);
}

void TwSite::setCaptionForImageName(const wxString& name, const std::optional<wxString>& caption) {
    if (caption)
        m_imageCaptions[name] = *caption;
    else
        m_imageCaptions.erase(name);
}

void TwSite::setImageCaptions(const std::optional<std::map<wxString, wxString>>& captions) {
    if (captions) m_imageCaptions = *captions;
}

fs::path TwSite::siteFolder() const { return TwSiteFolderForName(m_name); }

bool TwSite::moveSite() {
    wxString stored = m_settings.outputDir;
    while (stored.length() > 1 && stored.EndsWith("/")) stored.RemoveLast();
    if (stored.empty()) return true;
    const fs::path from = TwStringToPath(stored);
    // Only a folder of our own, inside Sites/, is ever moved.
    if (!TwIsStrictlyInside(from, TwDataFolder::getApplicatioSitesDirectoryAsURL())) return true;
    return moveFolderFrom(from);
}

bool TwSite::renameSite(const wxString& newName) {
    const fs::path from = siteFolder();
    const wxString oldName = m_name;
    m_name = newName;
    // siteFolder() now uses the new name. An unusable name, or a failed move of an existing
    // folder, puts the old name back. An empty from means the old name named no folder, so only
    // the name changes.
    if (siteFolder().empty() || (!from.empty() && !moveFolderFrom(from))) {
        m_name = oldName;
        return false;
    }
    return true;
}

bool TwSite::moveFolderFrom(const fs::path& from) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(from, ec))) return true;  // nothing generated yet
    const fs::path to = siteFolder();
    if (to.empty()) return false;
    // The same folder after normalisation, for example an unchanged name, needs no move.
    if (from.lexically_normal() == to.lexically_normal()) return true;
    std::string error;
    if (!TwMoveSiteFolder(from, to, &error)) {
        wxLogError("Error renaming dir: %s", wxString::FromUTF8(error));
        return false;
    }
    // Saved file paths and outputDir are rewritten only after the move succeeded.
    TwRebaseSaveInfo(m_settings.saveInfo, from, to);
    m_settings.outputDir = TwPathToString(to);
    return true;
}

bool TwSite::deleteSiteFolder() {
    const fs::path folder = siteFolder();
    std::error_code ec;
    if (folder.empty() || !fs::exists(fs::symlink_status(folder, ec))) return true;
    std::string error;
    if (!TwRemoveTreeInsideDataFolder(folder, &error)) {
        wxLogWarning("Cannot delete the site folder: %s", wxString::FromUTF8(error));
        return false;
    }
    return true;
}
