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
#include "TwSourcePhotosToSite.h"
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

TwMainWindowController::TwMainWindowController(TwImageLibrary& library, TwSiteCollection& sites,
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
        rebuildRows(static_cast<const TwSite*>(note.object));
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
    // A photo-source album was selected (it comes just before the
    // deselection below); its photos take the grid.
    center.addObserver(this, TW_SELECTED_IMAGES_NOTIFICATION, [this](const TwNotification& note) {
        showAlbum(std::static_pointer_cast<const TwPhotoList>(note.payload));
    });
    // The photo-source list took the selection: this list lets go of its own.
    center.addObserver(this, TW_DESELECT_ALL_TREE_ITEMS_NOTIFICATION, [this](const TwNotification& note) {
        if (note.object == this || !m_selectedSite) return;
        endCaptionEditingIfAny();
        m_selectedSite = nullptr;
        m_selection.clear();
        reloadPhotos();
        notifyState();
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

TwSiteCollection::Object TwMainWindowController::siteAtRow(int row) const {
    if (row < 1 || row > static_cast<int>(m_rows.size())) return nullptr;
    return m_rows[static_cast<std::size_t>(row - 1)];
}

int TwMainWindowController::selectedRow() const {
    if (!m_selectedSite) return -1;
    const auto it = std::find(m_rows.begin(), m_rows.end(), m_selectedSite);
    return it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin()) + 1;
}

void TwMainWindowController::rebuildRows(const TwSite* selectAfter) {
    m_rows = TwSortedSites(m_sites);
    if (selectAfter) {
        for (const auto& site : m_rows) {
            if (site.get() == selectAfter && site != m_selectedSite) selectSite(site);
        }
    }
    if (m_selectedSite && !isInCollection(m_selectedSite.get())) showSite(nullptr);
    notifySites();
}

void TwMainWindowController::selectRow(int row) {
    const auto site = siteAtRow(row);
    if (site == m_selectedSite && !m_album) return;
    selectSite(site);
    notifySites();
}

// Shows the site (or nothing) and tells the photo-source list to let go of
// its selection.
void TwMainWindowController::selectSite(TwSiteCollection::Object site) {
    endCaptionEditingIfAny();
    showSite(std::move(site));
    TwNotificationCenter::defaultCenter().postObject(TW_DESELECT_ALL_TREE_ITEMS_NOTIFICATION, this, TwDelivery::Soon);
}

void TwMainWindowController::selectSiteNamed(const wxString& name) {
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i]->galleryName() == name) return selectRow(static_cast<int>(i) + 1);
    }
}

void TwMainWindowController::showSite(TwSiteCollection::Object site) {
    m_selectedSite = std::move(site);
    m_album.reset();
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

void TwMainWindowController::showAlbum(std::shared_ptr<const TwPhotoList> album) {
    endCaptionEditingIfAny();
    m_selectedSite = nullptr;
    m_photos.clear();
    m_selection.clear();
    m_album = std::move(album);
    notifyPhotos();
    notifyState();
    notifySites();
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
        if (i < shownCount()) m_selection.insert(i);
    }
}

void TwMainWindowController::selectAllPhotos() {
    std::set<std::size_t> all;
    for (std::size_t i = 0; i < shownCount(); ++i) all.insert(i);
    setPhotoSelection(all);
    notifyPhotos();
}

wxString TwMainWindowController::label() const {
    const auto total = static_cast<long>(shownCount());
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

bool TwMainWindowController::isInCollection(const TwSite* site) const {
    return site && std::any_of(m_sites.objects().begin(), m_sites.objects().end(),
                               [site](const auto& s) { return s.get() == site; });
}

std::size_t TwMainWindowController::pendingImportsFor(const TwSite* site) const {
    std::size_t pending = 0;
    if (m_running && m_running->target.get() == site)
        pending += m_running->requests.size() - std::min(m_runningAdded, m_running->requests.size());
    for (const ImportBatch& batch : m_queue) {
        if (batch.target.get() == site) pending += batch.requests.size();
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

void TwMainWindowController::openImageURLs(const std::vector<fs::path>& files, const TwSiteCollection::Object& target) {
    if (files.empty() || !target) return;
    const std::size_t present = target->numImages() + pendingImportsFor(target.get());
    const TwPhotoLimitResult limit = TwApplyPhotoLimit(present, files.size());
    if (limit.alert) m_services.alerts.alert(kTwPhotoLimitTitle, kTwPhotoLimitMessage);
    std::vector<TwThumbAndFullPaths> requests;
    for (std::size_t i = 0; i < limit.keep; ++i) {
        requests.emplace_back(files[i], fs::path());
        requests.back().targetObject = target;
    }
    queueImport(std::move(requests), target);
}

// Photo-source photos come with the source's thumbnail and title (the
// title becomes the caption once the photo is on the site).
void TwMainWindowController::addSourcePhotos(const std::vector<TwPhotoLibraryRef>& photos,
                                             const TwSiteCollection::Object& target) {
    if (photos.empty() || !target) return;
    TwSourceImportPlan plan = TwPlanSourceImport(photos, target, pendingImportsFor(target.get()));
    if (plan.overLimit) m_services.alerts.alert(kTwPhotoLimitTitle, kTwPhotoLimitMessage);
    queueImport(std::move(plan.requests), target);
}

// Requests within the limit, for target; imports run one batch at a time.
void TwMainWindowController::queueImport(std::vector<TwThumbAndFullPaths> requests,
                                         const TwSiteCollection::Object& target) {
    if (requests.empty()) return;
    m_queue.push_back(ImportBatch{target, std::move(requests)});
    m_importTotal += m_queue.back().requests.size();
    if (!m_running) startNextImport();
    notifyImport();
}

void TwMainWindowController::startNextImport() {
    while (!m_running && !m_queue.empty()) {
        ImportBatch batch = std::move(m_queue.front());
        m_queue.pop_front();
        if (!isInCollection(batch.target.get())) {  // the site was deleted while it waited
            m_importTotal -= std::min(m_importTotal, batch.requests.size());
            continue;
        }
        m_library.waitForWorker();  // the previous batch's worker is ending
        if (!m_library.addImages(batch.requests)) {
            m_importTotal -= std::min(m_importTotal, batch.requests.size());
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
    TwPlaceImportedPhoto(*request);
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
    m_importTotal = m_running ? m_running->requests.size() : 0;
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

bool TwMainWindowController::dropOnGrid(const TwDropData& data) {
    if (!m_selectedSite || data.plainTextOnly) return false;
    if (!data.photoDrag) return dropFilesOnGrid(data.files);
    // Photos of the grid itself are moved by the grid (a reorder).
    const std::vector<TwPhotoLibraryRef>* photos = draggedSourcePhotos(data);
    if (!photos) return false;
    addSourcePhotos(*photos, m_selectedSite);
    return true;
}

// The photo-source photos a drop names: only those of this window's
// latest drag.
const std::vector<TwPhotoLibraryRef>* TwMainWindowController::draggedSourcePhotos(const TwDropData& data) const {
    if (!data.photoDrag) return nullptr;
    const std::optional<TwPhotoDragPayload> payload = TwDecodePhotoDrag(*data.photoDrag);
    if (!payload || !payload->sourceDrag || *payload->sourceDrag != m_sourceDragNumber || m_sourceDrag.empty())
        return nullptr;
    return &m_sourceDrag;
}

bool TwMainWindowController::canDropOnRow(int row, const TwDropData& data) const {
    if (!siteAtRow(row) || data.plainTextOnly) return false;
    if (data.photoDrag) {
        const std::optional<TwPhotoDragPayload> payload = TwDecodePhotoDrag(*data.photoDrag);
        return payload && (payload->sourceDrag ? draggedSourcePhotos(data) != nullptr : !payload->names.empty());
    }
    return !data.files.empty();
}

bool TwMainWindowController::dropOnRow(int row, const TwDropData& data) {
    if (!canDropOnRow(row, data)) return false;
    const auto target = siteAtRow(row);
    if (const std::vector<TwPhotoLibraryRef>* photos = draggedSourcePhotos(data)) {
        addSourcePhotos(*photos, target);
    } else if (data.photoDrag) {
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
    const auto target = m_sites.getSiteByName(siteName);
    if (!target || target == m_selectedSite) return;
    if (m_album) addSourcePhotos(selectedSourcePhotos(), target);
    else addLibraryNamesToSite(selectedNames(), target);
}

// Photos already in the library join a site by name: no second copy.
void TwMainWindowController::addLibraryNamesToSite(const std::vector<wxString>& names,
                                                   const TwSiteCollection::Object& target) {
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
    if (m_album) return names;
    for (std::size_t i : m_selection) names.push_back(m_photos[i].fileName);
    return names;
}

std::vector<TwPhotoLibraryRef> TwMainWindowController::selectedSourcePhotos() const {
    std::vector<TwPhotoLibraryRef> photos;
    if (!m_album) return photos;
    for (std::size_t i : m_selection) photos.push_back((*m_album)[i]);
    return photos;
}

std::optional<wxString> TwMainWindowController::dragPayloadForSelection() {
    if (m_selection.empty()) return std::nullopt;
    if (m_album) return keepSourceDrag(selectedSourcePhotos());
    return TwEncodePhotoDrag(TwPhotoDragPayload{selectedNames(), std::nullopt});
}

std::optional<wxString> TwMainWindowController::dragPayloadForAlbum(const TwPhotoList& photos) {
    // One more than a site can take, so the limit's alert still shows.
    return keepSourceDrag(photos.first(TwSite::kMaxImages + 1));
}

std::optional<wxString> TwMainWindowController::keepSourceDrag(std::vector<TwPhotoLibraryRef> photos) {
    if (photos.empty()) return std::nullopt;
    m_sourceDrag = std::move(photos);
    ++m_sourceDragNumber;
    return TwEncodePhotoDrag(TwPhotoDragPayload{{}, m_sourceDragNumber});
}

std::vector<fs::path> TwMainWindowController::dragFilesForSelection() const {
    std::vector<fs::path> files;
    for (std::size_t i : m_selection)
        files.push_back(m_album ? fs::path((*m_album)[i].fullSizePath) : m_photos[i].fullSizePath);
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

// The site-name sheet until it gives a usable name (cleaned) or is cancelled.
std::optional<wxString> TwMainWindowController::askNewSiteName(wxString preset) {
    for (;;) {
        const std::optional<wxString> typed = m_services.siteName.askSiteName(preset);
        if (!typed) return std::nullopt;
        const TwSiteNameCheck check = TwCheckSiteName(*typed, m_sites);
        if (check) return check.name;
        m_services.alerts.alert(check.title, check.message);
        preset = check.name;
    }
}

void TwMainWindowController::makeSiteClick() {
    const std::optional<wxString> name = askNewSiteName(kNewSiteName);
    if (!name) return;
    // The photos selected now go to the new site, within the limit: library
    // photos by name, photo-source photos through the library's import.
    const std::vector<wxString> names = selectedNames();
    const std::vector<TwPhotoLibraryRef> sourcePhotos = selectedSourcePhotos();
    endCaptionEditingIfAny();
    auto site = std::make_shared<TwSite>(*name);
    m_sites.addObject(site);
    rebuildRows(site.get());
    if (!names.empty()) {
        addLibraryNamesToSite(names, site);
    } else {
        saveSites();
        addSourcePhotos(sourcePhotos, site);
    }
}

void TwMainWindowController::makeSiteWithAlbumClick(const TwPhotoLibraryTreeNode& album) {
    const std::optional<wxString> name = askNewSiteName(TwSiteNameForAlbum(album));
    if (!name) return;
    endCaptionEditingIfAny();
    TwAlbumSite made = TwMakeSiteFromAlbum(album, *name, m_sites);
    if (!made.site) return;
    rebuildRows(made.site.get());
    if (!made.saveError.empty()) saveSites();  // tries again; says so once when it fails
    if (made.plan.overLimit) m_services.alerts.alert(kTwPhotoLimitTitle, kTwPhotoLimitMessage);
    queueImport(std::move(made.plan.requests), made.site);
}

bool TwMainWindowController::renameSiteAtRow(int row, const wxString& typed) {
    const auto site = siteAtRow(row);
    if (!site) return false;
    TwSiteNameCheck check = TwCheckSiteName(typed, m_sites);
    if (check.problem == TwSiteNameCheck::Problem::Empty) return false;  // ignored: the old name stays
    // Its own name, or a change of its letter case, is no clash.
    if (check.problem == TwSiteNameCheck::Problem::Exists && m_sites.getSiteByName(check.name) == site)
        check.problem = TwSiteNameCheck::Problem::None;
    if (!check) {
        m_services.alerts.alert(check.title, check.message);
        if (m_view) m_view->beginEditingSiteName(row);
        return false;
    }
    if (check.name == site->galleryName()) return true;
    const wxString oldName = site->galleryName();
    if (!site->renameSite(check.name)) {
        m_services.alerts.alert("Oh no!", "The site's folder could not be renamed, so the site keeps its name.");
        return false;
    }
    if (!saveSites()) site->renameSite(oldName);  // back where the stored list expects it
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

void TwMainWindowController::deleteSite(TwSiteCollection::Object site, int row) {
    if (!m_services.alerts.confirm(kConfirmDelete, "Are you sure you want to delete this site?")) return;
    const bool wasSelected = site == m_selectedSite;
    if (wasSelected) {
        m_captionDirty = false;
        showSite(nullptr);
    }
    m_sites.removeObject(site.get());
    const bool saved = saveSites();
    // The folder goes only once the site is gone from the stored list.
    if (saved) site->deleteSiteFolder();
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
