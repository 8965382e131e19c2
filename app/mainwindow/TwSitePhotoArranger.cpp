#include "TwSitePhotoArranger.h"

#include "TwPhotoReorder.h"

bool TwSitePhotoArranger::move(const std::set<std::size_t>& indexes, std::size_t destination) {
    const TwSiteCollection::Object& site = m_shown.site();
    if (!site || indexes.empty()) return false;
    std::vector<wxString> shown;
    for (const TwImageLibraryRef& photo : m_shown.photos()) shown.push_back(photo.fileName);
    const std::vector<wxString> moved = TwMoveBlock(shown, indexes, destination);
    if (moved == shown) return false;
    m_captions.endEditing();
    site->setAllImages(TwWriteBackShownOrder(site->images(), moved));
    m_saver.save();
    // The moved photos stay selected at their new places.
    std::set<wxString> movedNames;
    for (std::size_t i : indexes) {
        if (i < shown.size()) movedNames.insert(shown[i]);
    }
    m_shown.reload();
    std::set<std::size_t> selection;
    for (std::size_t i = 0; i < m_shown.photos().size(); ++i) {
        if (movedNames.count(m_shown.photos()[i].fileName)) selection.insert(i);
    }
    m_shown.select(selection);
    m_notify.photos();
    m_notify.state();
    return true;
}

void TwSitePhotoArranger::removeSelected() {
    const TwSiteCollection::Object& site = m_shown.site();
    if (m_shown.selection().empty() || !site) return;
    if (!m_alerts.confirm("Confirm Delete", "Are you sure you want to remove this image from your site?")) return;
    m_captions.discard();
    for (const wxString& name : m_shown.selectedNames()) site->removeImage(name);
    m_shown.select({});
    m_saver.save();
    m_shown.reload();
    m_notify.state();
}
