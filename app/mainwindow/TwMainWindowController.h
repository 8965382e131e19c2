// The main window without widgets: the site list, the photos of the
// selected site (or of the selected photo-source album) with their
// selection and captions, the effect pop-up, the import progress, every way
// of adding photos, and the enabled state of every button and menu item.
// The wx window draws what it says and sends it the user's actions; tests
// drive it the same way without a display. Each concern lives in a part of
// its own; this class owns them and answers for the window.
#pragma once

#include "TwBrowserPreview.h"
#include "TwDropData.h"
#include "TwEffectPopup.h"
#include "TwMainWindowNotifier.h"
#include "TwMainWindowState.h"
#include "TwMainWindowView.h"
#include "TwPhotoCaptionEditor.h"
#include "TwPhotoDragAndDrop.h"
#include "TwPhotoImportQueue.h"
#include "TwPhotoLibraryTreeNode.h"
#include "TwPlatformServices.h"
#include "TwShownPhotos.h"
#include "TwSiteCollection.h"
#include "TwSiteCommands.h"
#include "TwSiteListRows.h"
#include "TwSitePhotoAdder.h"
#include "TwSitePhotoArranger.h"
#include "TwSiteSaver.h"
#include "TwSiteUndoHistory.h"

#include <wx/string.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class TwImageLibrary;
struct TwStartupReport;

class TwMainWindowController {
public:
    TwMainWindowController(TwImageLibrary& library, TwSiteCollection& sites, TwPlatformServices services);
    ~TwMainWindowController();
    TwMainWindowController(const TwMainWindowController&) = delete;
    TwMainWindowController& operator=(const TwMainWindowController&) = delete;

    void setView(TwMainWindowView* view) { m_notify.setView(view); }

    // Site list. Row 0 is the header, sites start at row 1; -1 is no row.
    int rowCount() const { return m_rows.count(); }
    wxString rowTitle(int row) const { return m_rows.title(row); }
    TwSiteCollection::Object siteAtRow(int row) const { return m_rows.siteAt(row); }
    int selectedRow() const { return m_rows.selectedRow(); }
    void selectRow(int row) { m_rows.select(row); }
    void selectSiteNamed(const wxString& name) { m_rows.selectNamed(name); }
    TwSiteCollection::Object selectedSite() const { return m_shown.site(); }
    // The row the site list's context menu belongs to (-1: none).
    void setRightClickRow(int row) { m_rows.setRightClickRow(row); }
    int rightClickRow() const { return m_rows.rightClickRow(); }
    // Only site rows have a context menu.
    bool rowHasContextMenu(int row) const { return siteAtRow(row) != nullptr; }

    // Photos of the selected site, in the site's order.
    const std::vector<TwImageLibraryRef>& photos() const { return m_shown.photos(); }
    // The photo-source album shown instead of a site; none while a site or
    // nothing is shown. The selection then counts its photos.
    const TwPhotoList* shownAlbum() const { return m_shown.album(); }
    const std::set<std::size_t>& photoSelection() const { return m_shown.selection(); }
    void setPhotoSelection(const std::set<std::size_t>& selection);
    void selectAllPhotos();
    wxString label() const { return m_shown.label(); }
    TwMainWindowState state() const;

    // Effect pop-up: "None", then the presets; the selected site's effect.
    std::vector<wxString> effectNames() const { return m_effects.names(); }
    int effectSelection() const { return m_effects.selectionFor(m_shown.site().get()); }
    // Sets the site's effect, saves, and can be undone.
    void chooseEffect(int row);

    // Caption panel: shown with a selection; its field with exactly one.
    bool captionPanelShown() const { return m_captions.panelShown(); }
    bool captionFieldShown() const { return m_captions.fieldShown(); }
    wxString captionText() const { return m_captions.text(); }
    // What the empty field shows: the title saved in the photo's file (else
    // its description), else an invitation to type one.
    wxString captionPlaceholder() const { return m_captions.placeholder(); }
    // Applies the caption rules, stores the caption and retitles the photo;
    // returns what the field shows.
    TwCaptionEdit editCaption(const TwCaptionEdit& typed) { return m_captions.edit(typed); }
    // The end of editing: saves the sites when a caption changed.
    void endCaptionEditing() { m_captions.endEditing(); }

    // Adding photos to the selected site. The open dialog starts where the
    // user last added from, else in the Pictures folder; the window keeps
    // that folder across runs. Paste takes copied files, else copied image
    // data.
    void addImagesClick();
    std::filesystem::path addPhotosFolder() const;
    const std::filesystem::path& lastPhotoFolder() const { return m_lastPhotoFolder; }
    void setLastPhotoFolder(const std::filesystem::path& folder) { m_lastPhotoFolder = folder; }
    void pasteClick();
    bool canDropOnGrid() const { return m_dragDrop.canDropOnGrid(); }
    bool dropFilesOnGrid(const std::vector<std::filesystem::path>& files) { return m_dragDrop.dropFilesOnGrid(files); }
    // Photos dragged from a photo source (an album row or its photos) onto
    // the grid of the selected site.
    bool dropOnGrid(const TwDropData& data) { return m_dragDrop.dropOnGrid(data); }
    // Drops onto a row of the site list (row 0 or none: refused).
    bool canDropOnRow(int row, const TwDropData& data) const { return m_dragDrop.canDropOnRow(row, data); }
    bool dropOnRow(int row, const TwDropData& data) { return m_dragDrop.dropOnRow(row, data); }
    // The add-to-site submenu: every site but the selected one, in list order.
    std::vector<wxString> addToSiteNames() const { return m_rows.otherSiteNames(); }
    void addSelectionToSite(const wxString& siteName);
    // Drag out of the grid: the private payload of the selected photos
    // (photo-source photos are kept here until the next drag).
    std::optional<wxString> dragPayloadForSelection() { return m_dragDrop.payloadForSelection(); }
    // Drag of a photo-source album's row: the payload of its photos.
    std::optional<wxString> dragPayloadForAlbum(const TwPhotoList& photos) { return m_dragDrop.payloadForAlbum(photos); }
    std::vector<std::filesystem::path> dragFilesForSelection() const { return m_shown.selectedFiles(); }

    // Reorders the shown photos (block rule) and saves; nothing without a site.
    bool moveItemsAtIndexes(const std::set<std::size_t>& indexes, std::size_t destination) {
        return m_arranger.move(indexes, destination);
    }
    // The keyboard's reorder of the selected photos; saved at once.
    bool moveSelectedPhotos(TwPhotoStep step) { return m_arranger.moveSelection(step); }
    // Removes the selected photos from the site after confirmation.
    void deleteSelectedImages() { m_arranger.removeSelected(); }
    // Site > Sort Photos: a shown site of two photos or more; saved at once
    // and undoable.
    bool canSortPhotos() const { return m_shown.site() && m_shown.photos().size() > 1; }
    bool sortPhotos(TwPhotoSortKey key) { return m_arranger.sort(key); }

    // Edit > Undo and Redo: removals, reorders, captions and effects.
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    wxString undoName() const { return m_history.undoName(); }
    wxString redoName() const { return m_history.redoName(); }
    void undoClick();
    void redoClick();
    // Edit > Paste acts when a site is shown and the clipboard held photos
    // when it was last looked at (checkClipboard: the clipboard is another
    // program's, so it is read when the user may have changed it, not on
    // every redraw).
    bool canPastePhotos() const { return m_shown.site() && m_clipboardHoldsPhotos; }
    void checkClipboard() { m_clipboardHoldsPhotos = m_services.clipboard.holdsPhotos(); }

    // Sites.
    void makeSiteClick() { m_siteCommands.makeSite(); }
    // The photo-source list's context menu: a site named after the album
    // (as the user confirms it) with the album's first 20 photos.
    void makeSiteWithAlbumClick(const TwPhotoLibraryTreeNode& album) { m_siteCommands.makeSiteWithAlbum(album); }
    // In-place rename of a row; false when refused (the row is edited again).
    bool renameSiteAtRow(int row, const wxString& typed) { return m_siteCommands.renameAtRow(row, typed); }
    void deleteSelectedSite();
    void deleteRightClickedSite();

    // Import progress.
    bool isImporting() const { return m_imports.isImporting(); }
    wxString importText() const { return m_imports.text(); }
    std::size_t importDone() const { return m_imports.done(); }
    std::size_t importTotal() const { return m_imports.total(); }
    std::size_t queuedImports() const { return m_imports.queuedBatches(); }
    void cancelImportClick() { m_imports.cancel(); }
    // What batches of added photos could not add, and why: shown over the
    // grid until dismissed.
    const std::vector<TwImportReport>& importReports() const { return m_imports.reports(); }
    void dismissImportReports() { m_imports.dismissReports(); }

    // Site > Preview in Browser, with its progress in the status row.
    void previewInBrowserClick();
    bool previewRunning() const { return m_browserPreview.running(); }
    const wxString& previewStatus() const { return m_browserPreview.status(); }

    // After the window appeared: what start-up set aside or could not save.
    void showStartupProblems(const TwStartupReport& report);

    // Buttons whose windows come from elsewhere; each runs its handler when
    // one is installed.
    void setEditSiteHandler(std::function<void(TwSite&)> handler) { m_editSite = std::move(handler); }
    void setPublishHandler(std::function<void(TwSite&)> handler) { m_publish = std::move(handler); }
    void setCheckPublishedSiteHandler(std::function<void(TwSite&)> handler) {
        m_checkPublishedSite = std::move(handler);
    }
    void setSettingsHandler(std::function<void()> handler) { m_settings = std::move(handler); }
    void editWebsiteClick();
    void publishClick();
    void checkPublishedSiteClick();
    void settingsClick();

    void helpClick();
    // True when the window may close: asks before stopping a running import,
    // saves the sites (asking when that fails).
    bool applicationShouldTerminate();

    // Saves sites.xml; a failure is shown once until a save succeeds again.
    bool saveSites() { return m_saver.save(); }
    // The same before a publish, whose stop is always told.
    bool saveSitesBeforePublishing() { return m_saver.saveBeforePublishing(); }

private:
    void observe();
    void showChangedSite(const TwSiteCollection::Object& site);
    void showAlbum(std::shared_ptr<const TwPhotoList> album);

    TwSiteCollection& m_sites;
    const TwPlatformServices m_services;
    TwMainWindowNotifier m_notify;
    TwSiteSaver m_saver;
    TwShownPhotos m_shown;
    TwSiteUndoHistory m_history;
    TwPhotoCaptionEditor m_captions;
    TwSiteListRows m_rows;
    TwPhotoImportQueue m_imports;
    TwSitePhotoAdder m_adder;
    TwPhotoDragAndDrop m_dragDrop;
    TwSitePhotoArranger m_arranger;
    TwSiteCommands m_siteCommands;
    TwEffectPopup m_effects;
    TwBrowserPreview m_browserPreview;

    std::function<void(TwSite&)> m_editSite;
    std::function<void(TwSite&)> m_publish;
    std::function<void(TwSite&)> m_checkPublishedSite;
    std::function<void()> m_settings;
    std::filesystem::path m_lastPhotoFolder;
    bool m_clipboardHoldsPhotos = false;
};
