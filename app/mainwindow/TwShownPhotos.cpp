/*
 * Holds what the grid shows: a site's photos fetched from the library, or a shared album, together
 * with the selected indexes into whichever one is shown. The selection accessors read m_photos for
 * a site and the album for an album, so every selected index must stay below count(). Changes are
 * announced through the notifier, except select(), which leaves that to the caller.
 */
#include "TwShownPhotos.h"

#include "TwImageLibrary.h"

namespace fs = std::filesystem;

void TwShownPhotos::showSite(TwSiteCollection::Object site) {
    m_site = std::move(site);
    // Showing a site drops any album, and the selection is cleared before reload reads it.
    m_album.reset();
    m_selection.clear();
    reload();
    m_notify.state();
}

void TwShownPhotos::showAlbum(std::shared_ptr<const TwPhotoList> album) {
    m_site = nullptr;
    m_photos.clear();
    m_selection.clear();
    m_album = std::move(album);
    m_notify.photos();
    m_notify.state();
    m_notify.sites();
}

void TwShownPhotos::reload() {
    m_photos.clear();
    if (m_site) {
        m_photos = m_library.getArrayOfImagesByFileName(m_site->images());
        // Titles come from the site's caption or file name, replacing whatever the library gave.
        for (TwImageLibraryRef& ref : m_photos) ref.title = m_site->getCaptionOrFileNameForImageName(ref.fileName);
    }
    // Example: with selection {1,4}, a reload down to 3 photos leaves {1}.
    std::erase_if(m_selection, [this](std::size_t i) { return i >= m_photos.size(); });
    m_notify.photos();
}

void TwShownPhotos::select(const std::set<std::size_t>& selection) {
    m_selection.clear();
    for (std::size_t i : selection) {
        // count() bounds the indexes for an album as well as for a site.
        if (i < count()) m_selection.insert(i);
    }
}

void TwShownPhotos::retitle(std::size_t index) {
    // No bounds or site check is made here; the index must be that of a shown site photo.
    TwImageLibraryRef& photo = m_photos[index];
    photo.title = m_site->getCaptionOrFileNameForImageName(photo.fileName);
}

std::vector<wxString> TwShownPhotos::selectedNames() const {
    std::vector<wxString> names;
    if (m_album) return names;
    for (std::size_t i : m_selection) names.push_back(m_photos[i].fileName);
    return names;
}

std::vector<TwPhotoLibraryRef> TwShownPhotos::selectedSourcePhotos() const {
    std::vector<TwPhotoLibraryRef> photos;
    if (!m_album) return photos;
    for (std::size_t i : m_selection) photos.push_back((*m_album)[i]);
    return photos;
}

std::vector<fs::path> TwShownPhotos::selectedFiles() const {
    std::vector<fs::path> files;
    for (std::size_t i : m_selection)
        files.push_back(m_album ? fs::path((*m_album)[i].fullSizePath) : m_photos[i].fullSizePath);
    return files;
}

wxString TwShownPhotos::label() const {
    const auto total = static_cast<long>(count());
    // With nothing selected the label gives the total alone, and 0 photos reads "0 images".
    if (!m_selection.empty()) return wxString::Format("%ld of %ld selected", static_cast<long>(m_selection.size()), total);
    if (total == 1) return wxString::Format("%ld image", total);
    return wxString::Format("%d images", static_cast<int>(total));
}

wxString TwPhotoToolTip(const TwImageLibraryRef& photo) {
    const std::string date = photo.metadata.readableDateTaken();
    const std::string camera = photo.metadata.cameraLine();
    // The newline appears only when both parts exist; otherwise the one present part, or an empty
    // string, is returned.
    return wxString::FromUTF8(date.empty() || camera.empty() ? date + camera : date + "\n" + camera);
}
