// Making, renaming and deleting sites from the main window. A new site is
// named in the site-name sheet (asked again until the name is usable) and
// takes the photos selected at that moment, or an album's first photos.
#pragma once

#include "TwMainWindowNotifier.h"
#include "TwPhotoCaptionEditor.h"
#include "TwPhotoLibraryTreeNode.h"
#include "TwPlatformServices.h"
#include "TwShownPhotos.h"
#include "TwSiteCollection.h"
#include "TwSiteListRows.h"
#include "TwSitePhotoAdder.h"
#include "TwSiteSaver.h"

#include <wx/string.h>

#include <optional>

class TwSiteCommands {
public:
    TwSiteCommands(TwSiteCollection& sites, const TwPlatformServices& services, TwSiteListRows& rows,
                   TwShownPhotos& shown, TwPhotoCaptionEditor& captions, TwSitePhotoAdder& adder, TwSiteSaver& saver,
                   const TwMainWindowNotifier& notify)
        : m_sites(sites), m_services(services), m_rows(rows), m_shown(shown), m_captions(captions), m_adder(adder),
          m_saver(saver), m_notify(notify) {}

    void makeSite();
    void makeSiteWithAlbum(const TwPhotoLibraryTreeNode& album);
    // False when refused (the row is edited again).
    bool renameAtRow(int row, const wxString& typed);
    // After the user confirms; row is where the site stands in the list.
    void deleteSite(TwSiteCollection::Object site, int row);  // by value: the selection lets go of it

private:
    std::optional<wxString> askNewSiteName(wxString preset);

    TwSiteCollection& m_sites;
    const TwPlatformServices& m_services;
    TwSiteListRows& m_rows;
    TwShownPhotos& m_shown;
    TwPhotoCaptionEditor& m_captions;
    TwSitePhotoAdder& m_adder;
    TwSiteSaver& m_saver;
    const TwMainWindowNotifier& m_notify;
};
