// Where the photo grid puts its cells: the thumbnail box grows with the
// zoom, as many columns as fit, the spare width spread between them, one
// row of cells after the other, scrolled by a pixel offset.
#pragma once

#include <wx/gdicmn.h>

#include <cstddef>

class wxWindow;

struct TwPhotoGridLayout {
    // The grid's layout now: its size, font and pixel density.
    static TwPhotoGridLayout measure(const wxWindow& grid, double zoom, std::size_t count, int scroll);

    wxRect itemRect(std::size_t index) const;  // in window coordinates
    int indexAt(const wxPoint& point) const;    // -1 outside items
    // Where photos dropped at point go: before the item whose left half
    // holds it, after the row's last item past its middle.
    std::size_t insertionIndexAt(const wxPoint& point) const;
    int contentHeight() const { return 2 * margin + rows * cellH; }
    int maxScroll() const;
    // The rows in view; first > last when there are none.
    int firstVisibleRow() const;
    int lastVisibleRow() const;
    // The item at a row and column; count or more past the last one.
    std::size_t indexOf(int row, int column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
    }

    int thumb = 0;  // thumbnail box side
    int cellW = 0, cellH = 0, columns = 1, rows = 0, margin = 0;
    wxSize client;
    std::size_t count = 0;
    int scroll = 0;
};
