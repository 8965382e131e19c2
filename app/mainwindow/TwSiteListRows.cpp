/*
 * Keeps the sorted rows of the main window's site list and the selection, which is the shown site.
 * The constructor subscribes to two notifications: a change to the collection's array rebuilds the
 * rows and may select the site it carries, and a deselect posted from elsewhere clears the shown
 * site. Selecting a site posts that same deselect notification with this object as sender; its own
 * handler ignores it, and the photo-source list lets go of its selection.
 */
#include "TwSiteListRows.h"

#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwSiteList.h"

#include <algorithm>

TwSiteListRows::TwSiteListRows(TwSiteCollection& sites, TwShownPhotos& shown, TwPhotoCaptionEditor& captions,
                               const TwMainWindowNotifier& notify)
    : m_sites(sites), m_shown(shown), m_captions(captions), m_notify(notify) {
    // Observers are added before the first rebuild, and the destructor removes them, since the
    // lambdas capture this.
    observe();
    rebuild(nullptr);
}

TwSiteListRows::~TwSiteListRows() { TwNotificationCenter::defaultCenter().removeObserver(this); }

void TwSiteListRows::observe() {
    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
    center.addObserver(this, TW_GALLERY_ARRAY_CHANGE_NOTIFICATION, [this](const TwNotification& note) {
        rebuild(static_cast<const TwSite*>(note.object));
    });
    // The photo-source list took the selection: this list lets go of its own.
    center.addObserver(this, TW_DESELECT_ALL_TREE_ITEMS_NOTIFICATION, [this](const TwNotification& note) {
        // A notice this object posted itself, or one arriving while no site is shown, changes
        // nothing.
        if (note.object == this || !m_shown.site()) return;
        m_captions.endEditing();
        m_shown.showSite(nullptr);
        m_notify.sites();
    });
}

wxString TwSiteListRows::title(int row) const {
    if (row == 0) return kTwSitesHeader;
    const auto site = siteAt(row);
    return site ? site->name() : wxString();
}

TwSiteCollection::Object TwSiteListRows::siteAt(int row) const {
    // Row 0 and any row past the last site give null; with three sites, rows 1 to 3 map to
    // m_rows[0] to m_rows[2] and count() is 4.
    if (row < 1 || row > static_cast<int>(m_rows.size())) return nullptr;
    return m_rows[static_cast<std::size_t>(row - 1)];
}

int TwSiteListRows::selectedRow() const {
    if (!m_shown.site()) return -1;
    const auto it = std::find(m_rows.begin(), m_rows.end(), m_shown.site());
    // The index is shifted by one for the header, so the site at m_rows[2] is row 3.
    return it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin()) + 1;
}

void TwSiteListRows::rebuild(const TwSite* selectAfter) {
    m_rows = TwSortedSites(m_sites);
    if (selectAfter) {
        for (const auto& site : m_rows) {
            // A site that is already shown is not selected again, so no extra deselect notice is
            // posted.
            if (site.get() == selectAfter && site != m_shown.site()) selectSite(site);
        }
    }
    // This runs after any reselection, so a shown site that was removed from the collection is let
    // go of.
    if (m_shown.site() && !TwIsListedSite(m_sites, m_shown.site().get())) m_shown.showSite(nullptr);
    m_notify.sites();
}

void TwSiteListRows::select(int row) {
    const auto site = siteAt(row);
    // This returns early only when that site is already shown with no album; otherwise the
    // selection runs again.
    if (site == m_shown.site() && !m_shown.album()) return;
    selectSite(site);
    m_notify.sites();
}

// Shows the site (or nothing) and tells the photo-source list to let go of
// its selection.
void TwSiteListRows::selectSite(TwSiteCollection::Object site) {
    m_captions.endEditing();
    m_shown.showSite(std::move(site));
    TwNotificationCenter::defaultCenter().postObject(TW_DESELECT_ALL_TREE_ITEMS_NOTIFICATION, this, TwDelivery::Soon);
}

void TwSiteListRows::selectNamed(const wxString& name) {
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i]->name() == name) return select(static_cast<int>(i) + 1);
    }
}

std::vector<wxString> TwSiteListRows::otherSiteNames() const {
    std::vector<wxString> names;
    for (const auto& site : m_rows) {
        if (site != m_shown.site()) names.push_back(site->name());
    }
    return names;
}
