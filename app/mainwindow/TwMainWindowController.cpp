/*
 * Connects the main window's commands to the helpers the controller owns. The constructor gives
 * them shared references to the saver, the shown photos, the caption editor, the undo history and
 * the notifier, then subscribes to notifications. Most command handlers first check that a site is
 * shown, end caption editing before the grid or site changes, act through one helper, and then
 * notify the window. The observers capture this, so the destructor removes them.
 */
#include "TwMainWindowController.h"

#include "TwDataFolder.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwPastedPicture.h"
#include "TwPhotoSourcePaths.h"
#include "TwResources.h"
#include "TwStartupAlert.h"

namespace fs = std::filesystem;

TwMainWindowController::TwMainWindowController(TwImageLibrary& library, TwSiteCollection& sites,
                                               TwPlatformServices services)
    : m_sites(sites),
      m_services(services),
      m_saver(sites, m_services.alerts),
      m_shown(library, m_notify),
      m_captions(m_shown, m_saver, m_history, m_notify),
      m_rows(sites, m_shown, m_captions, m_notify),
      m_imports(library, sites, m_services.alerts, m_saver, m_shown, m_notify),
      m_adder(library, m_imports, m_saver, m_shown, m_notify),
      m_dragDrop(m_shown, m_rows, m_adder),
      m_arranger(m_services.alerts, m_shown, m_captions, m_saver, m_history, m_notify),
      m_siteCommands(sites, m_services, m_rows, m_shown, m_captions, m_adder, m_saver, m_notify),
      m_browserPreview(m_services.alerts, m_services.urls, m_notify) {
    observe();
}

// Removing the observers here keeps the lambdas from observe(), which capture this, from running
// after the controller is gone.
TwMainWindowController::~TwMainWindowController() { TwNotificationCenter::defaultCenter().removeObserver(this); }

void TwMainWindowController::observe() {
    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
    center.addObserver(this, TW_EFFECT_DICTIONARY_CHANGE_NOTIFICATION, [this](const TwNotification&) {
        m_effects.refresh();
        m_notify.state();
    });
    // A photo-source album was selected (it comes just before the site
    // list is told to let go of its selection); its photos take the grid.
    center.addObserver(this, TW_SELECTED_IMAGES_NOTIFICATION, [this](const TwNotification& note) {
        // static_pointer_cast shares ownership of the album with the notification rather than
        // copying the photo list.
        showAlbum(std::static_pointer_cast<const TwPhotoList>(note.payload));
    });
    center.addObserver(this, TW_ADD_IMAGES_FROM_FINDER, [this](const TwNotification&) { addImagesClick(); });
}

void TwMainWindowController::showAlbum(std::shared_ptr<const TwPhotoList> album) {
    m_captions.endEditing();
    m_shown.showAlbum(std::move(album));
}

// --- photo selection and state ------------------------------------------------

void TwMainWindowController::setPhotoSelection(const std::set<std::size_t>& selection) {
    // Setting the same selection again does nothing, so no caption edit is ended and no state
    // notice is sent.
    if (selection == m_shown.selection()) return;
    m_captions.endEditing();
    m_shown.select(selection);
    m_notify.state();
}

void TwMainWindowController::selectAllPhotos() {
    std::set<std::size_t> all;
    // Selects rows 0 to count-1. The extra photos() notice afterwards tells the grid to redraw,
    // since setPhotoSelection only sends state().
    for (std::size_t i = 0; i < m_shown.count(); ++i) all.insert(i);
    setPhotoSelection(all);
    m_notify.photos();
}

TwMainWindowState TwMainWindowController::state() const {
    const bool site = m_shown.site() != nullptr;
    TwMainWindowState s;
    // The make-site items are on only when no site is shown, and the site items only when one is.
    // Delete Images also needs a selection, and Check Published Site needs a publishTo address.
    s.makeSiteButton = !site;
    s.makeNewSiteItem = !site;
    s.editButton = s.publishButton = s.effectPopup = site;
    s.settingsItem = s.addImageItem = s.deleteSiteItem = s.editSiteItem = s.publishItem = s.changeThemeItem = site;
    s.deleteImagesItem = site && !m_shown.selection().empty();
    s.checkPublishedSiteItem = site && !m_shown.site()->publishTo().empty();
    return s;
}

// --- effect, undo and redo --------------------------------------------------------

void TwMainWindowController::chooseEffect(int row) {
    const TwSiteCollection::Object& site = m_shown.site();
    if (!site) return;
    const wxString effect = m_effects.effectAt(row);
    // Choosing the effect that is already set records no undo step and saves nothing, for example
    // row 0 on a site whose effect is empty.
    if (effect == site->settings().imageEffect) return;
    // The undo state is captured before the change so that undo can restore the old effect.
    const TwSiteUndoState before = TwSiteUndoState::of(*site);
    site->settings().imageEffect = effect;
    m_history.changed(site, TwSiteUndoPart::Effect, before, "Effect Change");
    m_saver.save();
    m_notify.state();
}

void TwMainWindowController::undoClick() {
    m_captions.endEditing();  // what is being typed is undone first
    showChangedSite(m_history.undo());
}

void TwMainWindowController::redoClick() {
    m_captions.endEditing();
    showChangedSite(m_history.redo());
}

// The site whose change was taken back or done again is saved and shown.
void TwMainWindowController::showChangedSite(const TwSiteCollection::Object& site) {
    // undo() or redo() give a null site when there is nothing to take back, and then nothing
    // happens. For another site, selecting its row in the list shows it. For the shown site, the
    // selection is cleared and the grid reloaded from the changed site.
    if (!site) return;
    m_saver.save();
    if (site != m_shown.site()) {
        m_rows.selectNamed(site->name());
        return;
    }
    m_shown.select({});
    m_shown.reload();
    m_notify.state();
}

// --- adding photos --------------------------------------------------------------

void TwMainWindowController::addImagesClick() {
    if (!m_shown.site()) return;
    // Captured before the dialog opens, so the chosen files go to this site even if the shown site
    // changes while the dialog is up.
    const auto target = m_shown.site();  // the open dialog runs the main loop
    const std::vector<fs::path> files =
        m_services.files.chooseImageFiles(TwSitePhotoAdder::imageFileExtensions(), addPhotosFolder());
    // The next dialog opens in the folder of the first chosen file; a cancelled dialog leaves the
    // remembered folder unchanged.
    if (!files.empty()) m_lastPhotoFolder = files.front().parent_path();
    m_adder.addFiles(files, target);
}

fs::path TwMainWindowController::addPhotosFolder() const {
    std::error_code ec;
    // A remembered folder that no longer exists falls back to the user's pictures folder, or to an
    // empty path when none is found.
    if (!m_lastPhotoFolder.empty() && fs::is_directory(m_lastPhotoFolder, ec)) return m_lastPhotoFolder;
    return TwFindPhotoSourcePaths().pictures.value_or(fs::path());
}

void TwMainWindowController::pasteClick() {
    const auto target = m_shown.site();
    if (!target) return;
    const std::vector<fs::path> files = m_services.clipboard.filePaths();
    // File paths on the clipboard win over a picture. Only when there are none is picture data
    // saved as a file in the temp folder and added from there.
    if (!files.empty()) {
        m_adder.addFiles(files, target);
        return;
    }
    const std::optional<TwClipboardPicture> picture = m_services.clipboard.picture();
    if (!picture) return;
    std::string error;
    const std::optional<fs::path> saved =
        TwSavePastedPicture(*picture, TwDataFolder::getApplicationTempDirectoryAsURL(), error);
    if (!saved) {
        m_services.alerts.alert("Oh no!", "The pasted picture could not be added (" + wxString::FromUTF8(error) + ").");
        return;
    }
    m_adder.addFiles({*saved}, target, saved->parent_path());
}

void TwMainWindowController::addSelectionToSite(const wxString& siteName) {
    const auto target = m_sites.getSiteByName(siteName);
    // Adding to the site already shown, or to a name that no longer exists, does nothing. Photos
    // of an album are added from their source files; photos of a site are added by their library
    // names.
    if (!target || target == m_shown.site()) return;
    if (m_shown.album()) m_adder.addSourcePhotos(m_shown.selectedSourcePhotos(), target);
    else m_adder.addLibraryNames(m_shown.selectedNames(), target);
}

// --- preview, start-up ------------------------------------------------------------

void TwMainWindowController::previewInBrowserClick() {
    if (const auto site = m_shown.site()) {
        m_captions.endEditing();
        m_browserPreview.start(*site);
    }
}

void TwMainWindowController::showStartupProblems(const TwStartupReport& report) {
    if (const std::optional<TwStartupAlert> alert = TwStartupAlertFor(report))
        m_services.alerts.alert(alert->title, alert->message);
}

// --- sites ------------------------------------------------------------------------

void TwMainWindowController::deleteSelectedSite() {
    if (m_shown.site()) m_siteCommands.deleteSite(m_shown.site(), selectedRow());
}

void TwMainWindowController::deleteRightClickedSite() {
    // When siteAtRow gives no site for the right-clicked row, nothing is deleted.
    if (const auto site = siteAtRow(rightClickRow())) m_siteCommands.deleteSite(site, rightClickRow());
}

// --- other windows, help, quit ---------------------------------------------------

void TwMainWindowController::editWebsiteClick() {
    if (m_shown.site() && m_editSite) m_editSite(*m_shown.site());
}

// The handler checks for a running import before it saves the sites.
void TwMainWindowController::publishClick() {
    if (!m_shown.site()) return;
    if (m_publish) m_publish(*m_shown.site());
}

void TwMainWindowController::checkPublishedSiteClick() {
    // Uses state() so the command is refused under the same rule that disables the menu item: a
    // shown site with a publishTo address.
    if (!state().checkPublishedSiteItem) return;
    if (m_checkPublishedSite) m_checkPublishedSite(*m_shown.site());
}

void TwMainWindowController::settingsClick() {
    if (m_settings) m_settings();
}

void TwMainWindowController::helpClick() {
    const fs::path help = TwResources::path("help/index.html");
    std::error_code ec;
    // The bundled help page opens only when it exists; if it is missing, the click does nothing.
    if (fs::is_regular_file(help, ec)) m_services.urls.openFile(help);
}

bool TwMainWindowController::applicationShouldTerminate() {
    // A running import must be stopped, with the user's consent, before quitting; declining keeps
    // the application open.
    if (m_imports.isBusy()) {
        if (!m_services.alerts.confirm("Stop Importing?",
                                       "Photos are still being added to the library. Quit and stop adding them?",
                                       "Stop and Quit"))
            return false;
        m_imports.stop();
    }
    // The caption edit is ended before saveXMLFile, so the save sees the sites as they are after
    // it.
    m_captions.endEditing();
    std::string error;
    // A failed save can still quit, but only after the user confirms losing the latest changes;
    // declining cancels the quit.
    if (m_sites.saveXMLFile(&error)) return true;
    return m_services.alerts.confirm("Oh no!", "Your sites could not be saved (" + wxString::FromUTF8(error) +
                                                   "). Quit anyway and lose the latest changes?",
                                     "Quit Anyway");
}
