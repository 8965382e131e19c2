/*
 * Shows a list of photos as a vertically scrolled grid of cells: TwPhotoGridLayout turns the size,
 * zoom and m_scroll (the view's pixel offset) into rows, columns and client rectangles, and
 * TwPhotoGridPainter draws each cell. Thumbnails come from a cache bounded by kCacheBytes whose
 * callback repaints only the visible cells that show the arrived one. Selection and focus live in
 * m_selection; clicks and keys change it through changeSelection, which tells onSelectionChanged
 * only of real changes, while setSelection from the owner never calls back. m_drag tracks a press
 * and an in-grid drag, a timer scrolls near the edges, and leaving sideways hands the photos to
 * system drag and drop.
 */
#include "TwPhotoGrid.h"

#include "TwPhotoGridDropTarget.h"
#include "TwPhotoGridPainter.h"

#include <wx/dcbuffer.h>
#include <wx/dnd.h>
#include <wx/settings.h>

#include <algorithm>
#include <memory>

namespace {

// Period of m_autoScroll during an in-grid drag; onAutoScroll runs at this rate until endDrag or a
// lost capture stops it.
constexpr int kAutoScrollMs = 30;

}  // namespace

TwPhotoGrid::TwPhotoGrid(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      m_autoScroll(this),
      m_thumbnails(kCacheBytes, [this](const TwThumbKey& key) { thumbnailArrived(key); }),
      m_accessible(*this, accessibleRows(), "Photos",
                   "Arrow keys move between the photos, Ctrl+Up and Ctrl+Down move the selected photos") {
    // wxBG_STYLE_PAINT is what wxAutoBufferedPaintDC in onPaint expects; the whole client area is
    // painted there.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(TwPhotoGridPainter::kBackground);
    SetName("photoGrid");
    SetDropTarget(new TwPhotoGridDropTarget(this));

    Bind(wxEVT_PAINT, &TwPhotoGrid::onPaint, this);
    Bind(wxEVT_SIZE, &TwPhotoGrid::onSize, this);
    // Every scroll bar event goes to onScroll, which turns it into a pixel offset for scrollTo.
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

// --- items and scrolling -------------------------------------------------------

void TwPhotoGrid::setItems(std::vector<TwGridItem> items) {
    // Replacing the items resets the per-index thumbnail, title and selection state to the new
    // count, since old indices may now name other photos.
    m_items = std::move(items);
    m_thumbnails.reset(m_items.size());
    m_titles.reset(m_items.size());
    m_selection.reset(m_items.size());
    m_accessible.rowsChanged();
    updateScrollbar();
    Refresh();
}

void TwPhotoGrid::showToolTipAt(const wxPoint& point) {
    // An index outside the items or an empty tooltip removes the tooltip; it is set only when the
    // text differs, so mouse moves within one cell leave it alone.
    const int index = layout().indexAt(point);
    const wxString text =
        index >= 0 && static_cast<std::size_t>(index) < m_items.size() ? m_items[static_cast<std::size_t>(index)].toolTip
                                                                       : wxString();
    if (text.empty()) {
        if (GetToolTip()) UnsetToolTip();
    } else if (GetToolTipText() != text) {
        SetToolTip(text);
    }
}

void TwPhotoGrid::setTitles(const std::vector<wxString>& titles) {
    // Extra titles past the items are ignored and items past the titles keep theirs; only a
    // changed title drops that index from m_titles.
    for (std::size_t i = 0; i < titles.size() && i < m_items.size(); ++i) {
        if (m_items[i].title != titles[i]) m_titles.forget(i);
        m_items[i].title = titles[i];
    }
    Refresh();
}

void TwPhotoGrid::setSelection(const std::set<std::size_t>& selection) {
    // Unlike changeSelection this does not call onSelectionChanged, so a selection pushed by the
    // owner is not echoed back.
    m_selection.assign(selection, m_items.size());
    m_accessible.selectionChanged();
    Refresh();
}

void TwPhotoGrid::setEmptyText(const wxString& text) {
    m_emptyText = text;
    Refresh();
}

void TwPhotoGrid::setZoom(double zoom) {
    // Zoom stays within 0..1; the same value returns early. After the cells resize, the focused
    // photo is scrolled back into view.
    zoom = std::clamp(zoom, 0.0, 1.0);
    if (zoom == m_zoom) return;
    m_zoom = zoom;
    updateScrollbar();
    if (focusIndex() >= 0) scrollToItem(static_cast<std::size_t>(focusIndex()));
    Refresh();
}

void TwPhotoGrid::updateScrollbar() {
    const TwPhotoGridLayout l = layout();
    // The content may have shrunk (fewer items, larger window), so the old offset is clamped
    // before the scroll bar is set in pixels.
    m_scroll = std::clamp(m_scroll, 0, l.maxScroll());
    SetScrollbar(wxVERTICAL, m_scroll, GetClientSize().y, l.contentHeight());
}

void TwPhotoGrid::scrollTo(int y) {
    // Clamped to 0..maxScroll; an unchanged offset returns without a repaint.
    y = std::clamp(y, 0, maxScroll());
    if (y == m_scroll) return;
    m_scroll = y;
    SetScrollPos(wxVERTICAL, m_scroll);
    Refresh();
}

void TwPhotoGrid::scrollToItem(std::size_t index) {
    if (index >= m_items.size()) return;
    const TwPhotoGridLayout l = layout();
    // itemRect is in client coordinates, so a negative y means the cell starts above the view;
    // e.g. r.y = -50, m_scroll = 300, margin 8 gives scrollTo(242). A cell below the view is
    // scrolled up until its bottom sits a margin above the client's bottom.
    const wxRect r = l.itemRect(index);
    if (r.y < 0) scrollTo(m_scroll + r.y - l.margin);
    else if (r.GetBottom() > GetClientSize().y) scrollTo(m_scroll + r.GetBottom() - GetClientSize().y + l.margin);
}

void TwPhotoGrid::onSize(wxSizeEvent& event) {
    updateScrollbar();
    Refresh();
    // Skipped so the default size handling still runs.
    event.Skip();
}

void TwPhotoGrid::onScroll(wxScrollWinEvent& event) {
    const TwPhotoGridLayout l = layout();
    const int page = GetClientSize().y;
    const wxEventType type = event.GetEventType();
    // Line steps are a third of a cell, page steps the client height; thumb events carry the
    // position, which is a pixel offset because updateScrollbar sets the range in pixels.
    if (type == wxEVT_SCROLLWIN_TOP) scrollTo(0);
    else if (type == wxEVT_SCROLLWIN_BOTTOM) scrollTo(l.maxScroll());
    else if (type == wxEVT_SCROLLWIN_LINEUP) scrollTo(m_scroll - l.cellH / 3);
    else if (type == wxEVT_SCROLLWIN_LINEDOWN) scrollTo(m_scroll + l.cellH / 3);
    else if (type == wxEVT_SCROLLWIN_PAGEUP) scrollTo(m_scroll - page);
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN) scrollTo(m_scroll + page);
    else scrollTo(event.GetPosition());
}

void TwPhotoGrid::onWheel(wxMouseEvent& event) {
    // Horizontal wheels are ignored. One notch (rotation equal to delta) moves half a cell, upward
    // for positive rotation: rotation 120, delta 120, cellH 200 scrolls up 100 pixels. The max
    // guards against a zero delta.
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
    const int step = layout().cellH / 2;
    scrollTo(m_scroll - event.GetWheelRotation() * step / std::max(1, event.GetWheelDelta()));
}

// --- thumbnails and painting -----------------------------------------------------

// Only the cells in view that show this thumbnail are drawn again.
void TwPhotoGrid::thumbnailArrived(const TwThumbKey& key) {
    const TwPhotoGridLayout l = layout();
    // The visible items run from the first of the first visible row to just before the first of
    // the row after the last, capped at the item count.
    const std::size_t end = std::min(m_items.size(), l.indexOf(l.lastVisibleRow() + 1, 0));
    for (std::size_t i = l.indexOf(l.firstVisibleRow(), 0); i < end; ++i) {
        if (m_thumbnails.shows(i, key)) RefreshRect(l.itemRect(i));
    }
}

void TwPhotoGrid::onPaint(wxPaintEvent&) {
    // Buffered drawing; relies on the paint background style set in the constructor.
    wxAutoBufferedPaintDC dc(this);
    TwPhotoGridPainter painter(*this, dc, m_titles);
    if (m_items.empty()) {
        painter.drawEmptyText(m_emptyText);
        return;
    }
    const TwPhotoGridLayout l = layout();
    const bool focused = HasFocus();
    const wxRegion& update = GetUpdateRegion();
    for (int row = l.firstVisibleRow(); row <= l.lastVisibleRow(); ++row) {
        for (int column = 0; column < l.columns; ++column) {
            const std::size_t i = l.indexOf(row, column);
            // Indices grow along a row, so the last row may stop early.
            if (i >= m_items.size()) break;
            const wxRect cell = l.itemRect(i);
            // Cells outside the update region are skipped, so a RefreshRect from thumbnailArrived
            // redraws just that cell.
            if (update.Contains(cell) == wxOutRegion) continue;
            painter.drawCell(i, cell, l.thumb,
                             {m_items[i].title, m_selection.contains(i), focused && static_cast<int>(i) == focusIndex(),
                              m_thumbnails.lookup(i, m_items[i], l.thumb)});
        }
    }
    if (m_drag.isDragging()) {
        // Where the dragged photos will land.
        const bool atEnd = m_drag.insertAt() >= m_items.size();
        painter.drawInsertionMark(l.itemRect(atEnd ? m_items.size() - 1 : m_drag.insertAt()), atEnd);
    }
    // Asks for the visible cells' thumbnails after drawing; each arrival comes back through
    // thumbnailArrived.
    m_thumbnails.requestVisible(l, m_items);
}

// --- selection and keys ------------------------------------------------------------

// What a screen reader is told of the photos: a cell's name is its title
// (the caption, or else the file name).
TwAccessibleRows TwPhotoGrid::accessibleRows() {
    // The accessibility object reads the grid through these lambdas, so it always sees the current
    // items, selection and focus; the last field is left default.
    return {
        [this] { return m_items.size(); },
        [this](std::size_t i) { return m_items[i].title; },
        [this](std::size_t i) { return wxString::Format("photo %zu of %zu", i + 1, m_items.size()); },
        [this] { return m_selection.items(); },
        [this] { return focusIndex(); },
        [this](std::size_t i) { return itemRect(i); },
        [this](std::set<std::size_t> selection) { changeSelection(std::move(selection)); },
        {},
    };
}

void TwPhotoGrid::changeSelection(std::set<std::size_t> selection) {
    // Screen reader and repaint are updated even when the set is the same, as the focus may have
    // moved; the callback runs only on a real change.
    const bool changed = m_selection.replace(std::move(selection));
    m_accessible.selectionChanged();
    Refresh();
    if (changed && onSelectionChanged) onSelectionChanged(m_selection.items());
}

void TwPhotoGrid::moveFocus(int to, bool extend, bool keepSelection) {
    if (m_items.empty()) return;
    // m_selection moves the focus itself and returns the new set; extend comes from Shift,
    // keepSelection from Ctrl. The focus is scrolled into view before the selection is applied.
    std::set<std::size_t> selection = m_selection.moveFocus(to, extend, keepSelection, m_items.size());
    scrollToItem(static_cast<std::size_t>(focusIndex()));
    changeSelection(std::move(selection));
}

void TwPhotoGrid::onKey(wxKeyEvent& event) {
    // Ctrl+arrow, Home and End moves are tried first, so they are not taken as focus moves.
    if (moveSelectionKey(event)) return;
    // GTK's keys for a context menu; the Menu key would come as a menu
    // event too, but only when the key is not taken here.
    if (event.GetKeyCode() == WXK_MENU || (event.GetKeyCode() == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT))
        return showMenuAtFocus();
    const TwPhotoGridLayout l = layout();
    const bool shift = event.ShiftDown();
    const bool ctrl = event.ControlDown();
    // At least one row per page, even when the window is shorter than a cell.
    const int rowsPerPage = std::max(1, GetClientSize().y / l.cellH);
    // Navigation keys yield a focus target; any other key falls through to the switch.
    if (const auto to = m_selection.focusTargetForKey(event.GetKeyCode(), l.columns, rowsPerPage, m_items.size()))
        return moveFocus(*to, shift, ctrl);
    switch (event.GetKeyCode()) {
        case WXK_SPACE:
            if (focusIndex() >= 0) {
                const auto at = static_cast<std::size_t>(focusIndex());
                // Ctrl+Space toggles the focused photo; plain Space adds it to the selection.
                changeSelection(ctrl ? m_selection.toggled(at) : m_selection.with(at));
            }
            return;
        case WXK_DELETE:
        case WXK_BACK:
            // Removal is left to the owner and only offered while something is selected.
            if (onDeleteKey && !m_selection.items().empty()) onDeleteKey();
            return;
        case WXK_ESCAPE:
            // Escape cancels a drag without moving anything, or else clears the selection.
            if (m_drag.isDragging()) endDrag(false);
            else changeSelection({});
            return;
        case 'A':
            if (ctrl && !shift && !event.AltDown())
                return changeSelection(TwPhotoGridSelection::all(m_items.size()));
            break;
        default:
            break;
    }
    // Keys not used here are passed on to other handlers.
    event.Skip();
}

// Ctrl+Up and Ctrl+Down move the selected photos one place, Ctrl+Home and
// Ctrl+End to the start and the end; the focus goes with them.
bool TwPhotoGrid::moveSelectionKey(const wxKeyEvent& event) {
    // Only Ctrl alone counts; false lets onKey treat the key as navigation.
    if (event.GetModifiers() != wxMOD_CONTROL || !onMoveSelection || m_selection.items().empty()) return false;
    TwPhotoStep step = TwPhotoStep::Earlier;
    switch (event.GetKeyCode()) {
        case WXK_UP: step = TwPhotoStep::Earlier; break;
        case WXK_DOWN: step = TwPhotoStep::Later; break;
        case WXK_HOME: step = TwPhotoStep::ToStart; break;
        case WXK_END: step = TwPhotoStep::ToEnd; break;
        default: return false;
    }
    // If the owner refuses the move, the key goes on to onKey's focus handling.
    if (!onMoveSelection(step)) return false;
    // The owner may have changed the selection while moving; with none left there is nothing to
    // focus.
    if (m_selection.items().empty()) return true;
    const bool towardsStart = step == TwPhotoStep::Earlier || step == TwPhotoStep::ToStart;
    // The focus goes to the lowest selected index when moving toward the start and the highest
    // toward the end, so the leading photo is scrolled into view.
    const std::size_t focus = towardsStart ? *m_selection.items().begin() : *m_selection.items().rbegin();
    m_selection.focusOn(static_cast<int>(focus));
    m_accessible.selectionChanged();
    scrollToItem(focus);
    Refresh();
    return true;
}

void TwPhotoGrid::onContextMenuKey(wxContextMenuEvent& event) {
    if (event.GetPosition() == wxDefaultPosition) return showMenuAtFocus();  // from the keyboard
    // The event's position is in screen coordinates; a menu is offered only over a photo.
    const wxPoint where = ScreenToClient(event.GetPosition());
    const int index = layout().indexAt(where);
    if (index >= 0 && onContextMenu) onContextMenu(index, where);
}

// The keyboard's menu: at the focused photo, which joins the selection.
void TwPhotoGrid::showMenuAtFocus() {
    int index = focusIndex();
    // Without a focus the lowest selected photo is used.
    if (index < 0 && !m_selection.items().empty()) index = static_cast<int>(*m_selection.items().begin());
    if (index < 0 || !onContextMenu) return;
    const auto at = static_cast<std::size_t>(index);
    // A focused photo outside the selection becomes the only one, so the menu acts on what it
    // points at.
    if (!m_selection.contains(at)) changeSelection({at});
    scrollToItem(at);
    const wxRect cell = itemRect(at);
    // The menu opens at the cell's centre, in client coordinates.
    onContextMenu(index, cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
}

void TwPhotoGrid::onFocus(wxFocusEvent& event) {
    // The focus mark is drawn only while HasFocus, so both gaining and losing focus repaint.
    Refresh();
    event.Skip();
}

// --- mouse -------------------------------------------------------------------------

void TwPhotoGrid::onLeftDown(wxMouseEvent& event) {
    SetFocus();
    const int index = layout().indexAt(event.GetPosition());
    if (index < 0) {
        // A click on empty space clears the selection unless Ctrl or Shift is held.
        if (!event.ControlDown() && !event.ShiftDown()) changeSelection({});
        return;
    }
    const auto at = static_cast<std::size_t>(index);
    if (event.ShiftDown()) {
        moveFocus(index, true, false);
    } else if (event.ControlDown()) {
        std::set<std::size_t> selection = m_selection.toggled(at);
        // The focus moves before changeSelection so its repaint shows it.
        m_selection.focusOn(index);
        changeSelection(std::move(selection));
    } else {
        m_selection.focusOn(index);
        // A press on an already selected photo keeps the others, so all of them can be dragged;
        // onLeftUp narrows to the clicked one if no drag follows.
        if (!m_selection.contains(at)) {
            changeSelection({at});
        } else {
            m_accessible.selectionChanged();
            Refresh();
        }
        // A press on a selected photo may start a drag.
        m_drag.press(event.GetPosition(), index);
        // Capture keeps motion and release coming here outside the window, which the sideways
        // hand-off and auto-scroll need.
        if (!HasCapture()) CaptureMouse();
    }
}

void TwPhotoGrid::onMotion(wxMouseEvent& event) {
    // Without a left press this is a hover: only the tooltip follows the mouse.
    if (!m_drag.isPressed() || !event.LeftIsDown()) {
        showToolTipAt(event.GetPosition());
        return;
    }
    // moveTo returns true once the pointer passes the system drag threshold, which is when
    // auto-scroll starts.
    if (m_drag.moveTo(event.GetPosition(), wxSystemSettings::GetMetric(wxSYS_DRAG_X, this)))
        m_autoScroll.Start(kAutoScrollMs);
    if (!m_drag.isDragging()) return;
    // Leaving the grid sideways hands the photos to the desktop's drag and
    // drop, so they can be dropped on a site.
    const wxPoint& mouse = m_drag.mouse();
    // Only a sideways exit, and only with a makeDragData callback; leaving above or below stays an
    // in-grid drag that auto-scrolls.
    if ((mouse.x < 0 || mouse.x >= GetClientSize().x) && makeDragData) {
        startExternalDrag();
        return;
    }
    m_drag.setInsertAt(layout().insertionIndexAt(mouse));
    Refresh();
}

void TwPhotoGrid::onLeftUp(wxMouseEvent& event) {
    // A release with no recorded press, such as after a Shift or Ctrl click, does nothing.
    if (!m_drag.isPressed()) return;
    if (m_drag.isDragging()) {
        m_drag.setInsertAt(layout().insertionIndexAt(event.GetPosition()));
        endDrag(true);
        return;
    }
    // A plain click on one of several selected photos selects just it.
    if (!event.ControlDown() && !event.ShiftDown() && m_drag.pressIndex() >= 0)
        changeSelection({static_cast<std::size_t>(m_drag.pressIndex())});
    endDrag(false);
}

void TwPhotoGrid::endDrag(bool apply) {
    const bool wasDragging = m_drag.end();
    m_autoScroll.Stop();
    if (HasCapture()) ReleaseMouse();
    Refresh();
    // The move is applied only for a real drag ended by a release, with photos selected and onMove
    // set.
    if (apply && wasDragging && onMove && !m_selection.items().empty()) onMove(m_selection.items(), m_drag.insertAt());
}

void TwPhotoGrid::startExternalDrag() {
    // The in-grid drag ends and capture is released before DoDragDrop, which runs its own loop
    // until the drop.
    endDrag(false);
    std::unique_ptr<wxDataObject> data(makeDragData());
    if (!data) return;
    wxDropSource source(*data, this);
    // Copy only: the photos stay in this grid.
    source.DoDragDrop(wxDrag_CopyOnly);
}

void TwPhotoGrid::onCaptureLost(wxMouseCaptureLostEvent&) {
    // Losing capture cancels a drag without moving anything.
    m_drag.end();
    m_autoScroll.Stop();
    Refresh();
}

void TwPhotoGrid::onAutoScroll(wxTimerEvent&) {
    if (!m_drag.isDragging()) return;
    // The step depends on where the pointer is in the client height; zero means no scrolling this
    // tick.
    const int step = m_drag.autoScrollStep(layout().cellH / 3, GetClientSize().y);
    if (step == 0) return;
    scrollTo(m_scroll + step);
    // The content moved under a still pointer, so the insertion index is worked out again.
    m_drag.setInsertAt(layout().insertionIndexAt(m_drag.mouse()));
}

void TwPhotoGrid::onRightDown(wxMouseEvent& event) {
    SetFocus();
    const int index = layout().indexAt(event.GetPosition());
    if (index < 0) return;
    const auto at = static_cast<std::size_t>(index);
    m_selection.focusOn(index);
    // A right press on an unselected photo makes it the only selection; on a selected one the
    // others are kept.
    if (!m_selection.contains(at)) changeSelection({at});
    // Not taken here: GTK sends the context-menu event only for a press
    // the window left alone.
    event.Skip();
}
