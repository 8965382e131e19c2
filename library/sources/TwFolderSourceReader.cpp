#include "TwFolderSourceReader.h"

#include "TwAlbumMap.h"
#include "TwDataFolder.h"
#include "TwPhotoFolder.h"

namespace fs = std::filesystem;

TwFolderSourceReader TwFolderSourceReader::pictures(const fs::path& picturesFolder) {
    return TwFolderSourceReader(TwPhotoSourceKind::Pictures, {picturesFolder}, true);
}

TwFolderSourceReader TwFolderSourceReader::photoBooth(const fs::path& picturesFolder) {
    return TwFolderSourceReader(TwPhotoSourceKind::PhotoBooth,
                                {picturesFolder / "Photo Booth", picturesFolder / "Photo Booth Library" / "Pictures",
                                 picturesFolder / "Webcam"},
                                false);
}

namespace {

// Adds the listed photos to the map; false when cancelled.
bool addPhotos(TwAlbumMap& map, const std::vector<fs::path>& files, std::vector<std::uint32_t>& positions,
               const TwCancelCheck& cancelled) {
    for (const fs::path& file : files) {
        TwPhotoLibraryRef ref;
        ref.fullSizePath = file.native();
        positions.push_back(map.addPhoto(std::move(ref)));
        if (cancelled()) return false;
    }
    return true;
}

}  // namespace

TwPhotoSourceTree TwFolderSourceReader::read(const TwCancelCheck& cancelled, std::string& problem) const {
    TwFolderListing listing;
    bool listed = false;
    std::string why;
    for (const fs::path& folder : m_folders) {
        if (cancelled()) return nullptr;
        std::error_code ec;
        if (!fs::exists(folder, ec)) continue;
        if ((listed = TwListPhotoFolder(folder, listing, why))) break;
    }
    if (!listed) problem = why;
    if (!listed || cancelled()) return nullptr;

    TwAlbumMap map(m_kind);
    std::vector<std::uint32_t> top;
    if (!addPhotos(map, listing.photos, top, cancelled)) return nullptr;
    map.setCompleteList(std::move(top));
    if (m_subFoldersAsAlbums) {
        for (const fs::path& folder : listing.subFolders) {
            TwFolderListing inner;
            std::string ignored;  // an unreadable sub-folder is simply not an album
            if (!TwListPhotoFolder(folder, inner, ignored) || inner.photos.empty()) continue;
            std::vector<std::uint32_t> positions;
            if (!addPhotos(map, inner.photos, positions, cancelled)) return nullptr;
            map.setAlbum(TwPathToString(folder.filename()), std::move(positions));
        }
    }
    return map.buildTree();
}
