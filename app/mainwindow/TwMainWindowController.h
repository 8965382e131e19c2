// The main window without widgets: the site list, the photos of the
// selected site (or of the selected photo-source album) with their
// selection and captions, the effect pop-up, the import progress, every way
// of adding photos, and the enabled state of every button and menu item.
// The wx window draws what it says and sends it the user's actions; tests
// drive it the same way without a display.
#pragma once

#include "TwSiteCollection.h"
#include "TwImageLibraryRef.h"
#include "TwNotificationCenter.h"
#include "TwCaptionRules.h"
#include "TwPhotoLibraryTreeNode.h"
#include "TwPlatformServices.h"
#include "TwThumbAndFullPaths.h"

#include <wx/string.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class TwImageLibrary;

// What the window redraws when the controller changed something.
class TwMainWindowView {
public:
    virtual ~TwMainWindowView() = default;
    virtual void sitesChanged() {}   // rows or the selected row
    virtual void photosChanged() {}  // the shown photos, their titles or the selection
    virtual void stateChanged() {}   // enabled states, label, effect pop-up, caption panel
    virtual void importChanged() {}  // import progress shown or hidden, its text
    virtual void beginEditingSiteName(int row) { (void)row; }
};

// Enabled states of the buttons and of the site menu's items.
struct TwMainWindowState {
    bool makeSiteButton = true;
    bool editButton = false;
    bool publishButton = false;
    bool effectPopup = false;
    bool exportButton = false;
    bool settingsItem = false;
    bool addImageItem = false;
    bool makeNewSiteItem = true;
    bool deleteImagesItem = false;
    bool deleteSiteItem = false;
    bool editSiteItem = false;
    bool publishItem = false;
    bool changeThemeItem = false;
    bool operator==(const TwMainWindowState&) const = default;
};

// What was dropped: files from the file manager, or the private data of
// photos dragged inside the program, or plain text (never read as paths).
struct TwDropData {
    std::vector<std::filesystem::path> files;
    std::optional<wxString> photoDrag;
    bool plainTextOnly = false;
};

class TwMainWindowController {
public:
    static constexpr const char* kNoEffect = "None";
    static constexpr const char* kNewSiteName = "My Site";
    // The open dialog's file types.
    static std::vector<wxString> imageFileExtensions();

    TwMainWindowController(TwImageLibrary& library, TwSiteCollection& sites, TwPlatformServices services);
    ~TwMainWindowController();
    TwMainWindowController(const TwMainWindowController&) = delete;
    TwMainWindowController& operator=(const TwMainWindowController&) = delete;

    void setView(TwMainWindowView* view) { m_view = view; }

    // Site list. Row 0 is the header, sites start at row 1; -1 is no row.
    int rowCount() const { return static_cast<int>(m_rows.size()) + 1; }
    wxString rowTitle(int row) const;
    TwSiteCollection::Object siteAtRow(int row) const;
    int selectedRow() const;
    void selectRow(int row);
    void selectSiteNamed(const wxString& name);
    TwSiteCollection::Object selectedSite() const { return m_selectedSite; }
    // The row the site list's context menu belongs to (-1: none).
    void setRightClickRow(int row) { m_rightClickRow = row; }
    int rightClickRow() const { return m_rightClickRow; }
    // Only site rows have a context menu.
    bool rowHasContextMenu(int row) const { return siteAtRow(row) != nullptr; }

    // Photos of the selected site, in the site's order.
    const std::vector<TwImageLibraryRef>& photos() const { return m_photos; }
    // The photo-source album shown instead of a site; none while a site or
    // nothing is shown. The selection then counts its photos.
    const TwPhotoList* shownAlbum() const { return m_album.get(); }
    std::size_t shownCount() const { return m_album ? m_album->size() : m_photos.size(); }
    const std::set<std::size_t>& photoSelection() const { return m_selection; }
    void setPhotoSelection(const std::set<std::size_t>& selection);
    void selectAllPhotos();
    wxString label() const;
    TwMainWindowState state() const;

    // Effect pop-up: "None", then the presets; the selected site's effect.
    std::vector<wxString> effectNames() const { return m_effectNames; }
    int effectSelection() const;

    // Caption panel: shown with a selection; its field with exactly one.
    bool captionPanelShown() const { return m_selectedSite && !m_selection.empty(); }
    bool captionFieldShown() const { return m_selectedSite && m_selection.size() == 1; }
    wxString captionText() const;
    // Applies the caption rules, stores the caption and retitles the photo;
    // returns what the field shows.
    TwCaptionEdit editCaption(const TwCaptionEdit& typed);
    // The end of editing: saves the sites when a caption changed.
    void endCaptionEditing();

    // Adding photos to the selected site.
    void addImagesClick();
    void pasteClick();
    bool canDropOnGrid() const { return m_selectedSite != nullptr; }
    bool dropFilesOnGrid(const std::vector<std::filesystem::path>& files);
    // Photos dragged from a photo source (an album row or its photos) onto
    // the grid of the selected site.
    bool dropOnGrid(const TwDropData& data);
    // Drops onto a row of the site list (row 0 or none: refused).
    bool canDropOnRow(int row, const TwDropData& data) const;
    bool dropOnRow(int row, const TwDropData& data);
    // The add-to-site submenu: every site but the selected one, in list order.
    std::vector<wxString> addToSiteNames() const;
    void addSelectionToSite(const wxString& siteName);
    // Drag out of the grid: the private payload of the selected photos
    // (photo-source photos are kept here until the next drag).
    std::optional<wxString> dragPayloadForSelection();
    // Drag of a photo-source album's row: the payload of its photos.
    std::optional<wxString> dragPayloadForAlbum(const TwPhotoList& photos);
    std::vector<std::filesystem::path> dragFilesForSelection() const;

    // Reorders the shown photos (block rule) and saves; nothing without a site.
    bool moveItemsAtIndexes(const std::set<std::size_t>& indexes, std::size_t destination);
    // Removes the selected photos from the site after confirmation.
    void deleteSelectedImages();

    // Sites.
    void makeSiteClick();
    // The photo-source list's context menu: a site named after the album
    // (as the user confirms it) with the album's first 20 photos.
    void makeSiteWithAlbumClick(const TwPhotoLibraryTreeNode& album);
    // In-place rename of a row; false when refused (the row is edited again).
    bool renameSiteAtRow(int row, const wxString& typed);
    void deleteSelectedSite();
    void deleteRightClickedSite();

    // Import progress.
    bool isImporting() const { return m_importing; }
    wxString importText() const { return m_importText; }
    std::size_t importDone() const { return m_importDone; }
    std::size_t importTotal() const { return m_importTotal; }
    std::size_t queuedImports() const { return m_queue.size(); }
    void cancelImportClick();

    // Buttons whose windows come from elsewhere; each runs its handler when
    // one is installed.
    void setEditSiteHandler(std::function<void(TwSite&)> handler) { m_editSite = std::move(handler); }
    void setPublishHandler(std::function<void(TwSite&)> handler) { m_publish = std::move(handler); }
    void setSettingsHandler(std::function<void()> handler) { m_settings = std::move(handler); }
    void editWebsiteClick();
    void publishClick();
    void settingsClick();

    void helpClick();
    // True when the window may close: asks before stopping a running import,
    // saves the sites (asking when that fails).
    bool applicationShouldTerminate();

    // Saves sites.xml; a failure is shown once until a save succeeds again.
    bool saveSites();

private:
    struct ImportBatch {
        std::shared_ptr<TwSite> target;
        std::vector<TwThumbAndFullPaths> requests;
    };

    void observe();
    void rebuildRows(const TwSite* selectAfter);
    void showSite(TwSiteCollection::Object site);
    void reloadPhotos();
    void refreshEffects();
    void setSelectionQuietly(const std::set<std::size_t>& selection);
    void endCaptionEditingIfAny();

    bool isInCollection(const TwSite* site) const;
    std::size_t pendingImportsFor(const TwSite* site) const;
    void openImageURLs(const std::vector<std::filesystem::path>& files, const TwSiteCollection::Object& target);
    void addSourcePhotos(const std::vector<TwPhotoLibraryRef>& photos, const TwSiteCollection::Object& target);
    void queueImport(std::vector<TwThumbAndFullPaths> requests, const TwSiteCollection::Object& target);
    std::optional<wxString> keepSourceDrag(std::vector<TwPhotoLibraryRef> photos);
    const std::vector<TwPhotoLibraryRef>* draggedSourcePhotos(const TwDropData& data) const;
    std::optional<wxString> askNewSiteName(wxString preset);
    void selectSite(TwSiteCollection::Object site);
    void showAlbum(std::shared_ptr<const TwPhotoList> album);
    void addLibraryNamesToSite(const std::vector<wxString>& names, const TwSiteCollection::Object& target);
    void startNextImport();
    void deleteSite(TwSiteCollection::Object site, int row);  // by value: the selection lets go of it
    std::vector<wxString> selectedNames() const;
    std::vector<TwPhotoLibraryRef> selectedSourcePhotos() const;
    static std::vector<std::filesystem::path> acceptedFiles(const std::vector<std::filesystem::path>& files);

    void onAdded(const TwNotification& note);
    void onFinished();

    void notifySites() { if (m_view) m_view->sitesChanged(); }
    void notifyPhotos() { if (m_view) m_view->photosChanged(); }
    void notifyState() { if (m_view) m_view->stateChanged(); }
    void notifyImport() { if (m_view) m_view->importChanged(); }

    TwImageLibrary& m_library;
    TwSiteCollection& m_sites;
    TwPlatformServices m_services;
    TwMainWindowView* m_view = nullptr;

    std::vector<TwSiteCollection::Object> m_rows;
    TwSiteCollection::Object m_selectedSite;
    int m_rightClickRow = -1;
    std::vector<TwImageLibraryRef> m_photos;
    std::shared_ptr<const TwPhotoList> m_album;
    std::vector<TwPhotoLibraryRef> m_sourceDrag;  // photo-source photos of the last drag
    unsigned long m_sourceDragNumber = 0;
    std::set<std::size_t> m_selection;
    std::vector<wxString> m_effectNames;
    bool m_captionDirty = false;
    bool m_saveFailureShown = false;

    bool m_importing = false;
    std::optional<ImportBatch> m_running;
    std::size_t m_runningAdded = 0;
    std::deque<ImportBatch> m_queue;
    wxString m_importText;
    std::size_t m_importDone = 0;
    std::size_t m_importTotal = 0;

    std::function<void(TwSite&)> m_editSite;
    std::function<void(TwSite&)> m_publish;
    std::function<void()> m_settings;
};
