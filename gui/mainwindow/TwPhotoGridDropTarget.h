// What the photo grid takes when something is dropped on it: files from
// the file manager, and photos dragged from the program's photo sources
// (private data). Moving the grid's own photos is a reorder the grid does
// itself, without the desktop's drag and drop.
#pragma once

#include <wx/dnd.h>

class TwPhotoGrid;

class TwPhotoGridDropTarget : public wxDropTarget {
public:
    explicit TwPhotoGridDropTarget(TwPhotoGrid* grid);

    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;

private:
    TwPhotoGrid* m_grid;
    wxFileDataObject* m_files = nullptr;       // owned by the composite data object
    wxCustomDataObject* m_private = nullptr;  // owned by the composite data object
};
