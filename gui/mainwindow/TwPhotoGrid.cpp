#include "TwPhotoGrid.h"

#include "TwDataFolder.h"
#include "TwPhotoDragPayload.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/dnd.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;

namespace {

const wxColour kBackground(0x3a, 0x3a, 0x3a);
const wxColour kTitle(0xd1, 0xd1, 0xd1);
const wxColour kPlaceholder(0x55, 0x55, 0x55);
constexpr int kAutoScrollMs = 30;

// File drops from the file manager, and photos dragged from the program's
// photo sources (private data); moving the grid's own photos is a reorder
// the grid does itself.
class GridDropTarget : public wxDropTarget {
public:
    explicit GridDropTarget(TwPhotoGrid* grid) : m_grid(grid) {
        auto* composite = new wxDataObjectComposite();
        composite->Add(m_files = new wxFileDataObject(), true);
        composite->Add(m_private = new wxCustomDataObject(wxDataFormat(kTwPhotoDragFormat)));
        SetDataObject(composite);
    }
    wxDragResult OnDragOver(wxCoord, wxCoord, wxDragResult def) override {
        return m_grid->acceptsFiles && m_grid->acceptsFiles() ? (def == wxDragMove ? wxDragCopy : def) : wxDragNone;
    }
    wxDragResult OnData(wxCoord, wxCoord, wxDragResult def) override {
        if (!GetData()) return wxDragNone;
        auto* composite = static_cast<wxDataObjectComposite*>(GetDataObject());
        if (composite->GetReceivedFormat() == wxDataFormat(kTwPhotoDragFormat)) {
            if (!m_grid->onPhotosDropped) return wxDragNone;
            m_grid->onPhotosDropped(wxString::FromUTF8(static_cast<const char*>(m_private->GetData()), m_private->GetSize()));
            return wxDragCopy;
        }
        if (composite->GetReceivedFormat() != wxDF_FILENAME || !m_grid->onFilesDropped) return wxDragNone;
        std::vector<fs::path> files;
        for (const wxString& name : m_files->GetFilenames()) files.push_back(TwStringToPath(name));
        m_grid->onFilesDropped(files);
        return def;
    }

private:
    TwPhotoGrid* m_grid;
    wxFileDataObject* m_files = nullptr;
    wxCustomDataObject* m_private = nullptr;
};

}  // namespace

TwPhotoGrid::TwPhotoGrid(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      m_autoScroll(this) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(kBackground);
    SetName("photoGrid");
    SetDropTarget(new GridDropTarget(this));
    const std::weak_ptr<int> alive = m_alive;
    m_loader = std::make_unique<TwThumbnailLoader>(2, [this, alive](const TwThumbKey& key,
                                                                    std::shared_ptr<const TwThumbPixels> pixels) {
        wxTheApp->CallAfter([this, alive, key, pixels] {
            if (alive.lock()) thumbnailArrived(key, pixels);
        });
    });

    Bind(wxEVT_PAINT, &TwPhotoGrid::onPaint, this);
    Bind(wxEVT_SIZE, &TwPhotoGrid::onSize, this);
    for (const auto type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                            wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                            wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &TwPhotoGrid::onScroll, this);
    Bind(wxEVT_MOUSEWHEEL, &TwPhotoGrid::onWheel, this);
    Bind(wxEVT_LEFT_DOWN, &TwPhotoGrid::onLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &TwPhotoGrid::onLeftDown, this);  // a double click opens nothing: a press like any other
    Bind(wxEVT_LEFT_UP, &TwPhotoGrid::onLeftUp, this);
    Bind(wxEVT_MOTION, &TwPhotoGrid::onMotion, this);
    Bind(wxEVT_RIGHT_DOWN, &TwPhotoGrid::onRightDown, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &TwPhotoGrid::onCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &TwPhotoGrid::onKey, this);
    Bind(wxEVT_CONTEXT_MENU, &TwPhotoGrid::onContextMenuKey, this);
    Bind(wxEVT_SET_FOCUS, &TwPhotoGrid::onFocus, this);
    Bind(wxEVT_KILL_FOCUS, &TwPhotoGrid::onFocus, this);
    Bind(wxEVT_TIMER, &TwPhotoGrid::onAutoScroll, this);
}

TwPhotoGrid::~TwPhotoGrid() {
    m_alive.reset();
    m_loader.reset();  // joins the workers before the window goes
}

// --- items and layout ---------------------------------------------------------

void TwPhotoGrid::setItems(std::vector<TwGridItem> items) {
    m_items = std::move(items);
    m_keys.assign(m_items.size(), std::nullopt);
    m_shortTitles.assign(m_items.size(), std::nullopt);
    m_selection.clear();
    m_focus = m_items.empty() ? -1 : std::min(std::max(m_focus, 0), static_cast<int>(m_items.size()) - 1);
    m_anchor = m_focus;
    updateScrollbar();
    Refresh();
}

void TwPhotoGrid::setTitles(const std::vector<wxString>& titles) {
    for (std::size_t i = 0; i < titles.size() && i < m_items.size(); ++i) {
        if (m_items[i].title != titles[i]) m_shortTitles[i].reset();
        m_items[i].title = titles[i];
    }
    Refresh();
}

void TwPhotoGrid::setSelection(const std::set<std::size_t>& selection) {
    m_selection.clear();
    for (std::size_t i : selection) {
        if (i < m_items.size()) m_selection.insert(i);
    }
    Refresh();
}

void TwPhotoGrid::setEmptyText(const wxString& text) {
    m_emptyText = text;
    Refresh();
}

void TwPhotoGrid::setZoom(double zoom) {
    zoom = std::clamp(zoom, 0.0, 1.0);
    if (zoom == m_zoom) return;
    m_zoom = zoom;
    updateScrollbar();
    if (m_focus >= 0) scrollToItem(static_cast<std::size_t>(m_focus));
    Refresh();
}

TwPhotoGrid::Layout TwPhotoGrid::layout() const {
    Layout l;
    l.thumb = FromDIP(static_cast<int>(std::lround(64 + m_zoom * (320 - 64))));
    l.margin = FromDIP(10);
    l.titleH = GetCharHeight() + FromDIP(6);
    l.cellW = l.thumb + FromDIP(16);
    l.cellH = l.thumb + FromDIP(12) + l.titleH;
    const int width = GetClientSize().x - 2 * l.margin;
    l.columns = std::max(1, width / l.cellW);
    l.rows = static_cast<int>((m_items.size() + static_cast<std::size_t>(l.columns) - 1) / static_cast<std::size_t>(l.columns));
    return l;
}

wxRect TwPhotoGrid::itemRect(std::size_t index) const {
    const Layout l = layout();
    const int column = static_cast<int>(index % static_cast<std::size_t>(l.columns));
    const int row = static_cast<int>(index / static_cast<std::size_t>(l.columns));
    // Spread the spare width between the columns.
    const int spare = std::max(0, GetClientSize().x - 2 * l.margin - l.columns * l.cellW);
    const int gap = l.columns > 1 ? spare / l.columns : 0;
    return wxRect(l.margin + column * (l.cellW + gap) + gap / 2, l.margin + row * l.cellH - m_scroll, l.cellW, l.cellH);
}

int TwPhotoGrid::indexAt(const wxPoint& point) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const wxRect r = itemRect(i);
        if (r.y > point.y) break;
        if (r.Contains(point)) return static_cast<int>(i);
    }
    return -1;
}

std::size_t TwPhotoGrid::insertionIndexAt(const wxPoint& point) const {
    if (m_items.empty()) return 0;
    const Layout l = layout();
    const int row = std::clamp((point.y + m_scroll - l.margin) / l.cellH, 0, std::max(0, l.rows - 1));
    std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(l.columns);
    for (int column = 0; column < l.columns && index < m_items.size(); ++column, ++index) {
        const wxRect r = itemRect(index);
        if (point.x < r.x + r.width / 2) return index;
    }
    return std::min(index, m_items.size());
}

int TwPhotoGrid::maxScroll() const {
    const Layout l = layout();
    return std::max(0, 2 * l.margin + l.rows * l.cellH - GetClientSize().y);
}

void TwPhotoGrid::updateScrollbar() {
    const Layout l = layout();
    const int total = 2 * l.margin + l.rows * l.cellH;
    m_scroll = std::clamp(m_scroll, 0, maxScroll());
    SetScrollbar(wxVERTICAL, m_scroll, GetClientSize().y, total);
}

void TwPhotoGrid::scrollTo(int y) {
    y = std::clamp(y, 0, maxScroll());
    if (y == m_scroll) return;
    m_scroll = y;
    SetScrollPos(wxVERTICAL, m_scroll);
    Refresh();
}

void TwPhotoGrid::scrollToItem(std::size_t index) {
    if (index >= m_items.size()) return;
    const wxRect r = itemRect(index);
    const int margin = layout().margin;
    if (r.y < 0) scrollTo(m_scroll + r.y - margin);
    else if (r.GetBottom() > GetClientSize().y) scrollTo(m_scroll + r.GetBottom() - GetClientSize().y + margin);
}

// --- thumbnails -------------------------------------------------------------------

const TwThumbKey& TwPhotoGrid::keyFor(std::size_t index, int size) {
    std::optional<TwThumbKey>& key = m_keys[index];
    if (!key || key->size != size) key = TwMakeThumbKey(m_items[index].image, size);
    return *key;
}

void TwPhotoGrid::thumbnailArrived(const TwThumbKey& key, std::shared_ptr<const TwThumbPixels> pixels) {
    if (pixels->rgb.empty()) {
        m_cache.insert(key, wxNullBitmap, 64);  // remembered as unreadable
    } else {
        // wxImage takes ownership of malloc'ed data.
        auto* data = static_cast<unsigned char*>(malloc(pixels->rgb.size()));
        if (!data) return;
        std::copy(pixels->rgb.begin(), pixels->rgb.end(), data);
        const wxImage image(pixels->width, pixels->height, data);
        m_cache.insert(key, wxBitmap(image), pixels->rgb.size() / 3 * 4);
    }
    // Only the cells that show this thumbnail are drawn again.
    const Layout l = layout();
    const int firstRow = std::max(0, (m_scroll - l.margin) / l.cellH);
    const int lastRow = std::min(l.rows - 1, (m_scroll + GetClientSize().y - l.margin) / l.cellH);
    const auto columns = static_cast<std::size_t>(l.columns);
    for (std::size_t i = static_cast<std::size_t>(firstRow) * columns;
         i < m_items.size() && i < static_cast<std::size_t>(lastRow + 1) * columns; ++i) {
        if (m_keys[i] && *m_keys[i] == key) RefreshRect(itemRect(i));
    }
}

// Titles cut to the cell's width with an ellipsis, kept until the width or
// the title changes: measuring text is the costly part of drawing a cell.
const TwPhotoGrid::ShortTitle& TwPhotoGrid::shortTitle(std::size_t index, wxDC& dc, int width) {
    if (width != m_shortTitleWidth) {
        m_shortTitles.assign(m_items.size(), std::nullopt);
        m_shortTitleWidth = width;
    }
    std::optional<ShortTitle>& title = m_shortTitles[index];
    if (!title) {
        const wxString text = wxControl::Ellipsize(m_items[index].title, dc, wxELLIPSIZE_END, width);
        title = ShortTitle{text, dc.GetTextExtent(text)};
    }
    return *title;
}

bool TwPhotoGrid::visibleThumbnailsReady() const {
    const Layout l = layout();
    const int firstRow = std::max(0, (m_scroll - l.margin) / l.cellH);
    const int lastRow = std::min(l.rows - 1, (m_scroll + GetClientSize().y - l.margin) / l.cellH);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < l.columns; ++column) {
            const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(l.columns) + static_cast<std::size_t>(column);
            if (i >= m_items.size()) break;
            if (!m_keys[i] || m_keys[i]->size != l.thumb) return false;
            if (m_keys[i]->exists && !m_cache.contains(*m_keys[i])) return false;
        }
    }
    return true;
}

void TwPhotoGrid::requestVisibleThumbnails() {
    const Layout l = layout();
    const int firstRow = std::max(0, (m_scroll - l.margin) / l.cellH);
    const int lastRow = std::min(l.rows - 1, (m_scroll + GetClientSize().y - l.margin) / l.cellH);
    std::vector<TwThumbKey> wanted;
    // The rows in view first, then one row either side for smooth scrolling.
    const auto add = [&](int row) {
        if (row < 0 || row >= l.rows) return;
        for (int column = 0; column < l.columns; ++column) {
            const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(l.columns) + static_cast<std::size_t>(column);
            if (i >= m_items.size()) return;
            const TwThumbKey& key = keyFor(i, l.thumb);
            if (key.exists && !m_cache.contains(key)) wanted.push_back(key);
        }
    };
    for (int row = firstRow; row <= lastRow; ++row) add(row);
    add(lastRow + 1);
    add(firstRow - 1);
    m_loader->want(wanted);
}

// --- painting -------------------------------------------------------------------

void TwPhotoGrid::onPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(kBackground));
    dc.Clear();
    const wxSize client = GetClientSize();
    if (m_items.empty()) {
        if (!m_emptyText.empty()) {
            dc.SetTextForeground(kTitle);
            dc.SetFont(GetFont());
            const wxSize extent = dc.GetMultiLineTextExtent(m_emptyText);
            dc.DrawText(m_emptyText, (client.x - extent.x) / 2, (client.y - extent.y) / 2);
        }
        return;
    }
    const Layout l = layout();
    wxFont titleFont = GetFont().Bold();
    dc.SetFont(titleFont);
    const bool focused = HasFocus();
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);

    const int firstRow = std::max(0, (m_scroll - l.margin) / l.cellH);
    const int lastRow = std::min(l.rows - 1, (m_scroll + client.y - l.margin) / l.cellH);
    const wxRegion& update = GetUpdateRegion();
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < l.columns; ++column) {
            const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(l.columns) + static_cast<std::size_t>(column);
            if (i >= m_items.size()) break;
            const wxRect cell = itemRect(i);
            if (update.Contains(cell) == wxOutRegion) continue;
            const wxRect box(cell.x + (cell.width - l.thumb) / 2, cell.y + FromDIP(6), l.thumb, l.thumb);
            if (m_selection.count(i)) {
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(wxBrush(highlight.ChangeLightness(70)));
                dc.DrawRoundedRectangle(wxRect(cell).Deflate(FromDIP(2)), FromDIP(6));
            }
            const TwThumbKey& key = keyFor(i, l.thumb);
            const wxBitmap* bitmap = key.exists ? m_cache.find(key) : nullptr;
            if (bitmap && bitmap->IsOk()) {
                dc.DrawBitmap(*bitmap, box.x + (box.width - bitmap->GetWidth()) / 2,
                              box.y + (box.height - bitmap->GetHeight()) / 2);
            } else if (!key.exists || bitmap) {
                // A photo whose file is missing or unreadable.
                dc.SetPen(wxPen(kTitle, 1, wxPENSTYLE_SHORT_DASH));
                dc.SetBrush(wxBrush(kPlaceholder));
                const wxRect frame = wxRect(box).Deflate(box.width / 8);
                dc.DrawRectangle(frame);
                const wxBitmap icon = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER, FromDIP(wxSize(32, 32)));
                dc.DrawBitmap(icon, frame.x + (frame.width - icon.GetWidth()) / 2, frame.y + FromDIP(8), true);
                dc.SetTextForeground(kTitle);
                const wxString missing = "File missing";
                const wxSize extent = dc.GetTextExtent(missing);
                dc.DrawText(missing, frame.x + (frame.width - extent.x) / 2, frame.GetBottom() - extent.y - FromDIP(6));
            } else {
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(wxBrush(kPlaceholder));
                dc.DrawRectangle(wxRect(box).Deflate(box.width / 6));
            }
            dc.SetTextForeground(m_selection.count(i) ? *wxWHITE : kTitle);
            const ShortTitle& title = shortTitle(i, dc, cell.width - FromDIP(8));
            dc.DrawText(title.text, cell.x + (cell.width - title.extent.x) / 2, box.GetBottom() + FromDIP(4));
            if (focused && static_cast<int>(i) == m_focus) {
                dc.SetPen(wxPen(highlight.ChangeLightness(140), FromDIP(2)));
                dc.SetBrush(*wxTRANSPARENT_BRUSH);
                dc.DrawRoundedRectangle(wxRect(cell).Deflate(FromDIP(1)), FromDIP(6));
            }
        }
    }
    if (m_dragging) {
        // Where the dragged photos will land.
        wxRect at = m_insertAt < m_items.size() ? itemRect(m_insertAt) : itemRect(m_items.size() - 1);
        const int x = m_insertAt < m_items.size() ? at.x : at.GetRight();
        dc.SetPen(wxPen(highlight.ChangeLightness(150), FromDIP(3)));
        dc.DrawLine(x, at.y + FromDIP(4), x, at.GetBottom() - FromDIP(4));
    }
    requestVisibleThumbnails();
}

void TwPhotoGrid::onSize(wxSizeEvent& event) {
    updateScrollbar();
    Refresh();
    event.Skip();
}

void TwPhotoGrid::onScroll(wxScrollWinEvent& event) {
    const Layout l = layout();
    const int page = GetClientSize().y;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLLWIN_TOP) scrollTo(0);
    else if (type == wxEVT_SCROLLWIN_BOTTOM) scrollTo(maxScroll());
    else if (type == wxEVT_SCROLLWIN_LINEUP) scrollTo(m_scroll - l.cellH / 3);
    else if (type == wxEVT_SCROLLWIN_LINEDOWN) scrollTo(m_scroll + l.cellH / 3);
    else if (type == wxEVT_SCROLLWIN_PAGEUP) scrollTo(m_scroll - page);
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN) scrollTo(m_scroll + page);
    else scrollTo(event.GetPosition());
}

void TwPhotoGrid::onWheel(wxMouseEvent& event) {
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
    const int step = layout().cellH / 2;
    scrollTo(m_scroll - event.GetWheelRotation() * step / std::max(1, event.GetWheelDelta()));
}

// --- selection ----------------------------------------------------------------------

void TwPhotoGrid::changeSelection(std::set<std::size_t> selection) {
    if (selection == m_selection) {
        Refresh();
        return;
    }
    m_selection = std::move(selection);
    Refresh();
    if (onSelectionChanged) onSelectionChanged(m_selection);
}

void TwPhotoGrid::moveFocus(int to, bool extend, bool keepSelection) {
    if (m_items.empty()) return;
    to = std::clamp(to, 0, static_cast<int>(m_items.size()) - 1);
    m_focus = to;
    std::set<std::size_t> selection = keepSelection ? m_selection : std::set<std::size_t>{};
    if (extend && m_anchor >= 0) {
        selection.clear();
        for (int i = std::min(m_anchor, to); i <= std::max(m_anchor, to); ++i) selection.insert(static_cast<std::size_t>(i));
    } else {
        m_anchor = to;
        if (!keepSelection) selection.insert(static_cast<std::size_t>(to));
    }
    scrollToItem(static_cast<std::size_t>(to));
    changeSelection(std::move(selection));
}

void TwPhotoGrid::onKey(wxKeyEvent& event) {
    const Layout l = layout();
    const bool shift = event.ShiftDown();
    const bool ctrl = event.ControlDown();
    const int count = static_cast<int>(m_items.size());
    const int rowsPerPage = std::max(1, GetClientSize().y / l.cellH);
    const int focus = std::max(m_focus, 0);
    switch (event.GetKeyCode()) {
        case WXK_LEFT: return moveFocus(focus - 1, shift, ctrl);
        case WXK_RIGHT: return moveFocus(m_focus < 0 ? 0 : focus + 1, shift, ctrl);
        case WXK_UP: return moveFocus(focus - l.columns, shift, ctrl);
        case WXK_DOWN: return moveFocus(m_focus < 0 ? 0 : focus + l.columns, shift, ctrl);
        case WXK_HOME: return moveFocus(0, shift, ctrl);
        case WXK_END: return moveFocus(count - 1, shift, ctrl);
        case WXK_PAGEUP: return moveFocus(focus - rowsPerPage * l.columns, shift, ctrl);
        case WXK_PAGEDOWN: return moveFocus(focus + rowsPerPage * l.columns, shift, ctrl);
        case WXK_SPACE:
            if (m_focus >= 0) {
                std::set<std::size_t> selection = m_selection;
                const auto at = static_cast<std::size_t>(m_focus);
                if (ctrl && selection.count(at)) selection.erase(at);
                else selection.insert(at);
                changeSelection(std::move(selection));
            }
            return;
        case WXK_DELETE:
        case WXK_BACK:
            if (onDeleteKey && !m_selection.empty()) onDeleteKey();
            return;
        case WXK_ESCAPE:
            if (m_dragging) endDrag(false);
            else changeSelection({});
            return;
        case 'A':
            if (ctrl && !shift && !event.AltDown()) {
                std::set<std::size_t> all;
                for (std::size_t i = 0; i < m_items.size(); ++i) all.insert(i);
                changeSelection(std::move(all));
                return;
            }
            break;
        default:
            break;
    }
    event.Skip();
}

void TwPhotoGrid::onContextMenuKey(wxContextMenuEvent& event) {
    if (!onContextMenu) return;
    wxPoint where = event.GetPosition();
    int index = -1;
    if (where == wxDefaultPosition) {  // the keyboard's menu key: at the focused photo
        index = m_focus;
        where = index >= 0 ? itemRect(static_cast<std::size_t>(index)).GetBottomLeft() : wxPoint(FromDIP(10), FromDIP(10));
        if (index >= 0 && !m_selection.count(static_cast<std::size_t>(index))) changeSelection({static_cast<std::size_t>(index)});
    } else {
        where = ScreenToClient(where);
        index = indexAt(where);
    }
    if (index >= 0) onContextMenu(index, where);
}

void TwPhotoGrid::onFocus(wxFocusEvent& event) {
    Refresh();
    event.Skip();
}

// --- mouse -------------------------------------------------------------------------

void TwPhotoGrid::onLeftDown(wxMouseEvent& event) {
    SetFocus();
    const int index = indexAt(event.GetPosition());
    if (index < 0) {
        if (!event.ControlDown() && !event.ShiftDown()) changeSelection({});
        return;
    }
    const auto at = static_cast<std::size_t>(index);
    if (event.ShiftDown()) {
        moveFocus(index, true, false);
    } else if (event.ControlDown()) {
        std::set<std::size_t> selection = m_selection;
        if (selection.count(at)) selection.erase(at);
        else selection.insert(at);
        m_focus = m_anchor = index;
        changeSelection(std::move(selection));
    } else {
        m_focus = m_anchor = index;
        if (!m_selection.count(at)) changeSelection({at});
        else Refresh();
        // A press on a selected photo may start a drag.
        m_pressAt = event.GetPosition();
        m_pressIndex = index;
        if (!HasCapture()) CaptureMouse();
    }
}

void TwPhotoGrid::onMotion(wxMouseEvent& event) {
    if (!m_pressAt || !event.LeftIsDown()) return;
    m_lastMouse = event.GetPosition();
    if (!m_dragging) {
        const wxPoint d = m_lastMouse - *m_pressAt;
        const int threshold = wxSystemSettings::GetMetric(wxSYS_DRAG_X, this);
        if (std::abs(d.x) <= std::max(3, threshold) && std::abs(d.y) <= std::max(3, threshold)) return;
        m_dragging = true;
        m_autoScroll.Start(kAutoScrollMs);
    }
    // Leaving the grid sideways hands the photos to the desktop's drag and
    // drop, so they can be dropped on a site.
    if ((m_lastMouse.x < 0 || m_lastMouse.x >= GetClientSize().x) && makeDragData) {
        startExternalDrag();
        return;
    }
    m_insertAt = insertionIndexAt(m_lastMouse);
    Refresh();
}

void TwPhotoGrid::onLeftUp(wxMouseEvent& event) {
    if (!m_pressAt) return;
    if (m_dragging) {
        m_insertAt = insertionIndexAt(event.GetPosition());
        endDrag(true);
        return;
    }
    // A plain click on one of several selected photos selects just it.
    if (!event.ControlDown() && !event.ShiftDown() && m_pressIndex >= 0)
        changeSelection({static_cast<std::size_t>(m_pressIndex)});
    endDrag(false);
}

void TwPhotoGrid::endDrag(bool apply) {
    const bool wasDragging = m_dragging;
    m_dragging = false;
    m_pressAt.reset();
    m_pressIndex = -1;
    m_autoScroll.Stop();
    if (HasCapture()) ReleaseMouse();
    Refresh();
    if (apply && wasDragging && onMove && !m_selection.empty()) onMove(m_selection, m_insertAt);
}

void TwPhotoGrid::startExternalDrag() {
    endDrag(false);
    std::unique_ptr<wxDataObject> data(makeDragData());
    if (!data) return;
    wxDropSource source(*data, this);
    source.DoDragDrop(wxDrag_CopyOnly);
}

void TwPhotoGrid::onCaptureLost(wxMouseCaptureLostEvent&) {
    m_dragging = false;
    m_pressAt.reset();
    m_autoScroll.Stop();
    Refresh();
}

void TwPhotoGrid::onAutoScroll(wxTimerEvent&) {
    if (!m_dragging) return;
    const int edge = layout().cellH / 3;
    const int height = GetClientSize().y;
    int delta = 0;
    if (m_lastMouse.y < edge) delta = -std::max(4, (edge - m_lastMouse.y) / 2);
    else if (m_lastMouse.y > height - edge) delta = std::max(4, (m_lastMouse.y - (height - edge)) / 2);
    if (delta == 0) return;
    scrollTo(m_scroll + delta);
    m_insertAt = insertionIndexAt(m_lastMouse);
}

void TwPhotoGrid::onRightDown(wxMouseEvent& event) {
    SetFocus();
    const int index = indexAt(event.GetPosition());
    if (index < 0) return;
    const auto at = static_cast<std::size_t>(index);
    m_focus = m_anchor = index;
    // The menu itself follows with the context-menu event.
    if (!m_selection.count(at)) changeSelection({at});
}
