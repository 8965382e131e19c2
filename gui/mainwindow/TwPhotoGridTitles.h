// The photo grid's titles cut to the cell's width with an ellipsis, kept
// until the width or the title changes: measuring text is the costly part
// of drawing a cell.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <optional>
#include <vector>

class wxDC;

class TwPhotoGridTitles {
public:
    struct Short {
        wxString text;
        wxSize extent;
    };

    // New items: nothing measured.
    void reset(std::size_t count) { m_titles.assign(count, std::nullopt); }
    // The item's title changed.
    void forget(std::size_t index) { m_titles[index].reset(); }
    // The title as drawn in dc's font at most width wide.
    const Short& fitted(std::size_t index, const wxString& title, wxDC& dc, int width);

private:
    std::vector<std::optional<Short>> m_titles;  // per item, as drawn at m_width
    int m_width = -1;
};
