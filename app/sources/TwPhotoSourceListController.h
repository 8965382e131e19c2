// The photo-source list of the main window, without the window: the trees
// of the sources in a fixed order (catalogues, the photo manager, Pictures,
// the booth folder), loading them on the operation queue with a spinner
// that stops when every reader has ended, the selection (one selection
// across the site list and this list), and the album under the last
// right-click for making a site from it.
//
// Selecting a row posts "TW_SELECTED_IMAGES_NOTIFICATION" with the row's
// photos (a TwPhotoList payload), then "TW_DESELECT_ALL_TREE_ITEMS_NOTIFICATION"
// with this controller, so the site list clears its selection; the same
// notification from anyone else clears this list's selection.
#pragma once

#include "TwNotificationCenter.h"
#include "TwPhotoLibraryTreeNode.h"
#include "TwPhotoSourceLoader.h"
#include "TwPhotoSourceReader.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What the list view does when the controller asks.
class TwPhotoSourceListView {
public:
    virtual ~TwPhotoSourceListView() = default;
    virtual void reloadSources() = 0;             // the roots changed
    virtual void setLoading(bool loading) = 0;    // spinner
    virtual void setListEnabled(bool enabled) = 0;
    virtual void deselectAll() = 0;               // clear the list's selection
};

class TwPhotoSourceListController {
public:
    using ReaderFactory = std::function<std::vector<std::unique_ptr<TwPhotoSourceReader>>()>;

    // readers: the readers of one load; by default those of the sources
    // the environment names (TwFindPhotoSourcePaths).
    explicit TwPhotoSourceListController(ReaderFactory readers = {});
    ~TwPhotoSourceListController();
    TwPhotoSourceListController(const TwPhotoSourceListController&) = delete;
    TwPhotoSourceListController& operator=(const TwPhotoSourceListController&) = delete;

    void setView(TwPhotoSourceListView* view) { m_view = view; }

    // (Re)loads every source; does nothing while a load runs.
    void loadAllPhotoLibrarys();
    bool isLoading() const { return m_loading; }
    bool isListEnabled() const { return m_listEnabled; }
    // The roots that arrived, in the fixed order of the sources.
    std::vector<TwPhotoSourceTree> roots() const;
    // Why sources of the last load could not be read.
    std::vector<TwPhotoSourceProblem> problems() const { return m_loader.problems(); }

    // The user selected a row (none: the selection was cleared).
    void outlineViewSelectionDidChange(const TwPhotoSourceTree& node);
    const TwPhotoSourceTree& selectedNode() const { return m_selected; }

    // The row under a right-click; a row that allows no context menu
    // counts as none. Returns whether the menu may be shown.
    bool setRightClickNode(const TwPhotoSourceTree& node);
    std::optional<TwPhotoList> getAlbumImagesFromRightClick() const;
    std::optional<wxString> getAlbumNameFromRightClick() const;
    const TwPhotoSourceTree& rightClickNode() const { return m_rightClicked; }

    // "SOURCE" or "SOURCE/ALBUM" (root names as shown, album names exact);
    // none when no such row has arrived.
    TwPhotoSourceTree findAlbum(const wxString& path) const;

private:
    void sourceLoaded(const TwNotification& notification);
    void loadFinished();
    void deselectAllNotification(const TwNotification& notification);

    ReaderFactory m_readers;
    TwPhotoSourceListView* m_view = nullptr;
    std::array<TwPhotoSourceTree, kTwPhotoSourceCount> m_roots;
    TwPhotoSourceTree m_selected;
    TwPhotoSourceTree m_rightClicked;
    bool m_loading = false;
    bool m_listEnabled = true;
    bool m_isDeselecting = false;
    TwPhotoSourceLoader m_loader;
};
