// The photo grid: a virtualised grid of thumbnails with titles. Only the
// rows in view are drawn, and only their thumbnails are decoded, on worker
// threads (libvips shrink-on-load) into a cache bounded in bytes and keyed
// by path, modification time and size. Multi-selection with the mouse and
// the keyboard, a focus ring, zoom, reorder by dragging (mouse capture,
// auto-scroll), drags out to the site list, file drops, a context menu and
// the Delete key. The grid decides nothing: it reports to its owner.
#pragma once

#include "TwLruCache.h"
#include "TwThumbnailLoader.h"

#include <wx/bitmap.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class wxDataObject;
class wxDC;

struct TwGridItem {
    std::filesystem::path image;  // thumbnail or photo file
    wxString title;
};

class TwPhotoGrid : public wxWindow {
public:
    static constexpr std::size_t kCacheBytes = 64u << 20;

    explicit TwPhotoGrid(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~TwPhotoGrid() override;

    // New items; the selection is set separately, the scroll position kept.
    void setItems(std::vector<TwGridItem> items);
    // Titles only (same photos, same order): no decoding again.
    void setTitles(const std::vector<wxString>& titles);
    std::size_t itemCount() const { return m_items.size(); }
    void setSelection(const std::set<std::size_t>& selection);
    const std::set<std::size_t>& selection() const { return m_selection; }
    int focusIndex() const { return m_focus; }
    void setEmptyText(const wxString& text);

    // 0..1: from small to large thumbnails.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }

    // Where an item is drawn, in window coordinates (for tests and menus).
    wxRect itemRect(std::size_t index) const;
    void scrollToItem(std::size_t index);
    int scrollPosition() const { return m_scroll; }
    int maxScroll() const;
    void scrollTo(int y);
    // True when every item in view has its thumbnail (or its placeholder).
    bool visibleThumbnailsReady() const;
    std::size_t cachedThumbnails() const { return m_cache.size(); }
    std::size_t cachedBytes() const { return m_cache.cost(); }

    // Reports to the owner.
    std::function<void(const std::set<std::size_t>&)> onSelectionChanged;
    std::function<void(const std::set<std::size_t>& moved, std::size_t destination)> onMove;
    std::function<bool()> acceptsFiles;
    std::function<void(const std::vector<std::filesystem::path>&)> onFilesDropped;
    // Photos dragged from elsewhere in the program (the program's private data).
    std::function<void(const wxString& payload)> onPhotosDropped;
    std::function<void(int index, const wxPoint& where)> onContextMenu;
    std::function<void()> onDeleteKey;
    // The data of a drag that leaves the grid (to the site list, say).
    std::function<wxDataObject*()> makeDragData;

private:
    struct Layout {
        int thumb = 0;  // thumbnail box side
        int cellW = 0, cellH = 0, columns = 1, rows = 0, margin = 0, titleH = 0;
    };

    Layout layout() const;
    int indexAt(const wxPoint& point) const;            // -1 outside items
    std::size_t insertionIndexAt(const wxPoint& point) const;
    void updateScrollbar();
    void requestVisibleThumbnails();
    const TwThumbKey& keyFor(std::size_t index, int size);
    void thumbnailArrived(const TwThumbKey& key, std::shared_ptr<const TwThumbPixels> pixels);
    struct ShortTitle {
        wxString text;
        wxSize extent;
    };
    const ShortTitle& shortTitle(std::size_t index, wxDC& dc, int width);

    void changeSelection(std::set<std::size_t> selection);
    void moveFocus(int to, bool extend, bool keepSelection);

    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onScroll(wxScrollWinEvent& event);
    void onWheel(wxMouseEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onRightDown(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onKey(wxKeyEvent& event);
    void onContextMenuKey(wxContextMenuEvent& event);
    void onFocus(wxFocusEvent& event);
    void onAutoScroll(wxTimerEvent& event);
    void endDrag(bool apply);
    void startExternalDrag();

    std::vector<TwGridItem> m_items;
    std::vector<std::optional<TwThumbKey>> m_keys;  // per item, made when first drawn
    std::vector<std::optional<ShortTitle>> m_shortTitles;  // per item, as drawn at m_shortTitleWidth
    int m_shortTitleWidth = -1;
    std::set<std::size_t> m_selection;
    int m_focus = -1;
    int m_anchor = -1;
    double m_zoom = 0.34;
    int m_scroll = 0;
    wxString m_emptyText;

    // Dragging.
    std::optional<wxPoint> m_pressAt;
    int m_pressIndex = -1;
    bool m_dragging = false;
    std::size_t m_insertAt = 0;
    wxPoint m_lastMouse;
    wxTimer m_autoScroll;

    TwLruCache<TwThumbKey, wxBitmap, TwThumbKeyHash> m_cache{kCacheBytes};
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::unique_ptr<TwThumbnailLoader> m_loader;
};
