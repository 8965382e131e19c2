/*
 * Gathers a source's photos into a shared store, and its albums as lists of positions in that
 * store, then turns them into a tree of rows in one step. Readers call addPhoto, setCompleteList
 * and setAlbum or addAlbum while reading. buildTree hands the store to the root and to every album
 * row, replaces it with a fresh one and clears the albums, so the map can be filled again.
 */
#include "TwAlbumMap.h"

#include <algorithm>

// Names are compared without case first. Only names equal apart from case fall back to the exact
// comparison, so "a" and "A" still have a fixed order.
bool TwNameLess(const wxString& a, const wxString& b) {
    const int folded = a.CmpNoCase(b);
    return folded != 0 ? folded < 0 : a.Cmp(b) < 0;
}

std::uint32_t TwAlbumMap::addPhoto(TwPhotoLibraryRef photo) {
    // The identifier number is the store size before the push, so the first photo gets 0 and the
    // returned position always equals uidNumber.
    photo.uidPrefix = TwPhotoSourceInfoOf(m_kind).uidPrefix;
    photo.uidNumber = static_cast<std::uint32_t>(m_store->size());
    m_store->push_back(std::move(photo));
    return static_cast<std::uint32_t>(m_store->size() - 1);
}

void TwAlbumMap::setAlbum(const wxString& name, std::vector<std::uint32_t> positions) {
    const auto found = m_byName.find(name);
    // A repeated name replaces the earlier album's photos in place, so the album keeps its
    // first-met position in m_albums.
    if (found != m_byName.end()) {
        m_albums[found->second].positions = std::move(positions);
        return;
    }
    m_byName.emplace(name, m_albums.size());
    m_albums.push_back(Album{name, std::move(positions)});
}

void TwAlbumMap::addAlbum(const wxString& name, std::vector<std::uint32_t> positions) {
    wxString unique = name;
    // Numbers always build on the original name: with "Trip" and "Trip (2)" taken, the loop tries
    // "Trip (2)", then "Trip (3)", and stores "Trip (3)".
    for (int number = 2; m_byName.count(unique); ++number) unique = wxString::Format("%s (%d)", name, number);
    setAlbum(unique, std::move(positions));
}

namespace {

// Returns the icon of the special album whose name matches exactly, or null. Entries without a
// name never match.
const char* specialIcon(const TwPhotoSourceInfo& info, const wxString& name) {
    for (const TwSpecialAlbum& special : info.specialAlbums)
        if (special.name && name == wxString::FromUTF8(special.name)) return special.icon;
    return nullptr;
}

}  // namespace

TwPhotoSourceTree TwAlbumMap::buildTree() {
    const TwPhotoSourceInfo& info = TwPhotoSourceInfoOf(m_kind);
    // Every photo list built below shares this store as const, so the rows keep it alive after the
    // map switches to a fresh, empty store.
    const std::shared_ptr<const TwPhotoStore> store = std::move(m_store);
    m_store = std::make_shared<TwPhotoStore>();

    auto root = TwPhotoLibraryTreeNode::nodeDataWithName(wxString::FromUTF8(info.rootName));
    root->dataPointer = TwPhotoList(store, std::move(m_complete));
    root->editable = false;
    root->acceptsDragDrop = false;
    if (info.folderSource) {
        // A folder's own photos make a site too; its sub-folders, when it
        // has any, open below it.
        root->canShowSubMenu = true;
        // A folder source expands only when it has sub-folders; without any, the root hides its
        // arrow.
        root->container = root->expandable = !m_albums.empty();
        root->dontShowArrow = m_albums.empty();
    } else {
        root->canShowSubMenu = false;
    }

    std::vector<std::shared_ptr<TwPhotoLibraryTreeNode>> special;
    std::vector<std::shared_ptr<TwPhotoLibraryTreeNode>> others;
    for (Album& album : m_albums) {
        auto node = TwPhotoLibraryTreeNode::nodeDataWithName(album.name);
        node->dataPointer = TwPhotoList(store, std::move(album.positions));
        node->expandable = node->editable = node->container = node->acceptsDragDrop = false;
        node->canShowSubMenu = true;
        if (const char* icon = specialIcon(info, album.name)) {
            node->image = icon;
            special.push_back(std::move(node));
        } else {
            node->image = info.albumIcon;
            others.push_back(std::move(node));
        }
    }
    // Only the ordinary albums are sorted. The special ones go first, in the order they were met.
    std::stable_sort(others.begin(), others.end(),
                     [](const auto& a, const auto& b) { return TwNameLess(a->name, b->name); });
    for (auto& node : special) root->children.push_back(std::move(node));
    for (auto& node : others) root->children.push_back(std::move(node));
    // The positions were already moved into the rows. Clearing the name index as well lets the
    // next read start without old albums.
    m_albums.clear();
    m_byName.clear();
    m_complete.clear();
    return root;
}
