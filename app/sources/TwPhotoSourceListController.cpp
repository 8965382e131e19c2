#include "TwPhotoSourceListController.h"

#include "TwNotifications.h"
#include "TwPhotoSourcePaths.h"

TwPhotoSourceListController::TwPhotoSourceListController(ReaderFactory readers) : m_readers(std::move(readers)) {
    if (!m_readers) m_readers = [] { return TwMakePhotoSourceReaders(TwFindPhotoSourcePaths()); };
    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
    for (const TwPhotoSourceInfo& info : TwPhotoSources())
        center.addObserver(this, info.loadedNotification, [this](const TwNotification& n) { sourceLoaded(n); });
    center.addObserver(this, TW_FINISHED_LOADING_PHOTO_LIBRARYS_NOTIFICATION, [this](const TwNotification& n) {
        if (n.object == &m_loader) loadFinished();
    });
    center.addObserver(this, TW_RELOAD_IMAGE_LIBRARYS_NOTIFICATION,
                       [this](const TwNotification&) { loadAllPhotoLibrarys(); });
    center.addObserver(this, TW_DESELECT_ALL_TREE_ITEMS_NOTIFICATION,
                       [this](const TwNotification& n) { deselectAllNotification(n); });
}

TwPhotoSourceListController::~TwPhotoSourceListController() {
    TwNotificationCenter::defaultCenter().removeObserver(this);
    m_loader.cancel();
    m_loader.waitUntilFinished();
}

void TwPhotoSourceListController::loadAllPhotoLibrarys() {
    if (m_loading || m_loader.isLoading()) return;
    m_loading = true;
    m_listEnabled = false;
    m_roots = {};
    m_selected = nullptr;
    m_rightClicked = nullptr;
    if (m_view) {
        m_view->setLoading(true);
        m_view->setListEnabled(false);
        m_view->reloadSources();
    }
    m_loader.load(m_readers());
}

void TwPhotoSourceListController::sourceLoaded(const TwNotification& notification) {
    const std::optional<TwPhotoSourceKind> kind = TwPhotoSourceOfNotification(notification.name);
    if (!kind || !notification.payload || notification.object != &m_loader || !m_loading) return;
    m_roots[TwPhotoSourceOrder(*kind)] = std::static_pointer_cast<const TwPhotoLibraryTreeNode>(notification.payload);
    // The list is usable as soon as the first source is there.
    m_listEnabled = true;
    if (m_view) {
        m_view->reloadSources();
        m_view->setListEnabled(true);
    }
}

void TwPhotoSourceListController::loadFinished() {
    if (!m_loading) return;
    m_loading = false;
    m_listEnabled = true;
    if (m_view) {
        m_view->setLoading(false);
        m_view->setListEnabled(true);
    }
}

std::vector<TwPhotoSourceTree> TwPhotoSourceListController::roots() const {
    std::vector<TwPhotoSourceTree> present;
    for (const TwPhotoSourceTree& root : m_roots)
        if (root) present.push_back(root);
    return present;
}

void TwPhotoSourceListController::outlineViewSelectionDidChange(const TwPhotoSourceTree& node) {
    if (m_isDeselecting) return;
    m_selected = node;
    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
    TwNotification selected;
    selected.name = TW_SELECTED_IMAGES_NOTIFICATION;
    // The photos stay owned by their row; the payload keeps the row alive.
    if (node) selected.payload = std::shared_ptr<const TwPhotoList>(node, &node->dataPointer);
    center.post(std::move(selected), TwDelivery::Soon);
    center.postObject(TW_DESELECT_ALL_TREE_ITEMS_NOTIFICATION, this, TwDelivery::Soon);
}

void TwPhotoSourceListController::deselectAllNotification(const TwNotification& notification) {
    if (notification.object == this) return;
    m_selected = nullptr;
    m_isDeselecting = true;
    if (m_view) m_view->deselectAll();
    m_isDeselecting = false;
}

bool TwPhotoSourceListController::setRightClickNode(const TwPhotoSourceTree& node) {
    m_rightClicked = node && node->canShowSubMenu ? node : nullptr;
    return m_rightClicked != nullptr;
}

std::optional<TwPhotoList> TwPhotoSourceListController::getAlbumImagesFromRightClick() const {
    if (!m_rightClicked) return std::nullopt;
    return m_rightClicked->dataPointer;
}

std::optional<wxString> TwPhotoSourceListController::getAlbumNameFromRightClick() const {
    if (!m_rightClicked) return std::nullopt;
    return m_rightClicked->name;
}

TwPhotoSourceTree TwPhotoSourceListController::findAlbum(const wxString& path) const {
    const wxString rootName = path.BeforeFirst('/');
    const bool wholeSource = !path.Contains("/");
    const wxString albumName = path.AfterFirst('/');
    for (const TwPhotoSourceTree& root : m_roots) {
        if (!root || root->name.CmpNoCase(rootName) != 0) continue;
        if (wholeSource) return root;
        for (const TwPhotoSourceTree& child : root->children)
            if (child->name == albumName) return child;
    }
    return nullptr;
}
