// The site list of the main window: its rows (TwSiteList.h) and the selected
// row, which is the site whose photos are shown. Selecting a site takes the
// selection from the photo-source list, and the photo-source list taking it
// lets go of the site.
#pragma once

#include "TwMainWindowNotifier.h"
#include "TwPhotoCaptionEditor.h"
#include "TwShownPhotos.h"
#include "TwSiteCollection.h"

#include <wx/string.h>

#include <vector>

class TwSiteListRows {
public:
    TwSiteListRows(TwSiteCollection& sites, TwShownPhotos& shown, TwPhotoCaptionEditor& captions,
                   const TwMainWindowNotifier& notify);
    ~TwSiteListRows();
    TwSiteListRows(const TwSiteListRows&) = delete;
    TwSiteListRows& operator=(const TwSiteListRows&) = delete;

    // Row 0 is the header, sites start at row 1; -1 is no row.
    int count() const { return static_cast<int>(m_rows.size()) + 1; }
    wxString title(int row) const;
    TwSiteCollection::Object siteAt(int row) const;
    int selectedRow() const;
    void select(int row);
    void selectNamed(const wxString& name);
    // The rows again from the collection; selectAfter (when listed) becomes
    // the selected site, and a selected site that is gone is let go of.
    void rebuild(const TwSite* selectAfter);

    // The row the site list's context menu belongs to (-1: none).
    void setRightClickRow(int row) { m_rightClickRow = row; }
    int rightClickRow() const { return m_rightClickRow; }

    // Every site but the shown one, in list order.
    std::vector<wxString> otherSiteNames() const;

private:
    void observe();
    void selectSite(TwSiteCollection::Object site);

    TwSiteCollection& m_sites;
    TwShownPhotos& m_shown;
    TwPhotoCaptionEditor& m_captions;
    const TwMainWindowNotifier& m_notify;
    std::vector<TwSiteCollection::Object> m_rows;
    int m_rightClickRow = -1;
};
