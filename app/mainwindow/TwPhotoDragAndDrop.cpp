/*
 * Turns drops onto the photo grid or a site row into additions through the photo adder, and builds
 * payloads for drags out of the grid or an album row. Site photos travel by name inside the
 * payload; photo-source photos stay here in m_sourceDrag and the payload carries only a counter,
 * so a drop counts only while it names the latest drag.
 */
#include "TwPhotoDragAndDrop.h"

#include "TwPhotoDragPayload.h"

bool TwPhotoDragAndDrop::dropFilesOnGrid(const std::vector<std::filesystem::path>& files) {
    if (!m_shown.site()) return false;
    m_adder.addFiles(files, m_shown.site());
    return true;
}

bool TwPhotoDragAndDrop::dropOnGrid(const TwDropData& data) {
    if (!m_shown.site() || data.plainTextOnly) return false;
    // Without a private payload the drop is taken as files; with one, names of site photos are
    // refused here and only source photos are added.
    if (!data.photoDrag) return dropFilesOnGrid(data.files);
    // Photos of the grid itself are moved by the grid (a reorder).
    const std::vector<TwPhotoLibraryRef>* photos = draggedSourcePhotos(data);
    if (!photos) return false;
    m_adder.addSourcePhotos(*photos, m_shown.site());
    return true;
}

// The photo-source photos a drop names: only those of this window's
// latest drag.
const std::vector<TwPhotoLibraryRef>* TwPhotoDragAndDrop::draggedSourcePhotos(const TwDropData& data) const {
    if (!data.photoDrag) return nullptr;
    const std::optional<TwPhotoDragPayload> payload = TwDecodePhotoDrag(*data.photoDrag);
    // A payload of site-photo names or of an older drag gives nothing; after two drags the counter
    // is 2, so a payload still carrying 1 is refused.
    if (!payload || !payload->sourceDrag || *payload->sourceDrag != m_sourceDragNumber || m_sourceDrag.empty())
        return nullptr;
    return &m_sourceDrag;
}

bool TwPhotoDragAndDrop::canDropOnRow(int row, const TwDropData& data) const {
    if (!m_rows.siteAt(row) || data.plainTextOnly) return false;
    if (data.photoDrag) {
        const std::optional<TwPhotoDragPayload> payload = TwDecodePhotoDrag(*data.photoDrag);
        // A source drag needs the kept photos; a names drag needs at least one name.
        return payload && (payload->sourceDrag ? draggedSourcePhotos(data) != nullptr : !payload->names.empty());
    }
    return !data.files.empty();
}

bool TwPhotoDragAndDrop::dropOnRow(int row, const TwDropData& data) {
    if (!canDropOnRow(row, data)) return false;
    const auto target = m_rows.siteAt(row);
    if (const std::vector<TwPhotoLibraryRef>* photos = draggedSourcePhotos(data)) {
        m_adder.addSourcePhotos(*photos, target);
    } else if (data.photoDrag) {
        // canDropOnRow already decoded this payload successfully, so the dereference holds.
        m_adder.addLibraryNames(TwDecodePhotoDrag(*data.photoDrag)->names, target);
    } else {
        m_adder.addFiles(data.files, target);
    }
    return true;
}

std::optional<wxString> TwPhotoDragAndDrop::payloadForSelection() {
    if (m_shown.selection().empty()) return std::nullopt;
    if (m_shown.album()) return keepSourceDrag(m_shown.selectedSourcePhotos());
    return TwEncodePhotoDrag(TwPhotoDragPayload{m_shown.selectedNames(), std::nullopt});
}

std::optional<wxString> TwPhotoDragAndDrop::payloadForAlbum(const TwPhotoList& photos) {
    // All of them: the site takes what it has room for, the rest are
    // reported as over the limit.
    return keepSourceDrag(photos.first(photos.size()));
}

std::optional<wxString> TwPhotoDragAndDrop::keepSourceDrag(std::vector<TwPhotoLibraryRef> photos) {
    if (photos.empty()) return std::nullopt;
    m_sourceDrag = std::move(photos);
    ++m_sourceDragNumber;
    return TwEncodePhotoDrag(TwPhotoDragPayload{{}, m_sourceDragNumber});
}
