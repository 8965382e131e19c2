/*
 * Keeps one tree per photo source in fixed slots and reloads them through the loader, driven by
 * notifications. The constructor subscribes to each source's loaded notification, the loader's
 * finish, reload requests and deselect-all. load starts a run for a set of kinds, or queues the
 * kinds while a run is under way. sourceLoaded swaps in each root as it arrives. loadFinished
 * records problems, clears sources that sent no report, feeds the watcher and starts any queued
 * kinds, while replaceRoot carries the selected and right-clicked rows over to rows of the same
 * names in each new tree.
 */
#include "TwPhotoSourceListController.h"

#include "TwNotifications.h"
#include "TwPhotoSourcePaths.h"
#include "TwSourceRows.h"

namespace {

using KindList = std::vector<TwPhotoSourceKind>;

}  // namespace

TwPhotoSourceListController::TwPhotoSourceListController(ReaderFactory readers) : m_readers(std::move(readers)) {
    // An empty factory falls back to readers for the source paths found at that moment; since the
    // lambda runs on every load, paths are looked up afresh each time.
    if (!m_readers) m_readers = [] { return TwMakePhotoSourceReaders(TwFindPhotoSourcePaths()); };
    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
    // Each source has its own loaded notification, so there is one observer per source; all of
    // them share sourceLoaded, which maps the notification name back to a kind.
    for (const TwPhotoSourceInfo& info : TwPhotoSources())
        center.addObserver(this, info.loadedNotification, [this](const TwNotification& n) { sourceLoaded(n); });
    center.addObserver(this, TW_FINISHED_LOADING_PHOTO_LIBRARYS_NOTIFICATION, [this](const TwNotification& n) {
        // Only the finish posted by this controller's own loader counts, so a finish from any
        // other loader is ignored.
        if (n.object == &m_loader) loadFinished();
    });
    center.addObserver(this, TW_RELOAD_IMAGE_LIBRARYS_NOTIFICATION,
                       [this](const TwNotification& n) { reloadRequested(n); });
    center.addObserver(this, TW_DESELECT_ALL_TREE_ITEMS_NOTIFICATION,
                       [this](const TwNotification& n) { deselectAllNotification(n); });
}

TwPhotoSourceListController::~TwPhotoSourceListController() {
    // Observers are removed first so no notification reaches a controller being torn down; the
    // watcher is dropped before the loader is cancelled, and the wait keeps the destructor from
    // returning while the loader still runs.
    TwNotificationCenter::defaultCenter().removeObserver(this);
    m_watcher.reset();
    m_loader.cancel();
    m_loader.waitUntilFinished();
}

void TwPhotoSourceListController::watchForChanges(std::chrono::milliseconds quiet) {
    // A second call while a watcher exists does nothing, so the first quiet time stays in force.
    if (m_watcher) return;
    // The watcher's thread hands the changed sources to the main thread.
    m_watcher = std::make_unique<TwSourceWatcher>(
        [this](KindList changed) {
            TwNotification reload;
            reload.name = TW_RELOAD_IMAGE_LIBRARYS_NOTIFICATION;
            // This controller is named as sender; reloadRequested trusts the kind list only from
            // this object.
            reload.object = this;
            reload.payload = std::make_shared<const KindList>(std::move(changed));
            TwNotificationCenter::defaultCenter().post(std::move(reload), TwDelivery::Soon);
        },
        quiet);
    // What the sources shown so far read is watched once they are read again.
    if (m_loadedOnce && !m_loading) loadAllPhotoLibrarys();
}

void TwPhotoSourceListController::reloadRequested(const TwNotification& notification) {
    // A reload from anyone else, or one without a kind-list payload, reads every source; the
    // watcher's reloads read only the changed kinds, e.g. a change in two sources reloads just
    // those two.
    const auto* changed = notification.object == this ? notification.payloadAs<KindList>() : nullptr;
    if (!changed) {
        loadAllPhotoLibrarys();
        return;
    }
    load(KindSet(changed->begin(), changed->end()));
}

void TwPhotoSourceListController::loadAllPhotoLibrarys() {
    KindSet all;
    // The set holds every kind in the source table, so one full load covers all slots.
    for (const TwPhotoSourceInfo& info : TwPhotoSources()) all.insert(info.kind);
    load(all);
}

void TwPhotoSourceListController::load(const KindSet& kinds) {
    // While a run is under way the kinds join the pending set, so requests collapse into one
    // follow-up load: asking for A and then B during a run gives one later load of {A, B}.
    if (m_loading || m_loader.isLoading()) {
        m_pendingKinds.insert(kinds.begin(), kinds.end());
        return;
    }
    m_loading = true;
    // Kept so loadFinished can tell which asked-for kinds got no report.
    m_loadingKinds = kinds;
    if (m_view) m_view->setLoading(true);
    // The first load starts from an empty, disabled list; later ones keep
    // what is shown until the new trees arrive.
    if (!m_loadedOnce) {
        m_listEnabled = false;
        if (m_view) m_view->setListEnabled(false);
    }
    std::vector<std::unique_ptr<TwPhotoSourceReader>> readers = m_readers();
    // Readers for kinds that were not asked for are dropped; an asked-for kind with no reader ends
    // up unreported and is cleared in loadFinished.
    std::erase_if(readers, [&kinds](const auto& reader) { return !kinds.count(reader->kind()); });
    m_loader.load(std::move(readers));
}

void TwPhotoSourceListController::sourceLoaded(const TwNotification& notification) {
    const std::optional<TwPhotoSourceKind> kind = TwPhotoSourceOfNotification(notification.name);
    // Ignores names that map to no source, empty payloads, posts from other loaders and anything
    // that arrives when no run is active.
    if (!kind || !notification.payload || notification.object != &m_loader || !m_loading) return;
    replaceRoot(*kind, std::static_pointer_cast<const TwPhotoLibraryTreeNode>(notification.payload));
    // The list is usable as soon as the first source is there.
    m_listEnabled = true;
    if (m_view) {
        m_view->reloadSources();
        m_view->setListEnabled(true);
    }
}

void TwPhotoSourceListController::loadFinished() {
    if (!m_loading) return;
    // Starts with every asked-for kind and strikes each one that reports; what remains had no
    // reader this time.
    KindSet unreported = m_loadingKinds;
    for (const TwPhotoSourceReport& report : m_loader.reports()) {
        const std::size_t order = TwPhotoSourceOrder(report.kind);
        unreported.erase(report.kind);
        const TwSourceReadReport& read = report.read;
        // Reset before the possible set, so a source that now reads cleanly loses its old problem.
        m_problems[order].reset();
        if (!read.reason.empty()) m_problems[order] = TwPhotoSourceProblem{report.kind, read.reason, read.detail};
        // Delivered with a reason and a root keeps the tree and appends a note row; not delivered
        // gives a greyed root when there is a reason, else an empty slot; delivered without a
        // reason keeps the root sourceLoaded put in.
        if (report.delivered && !read.reason.empty() && m_roots[order])
            replaceRoot(report.kind, TwWithNoteRow(m_roots[order], read.reason, read.detail));
        else if (!report.delivered)
            replaceRoot(report.kind, read.reason.empty() ? nullptr
                                                         : TwUnreadableSourceRoot(report.kind, read.reason, read.detail));
        // The watcher gets the folders and files this read touched and when it read them.
        if (m_watcher) m_watcher->watch(report.kind, read.watchedFolders, read.watchedFiles, report.readAt);
    }
    // Sources without a reader this time are no longer there.
    for (const TwPhotoSourceKind kind : unreported) {
        m_problems[TwPhotoSourceOrder(kind)].reset();
        replaceRoot(kind, nullptr);
        // An unreported kind is handed empty lists, so nothing read earlier for it stays attached
        // to it.
        if (m_watcher) m_watcher->watch(kind, {}, {}, {});
    }
    m_loading = false;
    m_loadedOnce = true;
    m_listEnabled = true;
    if (m_view) {
        m_view->reloadSources();
        m_view->setLoading(false);
        m_view->setListEnabled(true);
    }
    if (!m_pendingKinds.empty()) {
        // A moved-from set is in an unspecified state, so it is cleared before load may add to it
        // again.
        const KindSet again = std::move(m_pendingKinds);
        m_pendingKinds.clear();
        load(again);
    }
}

void TwPhotoSourceListController::replaceRoot(TwPhotoSourceKind kind, TwPhotoSourceTree root) {
    TwPhotoSourceTree& slot = m_roots[TwPhotoSourceOrder(kind)];
    // The selected and right-clicked rows move to their namesakes in the
    // new tree; a selected album that is gone takes its photos with it.
    std::vector<wxString> names;
    // The name path is taken in the old tree, which is still in the slot at this point.
    if (m_selected && TwRowNames(slot, m_selected.get(), names)) {
        const TwPhotoSourceTree again = TwRowAt(root, names);
        // A selected row that is gone, or whose photos differ, is announced again: with the new
        // row's photos, or with no payload when gone.
        const bool changed = !again || !TwSamePhotos(again->dataPointer, m_selected->dataPointer);
        m_selected = again;
        if (changed) {
            TwNotification selected;
            selected.name = TW_SELECTED_IMAGES_NOTIFICATION;
            // The aliasing pointer shares ownership of the row while pointing at its photo list.
            if (again) selected.payload = std::shared_ptr<const TwPhotoList>(again, &again->dataPointer);
            TwNotificationCenter::defaultCenter().post(std::move(selected), TwDelivery::Soon);
        }
    }
    names.clear();
    // The right-clicked row follows its namesake silently; it becomes null when the name path no
    // longer resolves.
    if (m_rightClicked && TwRowNames(slot, m_rightClicked.get(), names)) m_rightClicked = TwRowAt(root, names);
    // Swapped in last, after both lookups have used the old tree.
    slot = std::move(root);
}

std::vector<TwPhotoSourceTree> TwPhotoSourceListController::roots() const {
    std::vector<TwPhotoSourceTree> present;
    // Empty slots are skipped, so positions in the result do not line up with source order
    // indices.
    for (const TwPhotoSourceTree& root : m_roots)
        if (root) present.push_back(root);
    return present;
}

std::vector<TwPhotoSourceProblem> TwPhotoSourceListController::problems() const {
    std::vector<TwPhotoSourceProblem> found;
    for (const std::optional<TwPhotoSourceProblem>& problem : m_problems)
        if (problem) found.push_back(*problem);
    return found;
}

void TwPhotoSourceListController::outlineViewSelectionDidChange(const TwPhotoSourceTree& node) {
    // Set while the view clears its own selection, so the view's echo of that change is not taken
    // as a new user selection.
    if (m_isDeselecting) return;
    m_selected = node;
    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
    TwNotification selected;
    selected.name = TW_SELECTED_IMAGES_NOTIFICATION;
    // The photos stay owned by their row; the payload keeps the row alive.
    if (node) selected.payload = std::shared_ptr<const TwPhotoList>(node, &node->dataPointer);
    center.post(std::move(selected), TwDelivery::Soon);
    // Posted with this controller as object, so its own handler ignores it while other lists clear
    // their selection.
    center.postObject(TW_DESELECT_ALL_TREE_ITEMS_NOTIFICATION, this, TwDelivery::Soon);
}

void TwPhotoSourceListController::deselectAllNotification(const TwNotification& notification) {
    // The deselect this controller posted itself leaves its own selection alone.
    if (notification.object == this) return;
    m_selected = nullptr;
    m_isDeselecting = true;
    if (m_view) m_view->deselectAll();
    m_isDeselecting = false;
}

bool TwPhotoSourceListController::setRightClickNode(const TwPhotoSourceTree& node) {
    // A row without canShowSubMenu clears the right-click, so the album getters then return
    // nothing.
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
    // The root name is matched case-insensitively and greyed roots are skipped; below the root
    // TwRowAtPath matches exactly, e.g. "pictures/Trips/2" finds root "Pictures", then "Trips/2"
    // under it.
    const wxString rootName = path.BeforeFirst('/');
    for (const TwPhotoSourceTree& root : m_roots) {
        if (!root || !root->problem.empty() || root->name.CmpNoCase(rootName) != 0) continue;
        // A path without a slash names the root itself.
        if (!path.Contains("/")) return root;
        return TwRowAtPath(root, path.AfterFirst('/'));
    }
    return nullptr;
}
