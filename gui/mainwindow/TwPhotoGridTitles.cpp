/*
 * Caches each item's title, cut to the cell width with an ellipsis, together with its measured
 * size. A change of width drops every entry, and reset must size the cache before fitted is
 * called.
 */
#include "TwPhotoGridTitles.h"

#include <wx/control.h>
#include <wx/dc.h>

const TwPhotoGridTitles::Short& TwPhotoGridTitles::fitted(std::size_t index, const wxString& title, wxDC& dc,
                                                          int width) {
    if (width != m_width) {
        m_titles.assign(m_titles.size(), std::nullopt);
        m_width = width;
    }
    std::optional<Short>& fitted = m_titles[index];
    if (!fitted) {
        const wxString text = wxControl::Ellipsize(title, dc, wxELLIPSIZE_END, width);
        fitted = Short{text, dc.GetTextExtent(text)};
    }
    return *fitted;
}
