#include "TwSiteCommands.h"

#include "TwSiteNames.h"
#include "TwSourcePhotosToSite.h"

// The site-name sheet until it gives a usable name (cleaned) or is cancelled.
std::optional<wxString> TwSiteCommands::askNewSiteName(wxString preset) {
    for (;;) {
        const std::optional<wxString> typed = m_services.siteName.askSiteName(preset);
        if (!typed) return std::nullopt;
        const TwSiteNameCheck check = TwCheckSiteName(*typed, m_sites);
        if (check) return check.name;
        m_services.alerts.alert(check.title, check.message);
        preset = check.name;
    }
}

void TwSiteCommands::makeSite() {
    const std::optional<wxString> name = askNewSiteName(kTwDefaultSiteName);
    if (!name) return;
    // The photos selected now go to the new site, within the limit: library
    // photos by name, photo-source photos through the library's import.
    const std::vector<wxString> names = m_shown.selectedNames();
    const std::vector<TwPhotoLibraryRef> sourcePhotos = m_shown.selectedSourcePhotos();
    m_captions.endEditing();
    auto site = std::make_shared<TwSite>(*name);
    m_sites.addObject(site);
    m_rows.rebuild(site.get());
    if (!names.empty()) {
        m_adder.addLibraryNames(names, site);
    } else {
        m_saver.save();
        m_adder.addSourcePhotos(sourcePhotos, site);
    }
}

void TwSiteCommands::makeSiteWithAlbum(const TwPhotoLibraryTreeNode& album) {
    const std::optional<wxString> name = askNewSiteName(TwSiteNameForAlbum(album));
    if (!name) return;
    m_captions.endEditing();
    TwAlbumSite made = TwMakeSiteFromAlbum(album, *name, m_sites);
    if (!made.site) return;
    m_rows.rebuild(made.site.get());
    if (!made.saveError.empty()) m_saver.save();  // tries again; says so once when it fails
    // Every photo of the album is offered: the site takes them as they are
    // read, and the rest are reported as over the limit.
    m_adder.addSourcePhotos(album.dataPointer.first(album.dataPointer.size()), made.site);
}

bool TwSiteCommands::renameAtRow(int row, const wxString& typed) {
    const auto site = m_rows.siteAt(row);
    if (!site) return false;
    TwSiteNameCheck check = TwCheckSiteName(typed, m_sites);
    if (check.problem == TwSiteNameCheck::Problem::Empty) return false;  // ignored: the old name stays
    // Its own name, or a change of its letter case, is no clash.
    if (check.problem == TwSiteNameCheck::Problem::Exists && m_sites.getSiteByName(check.name) == site)
        check.problem = TwSiteNameCheck::Problem::None;
    if (!check) {
        m_services.alerts.alert(check.title, check.message);
        m_notify.beginEditingSiteName(row);
        return false;
    }
    if (check.name == site->name()) return true;
    const wxString oldName = site->name();
    if (!site->renameSite(check.name)) {
        m_services.alerts.alert("Oh no!", "The site's folder could not be renamed, so the site keeps its name.");
        return false;
    }
    if (!m_saver.save()) site->renameSite(oldName);  // back where the stored list expects it
    m_rows.rebuild(nullptr);
    m_notify.state();
    return true;
}

void TwSiteCommands::deleteSite(TwSiteCollection::Object site, int row) {
    if (!m_services.alerts.confirm("Confirm Delete", "Are you sure you want to delete this site?", "Delete Site"))
        return;
    const bool wasSelected = site == m_shown.site();
    if (wasSelected) {
        m_captions.discard();
        m_shown.showSite(nullptr);
    }
    m_sites.removeObject(site.get());
    const bool saved = m_saver.save();
    // The folder goes only once the site is gone from the stored list.
    if (saved) site->deleteSiteFolder();
    m_rows.rebuild(nullptr);
    if (wasSelected) {
        const int lastRow = m_rows.count() - 1;
        m_rows.select(row >= lastRow ? row - 1 : row);
    }
    m_notify.state();
}
