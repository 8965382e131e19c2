/*
 * Computes the grid's geometry from the window's size, font and pixel density, then answers where
 * cells are and which cell or insertion point lies under a point. Every answer uses the scroll
 * offset captured by measure, so a fresh layout is needed after scrolling or resizing.
 */
#include "TwPhotoGridLayout.h"

#include <wx/window.h>

#include <algorithm>
#include <cmath>

TwPhotoGridLayout TwPhotoGridLayout::measure(const wxWindow& grid, double zoom, std::size_t count, int scroll) {
    TwPhotoGridLayout l;
    l.client = grid.GetClientSize();
    l.count = count;
    l.scroll = scroll;
    // Zoom 0 gives a 64 DIP box and 1 gives 320. For example, 0.34 gives lround(151.04) = 151 DIP.
    l.thumb = grid.FromDIP(static_cast<int>(std::lround(64 + zoom * (320 - 64))));
    l.margin = grid.FromDIP(10);
    const int titleH = grid.GetCharHeight() + grid.FromDIP(6);
    l.cellW = l.thumb + grid.FromDIP(16);
    l.cellH = l.thumb + grid.FromDIP(12) + titleH;
    const int width = l.client.x - 2 * l.margin;
    // There is at least one column, even when the window is narrower than one cell.
    l.columns = std::max(1, width / l.cellW);
    // Rows round up: 10 items in 4 columns take 3 rows.
    l.rows = static_cast<int>((count + static_cast<std::size_t>(l.columns) - 1) / static_cast<std::size_t>(l.columns));
    return l;
}

wxRect TwPhotoGridLayout::itemRect(std::size_t index) const {
    const int column = static_cast<int>(index % static_cast<std::size_t>(columns));
    const int row = static_cast<int>(index / static_cast<std::size_t>(columns));
    // Spread the spare width between the columns.
    const int spare = std::max(0, client.x - 2 * margin - columns * cellW);
    const int gap = columns > 1 ? spare / columns : 0;
    // Each column gets half a gap on both sides, so the columns spread evenly over the spare
    // width.
    return wxRect(margin + column * (cellW + gap) + gap / 2, margin + row * cellH - scroll, cellW, cellH);
}

int TwPhotoGridLayout::indexAt(const wxPoint& point) const {
    for (std::size_t i = 0; i < count; ++i) {
        const wxRect r = itemRect(i);
        // Items come in row order, so the scan stops at the first cell that starts below the
        // point.
        if (r.y > point.y) break;
        if (r.Contains(point)) return static_cast<int>(i);
    }
    return -1;
}

std::size_t TwPhotoGridLayout::insertionIndexAt(const wxPoint& point) const {
    if (count == 0) return 0;
    // Points above or below the content are clamped to the first or last row.
    const int row = std::clamp((point.y + scroll - margin) / cellH, 0, std::max(0, rows - 1));
    std::size_t index = indexOf(row, 0);
    for (int column = 0; column < columns && index < count; ++column, ++index) {
        const wxRect r = itemRect(index);
        if (point.x < r.x + r.width / 2) return index;
    }
    // The point lies past the middle of every cell in its row, so the photos go after the row's
    // last item; a short last row gives count.
    return std::min(index, count);
}

int TwPhotoGridLayout::maxScroll() const { return std::max(0, contentHeight() - client.y); }

int TwPhotoGridLayout::firstVisibleRow() const { return std::max(0, (scroll - margin) / cellH); }

int TwPhotoGridLayout::lastVisibleRow() const { return std::min(rows - 1, (scroll + client.y - margin) / cellH); }
