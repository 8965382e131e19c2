// What a reader finds: the source's photos, its complete list, and its
// albums by name (a later album of a name replaces the earlier, unless
// added as one to keep apart). Turned into the source's tree of rows once
// reading is done.
#pragma once

#include "TwPhotoLibraryTreeNode.h"
#include "TwPhotoSource.h"

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TwAlbumMap {
public:
    explicit TwAlbumMap(TwPhotoSourceKind kind) : m_kind(kind) {}

    // Appends a photo to the store, numbering its identifier; its position.
    std::uint32_t addPhoto(TwPhotoLibraryRef photo);
    std::size_t photoCount() const { return m_store->size(); }

    void setCompleteList(std::vector<std::uint32_t> positions) { m_complete = std::move(positions); }
    void setAlbum(const wxString& name, std::vector<std::uint32_t> positions);
    // An album that never replaces another: a name already taken gets
    // " (2)", " (3)", ... added.
    void addAlbum(const wxString& name, std::vector<std::uint32_t> positions);
    std::size_t albumCount() const { return m_albums.size(); }

    // The root with one row per album: the source's special albums first, in
    // the order they were met, then the others sorted by name without
    // regard to case. The map is empty afterwards.
    TwPhotoSourceTree buildTree();

private:
    struct Album {
        wxString name;
        std::vector<std::uint32_t> positions;
    };

    TwPhotoSourceKind m_kind;
    std::shared_ptr<TwPhotoStore> m_store = std::make_shared<TwPhotoStore>();
    std::vector<std::uint32_t> m_complete;
    std::vector<Album> m_albums;           // in the order first met
    std::map<wxString, std::size_t> m_byName;
};

// Order of names in listings and album rows: without regard to case, and by
// the exact text among equals, so an order never depends on the disk.
bool TwNameLess(const wxString& a, const wxString& b);
