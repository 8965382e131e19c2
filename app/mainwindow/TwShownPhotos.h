// What the photo grid shows: the photos of the selected site, in the site's
// order and titled by their captions, or else a photo-source album; and which
// of them are selected. A site and an album are never shown at once.
#pragma once

#include "TwImageLibraryRef.h"
#include "TwMainWindowNotifier.h"
#include "TwPhotoList.h"
#include "TwSiteCollection.h"

#include <wx/string.h>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

class TwImageLibrary;

// A site photo's tooltip in the grid: when it was taken and with what
// camera, a line each; empty when its file recorded neither.
wxString TwPhotoToolTip(const TwImageLibraryRef& photo);

class TwShownPhotos {
public:
    TwShownPhotos(TwImageLibrary& library, const TwMainWindowNotifier& notify) : m_library(library), m_notify(notify) {}

    const TwSiteCollection::Object& site() const { return m_site; }
    const std::vector<TwImageLibraryRef>& photos() const { return m_photos; }
    // None while a site or nothing is shown.
    const TwPhotoList* album() const { return m_album.get(); }
    std::size_t count() const { return m_album ? m_album->size() : m_photos.size(); }
    const std::set<std::size_t>& selection() const { return m_selection; }

    // The site (or nothing) with no photo selected.
    void showSite(TwSiteCollection::Object site);
    void showAlbum(std::shared_ptr<const TwPhotoList> album);
    // The site's photos again, after it changed; the selection keeps what
    // still exists.
    void reload();
    // Sets the selection without telling the view; indexes past the shown
    // photos are left out.
    void select(const std::set<std::size_t>& selection);
    // The site photo's title from its caption, after the caption changed.
    void retitle(std::size_t index);

    // The selection as library names (site photos) or as photo-source photos
    // (an album); each is empty for the other.
    std::vector<wxString> selectedNames() const;
    std::vector<TwPhotoLibraryRef> selectedSourcePhotos() const;
    std::vector<std::filesystem::path> selectedFiles() const;
    // "3 of 5 selected", "1 image", "5 images".
    wxString label() const;

private:
    TwImageLibrary& m_library;
    const TwMainWindowNotifier& m_notify;
    TwSiteCollection::Object m_site;
    std::vector<TwImageLibraryRef> m_photos;
    std::shared_ptr<const TwPhotoList> m_album;
    std::set<std::size_t> m_selection;
};
