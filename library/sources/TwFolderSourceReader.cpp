/*
 * Builds the readers of the two folder sources and reads them. The Pictures reader hands its one
 * folder to TwWalkPhotoFolders, which makes the album tree. The booth reader lists the first of
 * its folders that exists and can be listed, and turns those photos into one flat list through
 * TwAlbumMap. Both readers add the folders to watch to the report, including ones that do not
 * exist yet. Each returns no tree when cancelled or when nothing can be read.
 */
#include "TwFolderSourceReader.h"

#include "TwAlbumMap.h"
#include "TwPhotoFolder.h"
#include "TwPhotoFolderWalk.h"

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

TwPhotoSourceTree TwFolderSourceReader::read(const TwCancelCheck& cancelled, TwSourceReadReport& report) const {
    // The flag set by the factories picks the path: only pictures() sets it, so every photoBooth()
    // reader takes readBooth.
    if (!m_subFoldersAsAlbums) return readBooth(cancelled, report);
    std::error_code ec;
    if (cancelled() || m_folders.empty()) return nullptr;
    if (!fs::exists(m_folders.front(), ec)) {
        // Not there (yet): watched from where it will appear.
        report.watchedFolders.push_back(m_folders.front().parent_path());
        return nullptr;
    }
    return TwWalkPhotoFolders(m_folders.front(), m_kind, cancelled, report);
}

TwPhotoSourceTree TwFolderSourceReader::readBooth(const TwCancelCheck& cancelled, TwSourceReadReport& report) const {
    TwFolderListing listing;
    std::error_code error;
    fs::path listed;
    // The Pictures folder too: a booth folder made there later is found.
    report.watchedFolders.push_back(m_folders.front().parent_path());
    for (const fs::path& folder : m_folders) {
        if (cancelled()) return nullptr;
        std::error_code ec;
        if (!fs::exists(folder, ec)) continue;
        error = TwListPhotoFolder(folder, listing);
        report.watchedFolders.push_back(folder);
        if (!error) {
            listed = folder;
            break;
        }
    }
    if (listed.empty()) {
        // The folder behind the error is the last one pushed, which is one that exists but failed
        // to list. When none of the folders exists, error stays clear and no reason is given.
        if (error) TwDescribeUnreadableFolder(report.watchedFolders.back(), error, report);
        return nullptr;
    }
    if (cancelled()) return nullptr;
    TwAlbumMap map(m_kind);
    std::vector<std::uint32_t> positions;
    for (const fs::path& file : listing.photos) {
        TwPhotoLibraryRef ref;
        ref.fullSizePath = file.native();
        positions.push_back(map.addPhoto(std::move(ref)));
        if (cancelled()) return nullptr;
    }
    map.setCompleteList(std::move(positions));
    return map.buildTree();
}
