#include "TwMainWindowController.h"

#include "TwEffectDictionary.h"
#include "TwImageLibrary.h"
#include "TwNotifications.h"
#include "TwPhotoDragPayload.h"
#include "TwPhotoLimit.h"
#include "TwPhotoReorder.h"
#include "TwResources.h"
#include "TwSiteList.h"
#include "TwSiteNames.h"
#include "TwThumbAndFullPaths.h"
#include "TwUtilities.h"

#include <wx/tokenzr.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

constexpr const char* kConfirmDelete = "Confirm Delete";

}  // namespace

std::vector<wxString> TwMainWindowController::imageFileExtensions() {
    std::vector<wxString> out;
    for (const wxString& ext : wxStringTokenize("jpg/jpeg/JPG/JPEG/png/PNG/gif/GIF/bmp/BMP/TIFF/TIF/tiff/tif/cr2/CR2/"
                                                "nef/NEF/srf/SRF/raw/RAW",
                                                "/"))
        out.push_back(ext);
    return out;
}

TwMainWindowController::TwMainWindowController(TwImageLibrary& library, TwGalleryArray& sites,
                                               TwPlatformServices services)
    : m_library(library), m_sites(sites), m_services(services) {
    observe();
    refreshEffects();
    rebuildRows(nullptr);
}

TwMainWindowController::~TwMainWindowController() { TwNotificationCenter::defaultCenter().removeObserver(this); }

void TwMainWindowController::observe() {
    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
    center.addObserver(this, TW_EFFECT_DICTIONARY_CHANGE_NOTIFICATION, [this](const TwNotification&) {
        refreshEffects();
        notifyState();
    });
    center.addObserver(this, TW_GALLERY_ARRAY_CHANGE_NOTIFICATION, [this](const TwNotification& note) {
        rebuildRows(static_cast<const TwGallery*>(note.object));
    });
    center.addObserver(this, TW_BEGAN_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION, [this](const TwNotification& note) {
        m_importText = note.text;
        notifyImport();
    });
    center.addObserver(this, TW_ADDING_IMAGE_TO_LIBRARY_NOTIFICATION, [this](const TwNotification& note) {
        m_importText = note.text;
        ++m_importDone;
        notifyImport();
    });
    center.addObserver(this, TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION, [this](const TwNotification& note) { onAdded(note); });
    center.addObserver(this, TW_FINISHED_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION,
                       [this](const TwNotification&) { onFinished(); });
    // The photo-source list took the selection: this list lets go of its own.
    center.addObserver(this, TW_DESELECT_ALL_TREE_ITEMS_NOTIFICATION, [this](const TwNotification& note) {
        if (note.object == this || !m_selectedSite) return;
        endCaptionEditingIfAny();
        showSite(nullptr);
        notifySites();
    });
    center.addObserver(this, TW_ADD_IMAGES_FROM_FINDER, [this](const TwNotification&) { addImagesClick(); });
}

// --- site list -------------------------------------------------------------

wxString TwMainWindowController::rowTitle(int row) const {
    if (row == 0) return kTwSitesHeader;
    const auto site = siteAtRow(row);
    return site ? site->galleryName() : wxString();
}

TwGalleryArray::Object TwMainWindowController::siteAtRow(int row) const {
    if (row < 1 || row > static_cast<int>(m_rows.size())) return nullptr;
    return m_rows[static_cast<std::size_t>(row - 1)];
}

int TwMainWindowController::selectedRow() const {
    if (!m_selectedSite) return -1;
    const auto it = std::find(m_rows.begin(), m_rows.end(), m_selectedSite);
    return it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin()) + 1;
}

void TwMainWindowController::rebuildRows(const TwGallery* selectAfter) {
    m_rows = TwSortedSites(m_sites);
    if (selectAfter) {
        for (const auto& site : m_rows) {
            if (site.get() == selectAfter && site != m_selectedSite) {
                endCaptionEditingIfAny();
                showSite(site);
            }
        }
    }
    if (m_selectedSite && !isInCollection(m_selectedSite.get())) showSite(nullptr);
    notifySites();
}

void TwMainWindowController::selectRow(int row) {
    const auto site = siteAtRow(row);
    if (site == m_selectedSite) return;
    endCaptionEditingIfAny();
    showSite(site);
    TwNotificationCenter::defaultCenter().postObject(TW_DESELECT_ALL_TREE_ITEMS_NOTIFICATION, this, TwDelivery::Soon);
    notifySites();
}

void TwMainWindowController::selectSiteNamed(const wxString& name) {
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i]->galleryName() == name) return selectRow(static_cast<int>(i) + 1);
    }
}

void TwMainWindowController::showSite(TwGalleryArray::Object site) {
    m_selectedSite = std::move(site);
    m_selection.clear();
    reloadPhotos();
    notifyState();
}

void TwMainWindowController::reloadPhotos() {
    m_photos.clear();
    if (m_selectedSite) {
        m_photos = m_library.getArrayOfImagesByFileName(m_selectedSite->images());
        for (TwImageLibraryRef& ref : m_photos) ref.title = m_selectedSite->getCaptionOrFileNameForImageName(ref.fileName);
    }
    std::erase_if(m_selection, [this](std::size_t i) { return i >= m_photos.size(); });
    notifyPhotos();
}

void TwMainWindowController::refreshEffects() {
    m_effectNames = {kNoEffect};
    for (const std::string& name : TwEffectDictionary::getArrayOfEffectNames()) m_effectNames.push_back(wxString::FromUTF8(name));
}

int TwMainWindowController::effectSelection() const {
    if (!m_selectedSite) return 0;
    const wxString& effect = m_selectedSite->gallerySettings().imageEffect;
    const auto it = std::find(m_effectNames.begin(), m_effectNames.end(), effect);
    return it == m_effectNames.end() || effect.empty() ? 0 : static_cast<int>(it - m_effectNames.begin());
}

// --- photo selection, label, state -------------------------------------------

void TwMainWindowController::setPhotoSelection(const std::set<std::size_t>& selection) {
    if (selection == m_selection) return;
    endCaptionEditingIfAny();
    setSelectionQuietly(selection);
    notifyState();
}

void TwMainWindowController::setSelectionQuietly(const std::set<std::size_t>& selection) {
    m_selection.clear();
    for (std::size_t i : selection) {
        if (i < m_photos.size()) m_selection.insert(i);
    }
}

void TwMainWindowController::selectAllPhotos() {
    std::set<std::size_t> all;
    for (std::size_t i = 0; i < m_photos.size(); ++i) all.insert(i);
    setPhotoSelection(all);
    notifyPhotos();
}

wxString TwMainWindowController::label() const {
    const auto total = static_cast<long>(m_photos.size());
    if (!m_selection.empty()) return wxString::Format("%ld of %ld selected", static_cast<long>(m_selection.size()), total);
    if (total == 1) return wxString::Format("%ld image", total);
    return wxString::Format("%d images", static_cast<int>(total));
}

TwMainWindowState TwMainWindowController::state() const {
    const bool site = m_selectedSite != nullptr;
    TwMainWindowState s;
    s.makeSiteButton = !site;
    s.makeNewSiteItem = !site;
    s.editButton = s.publishButton = s.effectPopup = site;
    s.settingsItem = s.addImageItem = s.deleteSiteItem = s.editSiteItem = s.publishItem = s.changeThemeItem = site;
    s.deleteImagesItem = site && !m_selection.empty();
    s.exportButton = !m_selection.empty();
    return s;
}

// --- captions ---------------------------------------------------------------

wxString TwMainWindowController::captionText() const {
    if (!captionFieldShown()) return wxString();
    return m_selectedSite->getCaptionForImageName(m_photos[*m_selection.begin()].fileName).value_or(wxString());
}

TwCaptionEdit TwMainWindowController::editCaption(const TwCaptionEdit& typed) {
    const TwCaptionEdit shown = TwApplyCaptionRules(typed);
    if (!captionFieldShown()) return shown;
    TwImageLibraryRef& photo = m_photos[*m_selection.begin()];
    if (photo.fileName.empty()) return shown;
    if (m_selectedSite->getCaptionForImageName(photo.fileName) != shown.text) {
        m_selectedSite->setCaptionForImageName(photo.fileName, shown.text);
        m_captionDirty = true;
    }
    photo.title = m_selectedSite->getCaptionOrFileNameForImageName(photo.fileName);
    notifyPhotos();
    return shown;
}

void TwMainWindowController::endCaptionEditing() {
    if (!m_captionDirty) return;
    m_captionDirty = false;
    saveSites();
}

void TwMainWindowController::endCaptionEditingIfAny() { endCaptionEditing(); }

// --- adding photos ------------------------------------------------------------

bool TwMainWindowController::isInCollection(const TwGallery* site) const {
    return site && std::any_of(m_sites.objects().begin(), m_sites.objects().end(),
                               [site](const auto& s) { return s.get() == site; });
}

std::size_t TwMainWindowController::pendingImportsFor(const TwGallery* site) const {
    std::size_t pending = 0;
    if (m_running && m_running->target.get() == site)
        pending += m_running->files.size() - std::min(m_runningAdded, m_running->files.size());
    for (const ImportBatch& batch : m_queue) {
        if (batch.target.get() == site) pending += batch.files.size();
    }
    return pending;
}

std::vector<fs::path> TwMainWindowController::acceptedFiles(const std::vector<fs::path>& files) {
    std::vector<fs::path> out;
    for (const fs::path& file : files) {
        if (TwUtilities::isAllowedFileType(TwPathToString(file))) out.push_back(file);
    }
    return out;
}

void TwMainWindowController::openImageURLs(std::vector<fs::path> files, const TwGalleryArray::Object& target) {
    if (files.empty() || !target) return;
    const std::size_t present = target->numImages() + pendingImportsFor(target.get());
    const TwPhotoLimitResult limit = TwApplyPhotoLimit(present, files.size());
    if (limit.alert) m_services.alerts.alert(kTwPhotoLimitTitle, kTwPhotoLimitMessage);
    files.resize(limit.keep);
    if (files.empty()) return;
    m_queue.push_back(ImportBatch{target, std::move(files)});
    m_importTotal += m_queue.back().files.size();
    if (!m_running) startNextImport();
    notifyImport();
}

void TwMainWindowController::startNextImport() {
    while (!m_running && !m_queue.empty()) {
        ImportBatch batch = std::move(m_queue.front());
        m_queue.pop_front();
        if (!isInCollection(batch.target.get())) {  // the site was deleted while it waited
            m_importTotal -= std::min(m_importTotal, batch.files.size());
            continue;
        }
        std::vector<TwThumbAndFullPaths> requests;
        for (const fs::path& file : batch.files) {
            TwThumbAndFullPaths request(file, fs::path());
            request.targetObject = batch.target;
            requests.push_back(std::move(request));
        }
        m_library.waitForWorker();  // the previous batch's worker is ending
        if (!m_library.addImages(std::move(requests))) {
            m_importTotal -= std::min(m_importTotal, batch.files.size());
            m_services.alerts.alert("Oh no!", "The photo library cannot be written, so no photos can be added. "
                                              "Check that its folder exists and is writable.");
            continue;
        }
        m_running = std::move(batch);
        m_runningAdded = 0;
        m_importing = true;
        m_importText = TwImageLibrary::kBeganText;
    }
    if (!m_running) {
        m_importing = false;
        m_importDone = m_importTotal = 0;
        m_importText.clear();
    }
    notifyImport();
}

void TwMainWindowController::onAdded(const TwNotification& note) {
    const auto* request = note.payloadAs<TwThumbAndFullPaths>();
    if (!request || request->savedImageName.empty()) return;
    if (m_running && request->targetObject == m_running->target) ++m_runningAdded;
    // A site deleted during the import gets nothing.
    if (!request->targetObject || !isInCollection(request->targetObject.get())) return;
    request->targetObject->addImage(request->savedImageName);
    saveSites();
    if (request->targetObject == m_selectedSite) {
        reloadPhotos();
        notifyState();
    }
}

void TwMainWindowController::onFinished() {
    m_running.reset();
    startNextImport();
    if (m_selectedSite) reloadPhotos();
    notifyState();
}

void TwMainWindowController::cancelImportClick() {
    m_queue.clear();
    m_library.cancel();
    m_importTotal = m_running ? m_running->files.size() : 0;
    notifyImport();
}

void TwMainWindowController::addImagesClick() {
    if (!m_selectedSite) return;
    const auto target = m_selectedSite;
    openImageURLs(acceptedFiles(m_services.files.chooseImageFiles(imageFileExtensions())), target);
}

void TwMainWindowController::pasteClick() {
    if (!m_selectedSite) return;
    openImageURLs(acceptedFiles(m_services.clipboard.filePaths()), m_selectedSite);
}

bool TwMainWindowController::dropFilesOnGrid(const std::vector<fs::path>& files) {
    if (!m_selectedSite) return false;
    openImageURLs(acceptedFiles(files), m_selectedSite);
    return true;
}

bool TwMainWindowController::canDropOnRow(int row, const TwDropData& data) const {
    if (!siteAtRow(row) || data.plainTextOnly) return false;
    if (data.photoDrag) return TwDecodePhotoDrag(*data.photoDrag).has_value();
    return !data.files.empty();
}

bool TwMainWindowController::dropOnRow(int row, const TwDropData& data) {
    if (!canDropOnRow(row, data)) return false;
    const auto target = siteAtRow(row);
    if (data.photoDrag) {
        addLibraryNamesToSite(TwDecodePhotoDrag(*data.photoDrag)->names, target);
    } else {
        openImageURLs(acceptedFiles(data.files), target);
    }
    return true;
}

std::vector<wxString> TwMainWindowController::addToSiteNames() const {
    std::vector<wxString> names;
    for (const auto& site : m_rows) {
        if (site != m_selectedSite) names.push_back(site->galleryName());
    }
    return names;
}

void TwMainWindowController::addSelectionToSite(const wxString& siteName) {
    const auto target = m_sites.getGalleryByName(siteName);
    if (!target || target == m_selectedSite) return;
    addLibraryNamesToSite(selectedNames(), target);
}

// Photos already in the library join a site by name: no second copy.
void TwMainWindowController::addLibraryNamesToSite(const std::vector<wxString>& names,
                                                   const TwGalleryArray::Object& target) {
    std::vector<wxString> fresh;
    for (const wxString& name : names) {
        const auto& has = target->images();
        if (std::find(has.begin(), has.end(), name) == has.end() &&
            std::find(fresh.begin(), fresh.end(), name) == fresh.end() &&
            !m_library.getArrayOfImagesByFileName({name}).empty())
            fresh.push_back(name);
    }
    if (fresh.empty()) return;
    const TwPhotoLimitResult limit = TwApplyPhotoLimit(target->numImages() + pendingImportsFor(target.get()), fresh.size());
    if (limit.alert) m_services.alerts.alert(kTwPhotoLimitTitle, kTwPhotoLimitMessage);
    if (limit.keep == 0) return;
    fresh.resize(limit.keep);
    for (const wxString& name : fresh) target->addImage(name);
    saveSites();
    if (target == m_selectedSite) reloadPhotos();
    notifyState();
}

std::vector<wxString> TwMainWindowController::selectedNames() const {
    std::vector<wxString> names;
    for (std::size_t i : m_selection) names.push_back(m_photos[i].fileName);
    return names;
}

std::optional<wxString> TwMainWindowController::dragPayloadForSelection() const {
    if (m_selection.empty()) return std::nullopt;
    return TwEncodePhotoDrag(TwPhotoDragPayload{selectedNames()});
}

std::vector<fs::path> TwMainWindowController::dragFilesForSelection() const {
    std::vector<fs::path> files;
    for (std::size_t i : m_selection) files.push_back(m_photos[i].fullSizePath);
    return files;
}

// --- reorder and remove -----------------------------------------------------------

bool TwMainWindowController::moveItemsAtIndexes(const std::set<std::size_t>& indexes, std::size_t destination) {
    if (!m_selectedSite || indexes.empty()) return false;
    std::vector<wxString> shown;
    for (const TwImageLibraryRef& photo : m_photos) shown.push_back(photo.fileName);
    const std::vector<wxString> moved = TwMoveBlock(shown, indexes, destination);
    if (moved == shown) return false;
    endCaptionEditingIfAny();
    m_selectedSite->setAllImages(TwWriteBackShownOrder(m_selectedSite->images(), moved));
    saveSites();
    // The moved photos stay selected at their new places.
    std::set<wxString> movedNames;
    for (std::size_t i : indexes) {
        if (i < shown.size()) movedNames.insert(shown[i]);
    }
    reloadPhotos();
    std::set<std::size_t> selection;
    for (std::size_t i = 0; i < m_photos.size(); ++i) {
        if (movedNames.count(m_photos[i].fileName)) selection.insert(i);
    }
    setSelectionQuietly(selection);
    notifyPhotos();
    notifyState();
    return true;
}

void TwMainWindowController::deleteSelectedImages() {
    if (m_selection.empty() || !m_selectedSite) return;
    if (!m_services.alerts.confirm(kConfirmDelete, "Are you sure you want to remove this image from your site?")) return;
    m_captionDirty = false;
    for (const wxString& name : selectedNames()) m_selectedSite->removeImage(name);
    m_selection.clear();
    saveSites();
    reloadPhotos();
    notifyState();
}

// --- sites ------------------------------------------------------------------

void TwMainWindowController::makeSiteClick() {
    wxString preset = kNewSiteName;
    std::optional<TwSiteNameCheck> accepted;
    while (!accepted) {
        const std::optional<wxString> typed = m_services.siteName.askSiteName(preset);
        if (!typed) return;
        TwSiteNameCheck check = TwCheckSiteName(*typed, m_sites);
        if (!check) {
            m_services.alerts.alert(check.title, check.message);
            preset = check.name;
            continue;
        }
        accepted = std::move(check);
    }
    // The photos selected now go to the new site, by name and within the limit.
    const std::vector<wxString> names = selectedNames();
    endCaptionEditingIfAny();
    auto site = std::make_shared<TwGallery>(accepted->name);
    m_sites.addObject(site);
    rebuildRows(site.get());
    if (!names.empty()) {
        addLibraryNamesToSite(names, site);
    } else {
        saveSites();
    }
}

bool TwMainWindowController::renameSiteAtRow(int row, const wxString& typed) {
    const auto site = siteAtRow(row);
    if (!site) return false;
    TwSiteNameCheck check = TwCheckSiteName(typed, m_sites);
    if (check.problem == TwSiteNameCheck::Problem::Empty) return false;  // ignored: the old name stays
    // Its own name, or a change of its letter case, is no clash.
    if (check.problem == TwSiteNameCheck::Problem::Exists && m_sites.getGalleryByName(check.name) == site)
        check.problem = TwSiteNameCheck::Problem::None;
    if (!check) {
        m_services.alerts.alert(check.title, check.message);
        if (m_view) m_view->beginEditingSiteName(row);
        return false;
    }
    if (check.name == site->galleryName()) return true;
    const wxString oldName = site->galleryName();
    if (!site->renameGallery(check.name)) {
        m_services.alerts.alert("Oh no!", "The site's folder could not be renamed, so the site keeps its name.");
        return false;
    }
    if (!saveSites()) site->renameGallery(oldName);  // back where the stored list expects it
    rebuildRows(nullptr);
    notifyState();
    return true;
}

void TwMainWindowController::deleteSelectedSite() {
    if (m_selectedSite) deleteSite(m_selectedSite, selectedRow());
}

void TwMainWindowController::deleteRightClickedSite() {
    if (const auto site = siteAtRow(m_rightClickRow)) deleteSite(site, m_rightClickRow);
}

void TwMainWindowController::deleteSite(TwGalleryArray::Object site, int row) {
    if (!m_services.alerts.confirm(kConfirmDelete, "Are you sure you want to delete this site?")) return;
    const bool wasSelected = site == m_selectedSite;
    if (wasSelected) {
        m_captionDirty = false;
        showSite(nullptr);
    }
    m_sites.removeObject(site.get());
    const bool saved = saveSites();
    // The folder goes only once the site is gone from the stored list.
    if (saved) site->deleteGalleryFolder();
    rebuildRows(nullptr);
    if (wasSelected) {
        const int lastRow = rowCount() - 1;
        selectRow(row >= lastRow ? row - 1 : row);
    }
    notifyState();
}

// --- other windows, help, quit ---------------------------------------------------

void TwMainWindowController::editWebsiteClick() {
    if (m_selectedSite && m_editSite) m_editSite(*m_selectedSite);
}

// The handler checks for a running import before it saves the sites.
void TwMainWindowController::publishClick() {
    if (!m_selectedSite) return;
    if (m_publish) m_publish(*m_selectedSite);
}

void TwMainWindowController::settingsClick() {
    if (m_settings) m_settings();
}

void TwMainWindowController::helpClick() {
    const fs::path help = TwResources::path("help/index.html");
    std::error_code ec;
    if (fs::is_regular_file(help, ec)) m_services.urls.openFile(help);
}

bool TwMainWindowController::applicationShouldTerminate() {
    if (m_importing || !m_queue.empty()) {
        if (!m_services.alerts.confirm("Stop Importing?",
                                       "Photos are still being added to the library. Quit and stop adding them?"))
            return false;
        m_queue.clear();
        m_library.cancel();
        m_library.waitForWorker();
    }
    endCaptionEditingIfAny();
    std::string error;
    if (m_sites.saveXMLFile(&error)) return true;
    return m_services.alerts.confirm("Oh no!", "Your sites could not be saved (" + wxString::FromUTF8(error) +
                                                   "). Quit anyway and lose the latest changes?");
}

bool TwMainWindowController::saveSites() {
    std::string error;
    if (m_sites.saveXMLFile(&error)) {
        m_saveFailureShown = false;
        return true;
    }
    if (!m_saveFailureShown) {
        m_saveFailureShown = true;
        m_services.alerts.alert("Oh no!", "Your sites could not be saved (" + wxString::FromUTF8(error) +
                                              "). Check that the data folder is writable; changes are kept "
                                              "until the next save succeeds.");
    }
    return false;
}
