// The photo-source list of the main window, without the window: the trees
// of the sources in a fixed order (catalogues, the photo manager, Pictures,
// the booth folder), loading them on the operation queue with a spinner
// that stops when every reader has ended, the selection (one selection
// across the site list and this list), and the album under the last
// right-click for making a site from it.
//
// A source that cannot be read keeps its root, greyed, with a row that
// says why. Sources are read again on View > Refresh, on
// "TW_RELOAD_IMAGE_LIBRARYS_NOTIFICATION", and, once watching, when their
// files change; the trees already shown stay until the new ones arrive,
// and the selected album stays selected while it is still there.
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
#include "TwSourceWatcher.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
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

// A source that is not shown, or shown in part, and why.
struct TwPhotoSourceProblem {
    TwPhotoSourceKind kind;
    wxString reason;      // a few words, as its row says
    std::string detail;   // with the path and the system's words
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

    // From now on a source is read again when its files change (after
    // they have been quiet for the quiet time).
    void watchForChanges(std::chrono::milliseconds quiet = std::chrono::milliseconds(500));

    // Reads every source again; while a load runs, once more after it.
    void loadAllPhotoLibrarys();
    bool isLoading() const { return m_loading; }
    bool isListEnabled() const { return m_listEnabled; }
    // The roots that arrived, in the fixed order of the sources.
    std::vector<TwPhotoSourceTree> roots() const;
    // Sources of the last loads that could not be read or are shown in part.
    std::vector<TwPhotoSourceProblem> problems() const;

    // The user selected a row (none: the selection was cleared).
    void outlineViewSelectionDidChange(const TwPhotoSourceTree& node);
    const TwPhotoSourceTree& selectedNode() const { return m_selected; }

    // The row under a right-click; a row that allows no context menu
    // counts as none. Returns whether the menu may be shown.
    bool setRightClickNode(const TwPhotoSourceTree& node);
    std::optional<TwPhotoList> getAlbumImagesFromRightClick() const;
    std::optional<wxString> getAlbumNameFromRightClick() const;
    const TwPhotoSourceTree& rightClickNode() const { return m_rightClicked; }

    // "SOURCE", "SOURCE/ALBUM" or "SOURCE/FOLDER/FOLDER..." (root names as
    // shown, album names exact); none when no such row has arrived.
    TwPhotoSourceTree findAlbum(const wxString& path) const;

private:
    using KindSet = std::set<TwPhotoSourceKind>;

    void load(const KindSet& kinds);
    void reloadRequested(const TwNotification& notification);
    void sourceLoaded(const TwNotification& notification);
    void loadFinished();
    void replaceRoot(TwPhotoSourceKind kind, TwPhotoSourceTree root);
    void deselectAllNotification(const TwNotification& notification);

    ReaderFactory m_readers;
    TwPhotoSourceListView* m_view = nullptr;
    std::array<TwPhotoSourceTree, kTwPhotoSourceCount> m_roots;
    std::array<std::optional<TwPhotoSourceProblem>, kTwPhotoSourceCount> m_problems;
    TwPhotoSourceTree m_selected;
    TwPhotoSourceTree m_rightClicked;
    bool m_loading = false;
    bool m_loadedOnce = false;
    bool m_listEnabled = true;
    bool m_isDeselecting = false;
    KindSet m_loadingKinds;   // of the load that runs
    KindSet m_pendingKinds;   // asked for while it runs
    TwPhotoSourceLoader m_loader;
    std::unique_ptr<TwSourceWatcher> m_watcher;  // after the loader: stops first
};
