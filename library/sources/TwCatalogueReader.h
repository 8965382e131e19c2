// The readers of the two photo applications' catalogues: AlbumData.xml of
// the photo library ("IPHOTO") and ApertureData.xml of the first
// professional library ("APERTURE"). Image entries of "Master Image List"
// become photos; each album with keys becomes a row, except the master
// album, whose photos the root shows.
#pragma once

#include "TwPhotoSourceReader.h"

#include <filesystem>

class TwCatalogueReader : public TwPhotoSourceReader {
public:
    // kind: IPhoto or Aperture.
    TwCatalogueReader(TwPhotoSourceKind kind, std::filesystem::path catalogue)
        : m_kind(kind), m_pathToLibrary(std::move(catalogue)) {}

    TwPhotoSourceKind kind() const override { return m_kind; }
    TwPhotoSourceTree read(const TwCancelCheck& cancelled, TwSourceReadReport& report) const override;

    static constexpr long kMasterAlbumId = 999000;                         // the photo library's
    static constexpr const char* kMasterAlbumName = "Aperture Library";   // the professional one's

private:
    TwPhotoSourceKind m_kind;
    std::filesystem::path m_pathToLibrary;
};

// The catalogue of the first "*.aplibrary" entry of the Pictures folder
// (in name order) that holds an ApertureData.xml file; empty when none.
std::filesystem::path TwFindApertureCatalogue(const std::filesystem::path& pictures);
