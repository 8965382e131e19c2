/*
 * Changes the order and membership of the shown site's photos. Each change ends caption editing,
 * takes a TwSiteUndoState before writing the site, records an undo step, saves, and reloads the
 * shown photos. Moves and sorts work on file names: a move reorders the shown names and writes
 * that order back into the site's own list through TwWriteBackShownOrder, and the selection is
 * then rebuilt by name.
 */
#include "TwSitePhotoArranger.h"

#include "TwPhotoReorder.h"

#include <algorithm>

bool TwSitePhotoArranger::move(const std::set<std::size_t>& indexes, std::size_t destination) {
    const TwSiteCollection::Object& site = m_shown.site();
    if (!site || indexes.empty()) return false;
    std::vector<wxString> shown;
    for (const TwImageLibraryRef& photo : m_shown.photos()) shown.push_back(photo.fileName);
    // An unchanged result, such as dropping a block where it already is, makes the move a no-op,
    // and nothing is recorded or saved.
    const std::vector<wxString> moved = TwMoveBlock(shown, indexes, destination);
    if (moved == shown) return false;
    m_captions.endEditing();
    const TwSiteUndoState before = TwSiteUndoState::of(*site);
    site->setAllImages(TwWriteBackShownOrder(site->images(), moved));
    m_history.changed(site, TwSiteUndoPart::Photos, before, indexes.size() == 1 ? "Move Photo" : "Move Photos");
    m_saver.save();
    // The moved photos stay selected at their new places.
    std::set<wxString> movedNames;
    // Names are taken from the order before the move, since the indexes refer to it; indexes past
    // the end are skipped.
    for (std::size_t i : indexes) {
        if (i < shown.size()) movedNames.insert(shown[i]);
    }
    reloadSelecting(movedNames);
    return true;
}

bool TwSitePhotoArranger::sort(TwPhotoSortKey key) {
    const TwSiteCollection::Object& site = m_shown.site();
    // Sorting is refused while an album is shown, and the result is compared with the site's own
    // list rather than the shown one.
    if (!site || m_shown.album()) return false;
    const std::vector<wxString> sorted = TwSortedSitePhotos(*site, m_shown.photos(), key);
    if (sorted == site->images()) return false;
    m_captions.endEditing();
    // The selection is captured as names before the change, because sorting leaves its indexes
    // pointing at other photos.
    const std::vector<wxString> selected = m_shown.selectedNames();
    const TwSiteUndoState before = TwSiteUndoState::of(*site);
    site->setAllImages(sorted);
    m_history.changed(site, TwSiteUndoPart::Photos, before, TwPhotoSortActionName(key));
    m_saver.save();
    reloadSelecting({selected.begin(), selected.end()});
    return true;
}

void TwSitePhotoArranger::reloadSelecting(const std::set<wxString>& names) {
    m_shown.reload();
    std::set<std::size_t> selection;
    for (std::size_t i = 0; i < m_shown.photos().size(); ++i) {
        // A photo keeps its selection wherever it moved; a name that is no longer shown simply
        // drops out.
        if (names.count(m_shown.photos()[i].fileName)) selection.insert(i);
    }
    m_shown.select(selection);
    m_notify.photos();
    m_notify.state();
}

// The block rule counts the destination among the positions before the
// move: one place later is one past the block's last photo.
bool TwSitePhotoArranger::moveSelection(TwPhotoStep step) {
    const std::set<std::size_t>& selected = m_shown.selection();
    if (selected.empty() || m_shown.album()) return false;
    const std::size_t first = *selected.begin();
    const std::size_t last = *selected.rbegin();
    std::size_t destination = 0;
    switch (step) {
        // With photos 2 and 3 selected, Earlier gives destination 1, and Later gives 5 (last + 2,
        // capped at the count), which lands the block one place later.
        case TwPhotoStep::Earlier: destination = first == 0 ? 0 : first - 1; break;
        case TwPhotoStep::Later: destination = std::min(last + 2, m_shown.count()); break;
        case TwPhotoStep::ToStart: destination = 0; break;
        case TwPhotoStep::ToEnd: destination = m_shown.count(); break;
    }
    // The selection is copied so that move works on a set its own reload and reselect cannot
    // change underneath it.
    return move(std::set<std::size_t>(selected), destination);
}

void TwSitePhotoArranger::removeSelected() {
    const TwSiteCollection::Object& site = m_shown.site();
    if (m_shown.selection().empty() || !site) return;
    if (!m_alerts.confirm("Confirm Delete", "Are you sure you want to remove this image from your site?",
                          "Remove from Site"))
        return;
    m_captions.endEditing();  // a caption typed before is a step of its own
    const TwSiteUndoState before = TwSiteUndoState::of(*site);
    // The label is chosen before removal, while the selection still has its size.
    const wxString action = m_shown.selection().size() == 1 ? "Remove Photo" : "Remove Photos";
    for (const wxString& name : m_shown.selectedNames()) site->removeImage(name);
    m_history.changed(site, TwSiteUndoPart::Photos, before, action);
    // The selection is cleared before the reload, since its indexes would point at other photos
    // afterwards.
    m_shown.select({});
    m_saver.save();
    m_shown.reload();
    m_notify.state();
}
