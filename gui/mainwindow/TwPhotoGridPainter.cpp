/*
 * Draws a frame of the photo grid on a device context. The constructor clears it to the dark
 * backdrop and derives the selection and mark colours from the system highlight. Callers then draw
 * either the empty-state text, or cells and an insertion mark. Cells get a selection fill, a
 * thumbnail, a placeholder or a missing-file frame, a fitted title and a focus ring.
 */
#include "TwPhotoGridPainter.h"

#include "TwContrast.h"
#include "TwThemeColours.h"

#include <wx/artprov.h>
#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/string.h>
#include <wx/window.h>

#include <algorithm>
#include <vector>

// The grid keeps a dark backdrop under every theme, as photo viewers do:
// its text has AA contrast on it (7.4:1, and 4.9:1 on a placeholder), and
// the theme's highlight is lightened where it would not show.
namespace {

const wxColour kTitle(0xd1, 0xd1, 0xd1);
const wxColour kPlaceholder(0x55, 0x55, 0x55);

}  // namespace

const wxColour TwPhotoGridPainter::kBackground(0x3a, 0x3a, 0x3a);

// The selection fill is the highlight darkened. Its title colour is picked by TwReadableColour
// from white and black against that fill. The focus and insertion mark colour is picked from two
// lightened highlights against the backdrop.
TwPhotoGridPainter::TwPhotoGridPainter(const wxWindow& grid, wxDC& dc, TwPhotoGridTitles& titles)
    : m_grid(grid),
      m_dc(dc),
      m_titles(titles),
      m_highlight(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)),
      m_selectionFill(m_highlight.ChangeLightness(70)),
      m_selectedTitle(TwReadableColour(m_selectionFill, {*wxWHITE, *wxBLACK}, kTwTextContrast)),
      m_mark(TwReadableColour(kBackground, {m_highlight.ChangeLightness(140), m_highlight.ChangeLightness(170)},
                              kTwMarkContrast)) {
    m_dc.SetBackground(wxBrush(kBackground));
    m_dc.Clear();
    // Cell titles are drawn bold; drawEmptyText switches back to the plain font.
    m_dc.SetFont(m_grid.GetFont().Bold());
}

// Wrapped to the grid's width at spaces, each line centred: nothing is cut
// off in a narrow window.
void TwPhotoGridPainter::drawEmptyText(const wxString& text) {
    if (text.empty()) return;
    const wxSize client = m_grid.GetClientSize();
    m_dc.SetTextForeground(kTitle);
    m_dc.SetFont(m_grid.GetFont());
    // The wrap width leaves about 24 DIP on each side, but never drops below 120 DIP.
    const int width = std::max(m_grid.FromDIP(120), client.x - m_grid.FromDIP(48));
    std::vector<wxString> lines;
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
        wxString line;
        for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
            const wxString longer = line.empty() ? word : line + " " + word;
            // A word moves to a new line only when the line already holds one, so a single word
            // wider than the limit stays whole on its own line.
            if (!line.empty() && m_dc.GetTextExtent(longer).x > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
        }
        // An empty paragraph still adds an empty line, so blank lines in the text are kept.
        lines.push_back(line);
    }
    const int lineHeight = m_dc.GetCharHeight();
    // The block is centred vertically. For example, 3 lines of 16 pixels in a 200 pixel window
    // start at y = 76.
    int y = (client.y - lineHeight * static_cast<int>(lines.size())) / 2;
    for (const wxString& line : lines) {
        m_dc.DrawText(line, (client.x - m_dc.GetTextExtent(line).x) / 2, y);
        y += lineHeight;
    }
}

void TwPhotoGridPainter::drawCell(std::size_t index, const wxRect& cell, int thumbSide, const TwGridCellLook& look) {
    // The thumbnail box is square, centred across the cell and 6 DIP below its top. The bitmap is
    // then centred inside it, so smaller or non-square thumbnails sit in the middle.
    const wxRect box(cell.x + (cell.width - thumbSide) / 2, cell.y + m_grid.FromDIP(6), thumbSide, thumbSide);
    if (look.selected) {
        m_dc.SetPen(*wxTRANSPARENT_PEN);
        m_dc.SetBrush(wxBrush(m_selectionFill));
        // The fill is drawn first, so the thumbnail and title land on top of it.
        m_dc.DrawRoundedRectangle(wxRect(cell).Deflate(m_grid.FromDIP(2)), m_grid.FromDIP(6));
    }
    if (const wxBitmap* bitmap = look.thumbnail.bitmap) {
        m_dc.DrawBitmap(*bitmap, box.x + (box.width - bitmap->GetWidth()) / 2,
                        box.y + (box.height - bitmap->GetHeight()) / 2);
    } else if (look.thumbnail.missing) {
        drawMissingFile(box);
    } else {
        m_dc.SetPen(*wxTRANSPARENT_PEN);
        m_dc.SetBrush(wxBrush(kPlaceholder));
        // With neither a bitmap nor a missing file, a placeholder block is drawn, inset by a sixth
        // of the box on each side: 25 pixels for a 151 pixel box.
        m_dc.DrawRectangle(wxRect(box).Deflate(box.width / 6));
    }
    m_dc.SetTextForeground(look.selected ? m_selectedTitle : kTitle);
    // The title is fitted to the cell width less 8 DIP and centred using the extent that comes
    // back with it.
    const TwPhotoGridTitles::Short& title = m_titles.fitted(index, look.title, m_dc, cell.width - m_grid.FromDIP(8));
    m_dc.DrawText(title.text, cell.x + (cell.width - title.extent.x) / 2, box.GetBottom() + m_grid.FromDIP(4));
    // The focus ring is drawn last, just inside the cell edge, so it shows over the selection
    // fill.
    if (look.focused) {
        m_dc.SetPen(wxPen(m_mark, m_grid.FromDIP(2)));
        m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
        m_dc.DrawRoundedRectangle(wxRect(cell).Deflate(m_grid.FromDIP(1)), m_grid.FromDIP(6));
    }
}

// A photo whose file is missing or unreadable.
void TwPhotoGridPainter::drawMissingFile(const wxRect& box) {
    // The frame uses a dashed pen in the title colour and is inset by an eighth of the box.
    m_dc.SetPen(wxPen(kTitle, 1, wxPENSTYLE_SHORT_DASH));
    m_dc.SetBrush(wxBrush(kPlaceholder));
    const wxRect frame = wxRect(box).Deflate(box.width / 8);
    m_dc.DrawRectangle(frame);
    const wxBitmap icon = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER, m_grid.FromDIP(wxSize(32, 32)));
    // The icon sits 8 DIP below the frame's top and is drawn with its mask; the label sits 6 DIP
    // above the frame's bottom.
    m_dc.DrawBitmap(icon, frame.x + (frame.width - icon.GetWidth()) / 2, frame.y + m_grid.FromDIP(8), true);
    m_dc.SetTextForeground(kTitle);
    const wxString missing = "File missing";
    const wxSize extent = m_dc.GetTextExtent(missing);
    m_dc.DrawText(missing, frame.x + (frame.width - extent.x) / 2, frame.GetBottom() - extent.y - m_grid.FromDIP(6));
}

void TwPhotoGridPainter::drawInsertionMark(const wxRect& cell, bool after) {
    // The mark is a vertical line on the cell's left edge, or on its right edge when after is set.
    const int x = after ? cell.GetRight() : cell.x;
    m_dc.SetPen(wxPen(m_mark, m_grid.FromDIP(3)));
    m_dc.DrawLine(x, cell.y + m_grid.FromDIP(4), x, cell.GetBottom() - m_grid.FromDIP(4));
}
