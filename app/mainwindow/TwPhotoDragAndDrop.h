// Photos dragged out of the photo grid or off a photo-source album's row,
// and what the grid and the site list's rows take when something is
// dropped on them. Photo-source photos stay here, under a number the drag
// data carries, until the next drag: their paths never travel in it.
#pragma once

#include "TwDropData.h"
#include "TwPhotoList.h"
#include "TwShownPhotos.h"
#include "TwSiteListRows.h"
#include "TwSitePhotoAdder.h"

#include <wx/string.h>

#include <filesystem>
#include <optional>
#include <vector>

class TwPhotoDragAndDrop {
public:
    TwPhotoDragAndDrop(TwShownPhotos& shown, const TwSiteListRows& rows, TwSitePhotoAdder& adder)
        : m_shown(shown), m_rows(rows), m_adder(adder) {}

    // Drops on the grid add to the shown site; none without one.
    bool canDropOnGrid() const { return m_shown.site() != nullptr; }
    bool dropFilesOnGrid(const std::vector<std::filesystem::path>& files);
    bool dropOnGrid(const TwDropData& data);
    // Row 0 or none refuses.
    bool canDropOnRow(int row, const TwDropData& data) const;
    bool dropOnRow(int row, const TwDropData& data);

    std::optional<wxString> payloadForSelection();
    std::optional<wxString> payloadForAlbum(const TwPhotoList& photos);

private:
    std::optional<wxString> keepSourceDrag(std::vector<TwPhotoLibraryRef> photos);
    const std::vector<TwPhotoLibraryRef>* draggedSourcePhotos(const TwDropData& data) const;

    TwShownPhotos& m_shown;
    const TwSiteListRows& m_rows;
    TwSitePhotoAdder& m_adder;
    std::vector<TwPhotoLibraryRef> m_sourceDrag;  // photo-source photos of the last drag
    unsigned long m_sourceDragNumber = 0;
};
