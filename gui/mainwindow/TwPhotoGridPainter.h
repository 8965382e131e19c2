// How the photo grid looks: its dark background, the text of an empty
// grid, a cell (selection, thumbnail or its placeholder, title, focus ring)
// and the mark where dragged photos will land. Sizes follow the screen's
// pixel density, colours the system's highlight.
#pragma once

#include "TwPhotoGridThumbnails.h"
#include "TwPhotoGridTitles.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDC;
class wxWindow;

struct TwGridCellLook {
    const wxString& title;
    bool selected = false;
    bool focused = false;  // the focus ring: the grid has the focus and this is its item
    TwGridThumbnail thumbnail;
};

class TwPhotoGridPainter {
public:
    static const wxColour kBackground;

    // Clears dc to the background.
    TwPhotoGridPainter(const wxWindow& grid, wxDC& dc, TwPhotoGridTitles& titles);

    void drawEmptyText(const wxString& text);
    void drawCell(std::size_t index, const wxRect& cell, int thumbSide, const TwGridCellLook& look);
    // Before the cell, or after it (the last one).
    void drawInsertionMark(const wxRect& cell, bool after);

private:
    void drawMissingFile(const wxRect& box);

    const wxWindow& m_grid;
    wxDC& m_dc;
    TwPhotoGridTitles& m_titles;
    const wxColour m_highlight;
    const wxColour m_selectionFill;
    const wxColour m_selectedTitle;
    const wxColour m_mark;  // the focus ring and the insertion mark
};
