// The photo grid: a virtualised grid of thumbnails with titles. Only the
// rows in view are drawn, and only their thumbnails are decoded
// (TwPhotoGridThumbnails). Multi-selection with the mouse and the keyboard,
// a focus ring, zoom, reorder by dragging (mouse capture, auto-scroll),
// drags out to the site list, file drops, a context menu (right button,
// Menu key, Shift+F10), reordering keys (Ctrl+Up/Down/Home/End) and the
// Delete key. The grid decides nothing: it reports to its owner. Screen
// readers find it as a list of the shown photos (TwAccessibleList).
#pragma once

#include "TwAccessibleList.h"
#include "TwGridItem.h"
#include "TwPhotoGridDrag.h"
#include "TwPhotoGridLayout.h"
#include "TwPhotoGridSelection.h"
#include "TwPhotoGridThumbnails.h"
#include "TwPhotoGridTitles.h"
#include "TwPhotoReorder.h"

#include <wx/timer.h>
#include <wx/window.h>

#include <filesystem>
#include <functional>
#include <set>
#include <vector>

class wxDataObject;

class TwPhotoGrid : public wxWindow {
public:
    static constexpr std::size_t kCacheBytes = 64u << 20;

    explicit TwPhotoGrid(wxWindow* parent, wxWindowID id = wxID_ANY);

    // New items; the selection is set separately, the scroll position kept.
    void setItems(std::vector<TwGridItem> items);
    // Titles only (same photos, same order): no decoding again.
    void setTitles(const std::vector<wxString>& titles);
    std::size_t itemCount() const { return m_items.size(); }
    void setSelection(const std::set<std::size_t>& selection);
    const std::set<std::size_t>& selection() const { return m_selection.items(); }
    int focusIndex() const { return m_selection.focus(); }
    void setEmptyText(const wxString& text);

    // 0..1: from small to large thumbnails.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }

    // Where an item is drawn, in window coordinates (for tests and menus).
    wxRect itemRect(std::size_t index) const { return layout().itemRect(index); }
    int scrollPosition() const { return m_scroll; }
    int maxScroll() const { return layout().maxScroll(); }
    void scrollTo(int y);
    // True when every item in view has its thumbnail (or its placeholder).
    bool visibleThumbnailsReady() const { return m_thumbnails.visibleReady(layout()); }
    std::size_t cachedThumbnails() const { return m_thumbnails.cachedCount(); }
    std::size_t cachedBytes() const { return m_thumbnails.cachedBytes(); }

    // Reports to the owner.
    std::function<void(const std::set<std::size_t>&)> onSelectionChanged;
    std::function<void(const std::set<std::size_t>& moved, std::size_t destination)> onMove;
    std::function<bool()> acceptsFiles;
    std::function<void(const std::vector<std::filesystem::path>&)> onFilesDropped;
    // Photos dragged from elsewhere in the program (the program's private data).
    std::function<void(const wxString& payload)> onPhotosDropped;
    std::function<void(int index, const wxPoint& where)> onContextMenu;
    // The selected photos are to move; the selection follows them. False
    // where photos have no order to change (an album): the key then moves
    // the focus as without a selection.
    std::function<bool(TwPhotoStep)> onMoveSelection;
    std::function<void()> onDeleteKey;
    // The data of a drag that leaves the grid (to the site list, say).
    std::function<wxDataObject*()> makeDragData;

private:
    TwPhotoGridLayout layout() const { return TwPhotoGridLayout::measure(*this, m_zoom, m_items.size(), m_scroll); }
    void updateScrollbar();
    void scrollToItem(std::size_t index);
    void thumbnailArrived(const TwThumbKey& key);

    TwAccessibleRows accessibleRows();
    void changeSelection(std::set<std::size_t> selection);
    void moveFocus(int to, bool extend, bool keepSelection);

    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onScroll(wxScrollWinEvent& event);
    void onWheel(wxMouseEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    // The tooltip of the photo under the pointer, none between photos.
    void showToolTipAt(const wxPoint& point);
    void onRightDown(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onKey(wxKeyEvent& event);
    void onContextMenuKey(wxContextMenuEvent& event);
    void showMenuAtFocus();
    bool moveSelectionKey(const wxKeyEvent& event);
    void onFocus(wxFocusEvent& event);
    void onAutoScroll(wxTimerEvent& event);
    void endDrag(bool apply);
    void startExternalDrag();

    std::vector<TwGridItem> m_items;
    TwPhotoGridTitles m_titles;
    TwPhotoGridSelection m_selection;
    double m_zoom = 0.34;
    int m_scroll = 0;
    wxString m_emptyText;

    TwPhotoGridDrag m_drag;
    wxTimer m_autoScroll;

    TwPhotoGridThumbnails m_thumbnails;
    TwAccessibleList m_accessible;
};
