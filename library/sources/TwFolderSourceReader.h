// The readers of the two folder sources. "PICTURES" shows the Pictures
// folder's photos and its folders that hold photos, at any depth, as a
// tree of albums (TwPhotoFolderWalk.h). "PHOTO BOOTH" lists the first booth
// folder that can be read: <Pictures>/Photo Booth, <Pictures>/Photo Booth
// Library/Pictures, then <Pictures>/Webcam, where the desktop's webcam
// program saves.
#pragma once

#include "TwPhotoSourceReader.h"

#include <filesystem>
#include <vector>

class TwFolderSourceReader : public TwPhotoSourceReader {
public:
    static TwFolderSourceReader pictures(const std::filesystem::path& picturesFolder);
    static TwFolderSourceReader photoBooth(const std::filesystem::path& picturesFolder);

    TwPhotoSourceKind kind() const override { return m_kind; }
    TwPhotoSourceTree read(const TwCancelCheck& cancelled, TwSourceReadReport& report) const override;

private:
    TwFolderSourceReader(TwPhotoSourceKind kind, std::vector<std::filesystem::path> folders, bool albums)
        : m_kind(kind), m_folders(std::move(folders)), m_subFoldersAsAlbums(albums) {}

    TwPhotoSourceTree readBooth(const TwCancelCheck& cancelled, TwSourceReadReport& report) const;

    TwPhotoSourceKind m_kind;
    std::vector<std::filesystem::path> m_folders;  // tried in order, the first listable one is read
    bool m_subFoldersAsAlbums;
};
