/*
 * Runs import batches one at a time through the image library and turns its notifications into
 * placements on sites and into reports. add queues a batch, and startNext hands the next batch
 * still worth running to the library. The library then announces each stored photo (onAdded) and
 * the end of the batch (onFinished), which closes the batch and starts the next. m_done, m_total
 * and m_text are the progress the window shows, and they reset once nothing runs. A batch's
 * scratch folder is removed whenever it ends or is dropped.
 */
#include "TwPhotoImportQueue.h"

#include "TwImageLibrary.h"
#include "TwNotifications.h"
#include "TwSafePaths.h"
#include "TwSiteList.h"
#include "TwSourcePhotosToSite.h"

#include <algorithm>

namespace {

bool isFull(const TwSite& site) { return site.numImages() >= TwSite::kMaxImages; }

bool hasImage(const TwSite& site, const wxString& name) {
    const auto& images = site.images();
    return std::find(images.begin(), images.end(), name) != images.end();
}

}  // namespace

TwPhotoImportQueue::TwPhotoImportQueue(TwImageLibrary& library, TwSiteCollection& sites, TwAlerts& alerts,
                                       TwSiteSaver& saver, TwShownPhotos& shown, const TwMainWindowNotifier& notify)
    : m_library(library), m_sites(sites), m_alerts(alerts), m_saver(saver), m_shown(shown), m_notify(notify) {
    // The destructor removes these observers under the same this pointer.
    observe();
}

TwPhotoImportQueue::~TwPhotoImportQueue() {
    TwNotificationCenter::defaultCenter().removeObserver(this);
    // Observers go first, so no callback fires while the waiting batches and their scratch folders
    // are dropped.
    dropWaiting();
}

// Pasted pictures of batches that never ran go with them.
void TwPhotoImportQueue::dropWaiting() {
    for (const Batch& batch : m_queue) {
        if (!batch.scratch.empty()) TwRemoveTreeInsideDataFolder(batch.scratch);
    }
    m_queue.clear();
}

void TwPhotoImportQueue::observe() {
    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
    // Began and progress notes only update the status text; each progress note adds one to m_done.
    center.addObserver(this, TW_BEGAN_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION, [this](const TwNotification& note) {
        m_text = note.text;
        m_notify.import();
    });
    center.addObserver(this, TW_ADDING_IMAGE_TO_LIBRARY_NOTIFICATION, [this](const TwNotification& note) {
        m_text = note.text;
        ++m_done;
        m_notify.import();
    });
    center.addObserver(this, TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION, [this](const TwNotification& note) { onAdded(note); });
    center.addObserver(this, TW_FINISHED_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION,
                       [this](const TwNotification&) { onFinished(); });
}

void TwPhotoImportQueue::add(std::vector<TwThumbAndFullPaths> requests, const TwSiteCollection::Object& target,
                             TwImportReport report, std::filesystem::path scratch) {
    Batch batch{target, std::move(requests), std::move(report), std::move(scratch), {}, false};
    // An empty or targetless batch ends at once, so its pre-import refusals are still reported and
    // its scratch folder is still removed.
    if (batch.requests.empty() || !target) {
        endBatch(batch);
        return;
    }
    // m_total counts every queued photo; a batch that is skipped later takes its share back off.
    m_total += batch.requests.size();
    m_queue.push_back(std::move(batch));
    // While a batch runs, the next one is started from onFinished instead.
    if (!m_running) startNext();
    m_notify.import();
}

void TwPhotoImportQueue::startNext() {
    // The loop lets a skipped batch (site deleted, already full, library unwritable) end without
    // stalling the batches behind it; it stops at the first batch handed to the library.
    while (!m_running && !m_queue.empty()) {
        Batch batch = std::move(m_queue.front());
        m_queue.pop_front();
        if (!TwIsListedSite(m_sites, batch.target.get())) {  // the site was deleted while it waited
            // std::min keeps the unsigned total from wrapping below zero. The report is emptied
            // because its site is gone.
            m_total -= std::min(m_total, batch.requests.size());
            batch.report = TwImportReport();
            endBatch(batch);
            continue;
        }
        if (isFull(*batch.target)) {  // filled by an earlier batch
            m_total -= std::min(m_total, batch.requests.size());
            refuseAllOverLimit(batch);
            endBatch(batch);
            continue;
        }
        // The previous worker must have ended before addImages starts a new batch.
        m_library.waitForWorker();  // the previous batch's worker is ending
        // Photos the library cannot read take no place: it stores at most
        // as many as the site has room for. Photos of an album may be on the
        // site already and take no new place; for them the site's own count
        // (onAdded) stops the batch.
        const bool mayBeOnSite = std::any_of(batch.requests.begin(), batch.requests.end(),
                                             [](const TwThumbAndFullPaths& r) { return r.reuseStoredCopy; });
        // Example: a site holding 17 of 20 places gives room 3. Album photos may already be on the
        // site, so for them the library gets no limit.
        const std::size_t room =
            mayBeOnSite ? TwImageLibrary::kNoLimit : TwSite::kMaxImages - batch.target->numImages();
        if (!m_library.addImages(batch.requests, room)) {
            m_alerts.alert("Oh no!", "The photo library cannot be written, so no photos can be added. "
                                     "Check that its folder exists and is writable.");
            m_total -= std::min(m_total, batch.requests.size());
            batch.report = TwImportReport();  // said just now
            endBatch(batch);
            continue;
        }
        // From here on, onAdded and onFinished act on this batch, and the loop ends.
        m_running = std::move(batch);
        m_importing = true;
        m_text = TwImageLibrary::kBeganText;
    }
    // Nothing is running, so the progress starts again from zero at the next add.
    if (!m_running) {
        m_importing = false;
        m_done = m_total = 0;
        m_text.clear();
    }
    m_notify.import();
}

void TwPhotoImportQueue::refuseAllOverLimit(Batch& batch) {
    for (const TwThumbAndFullPaths& request : batch.requests)
        batch.report.refuse(request.fullPath, TwRefusalReason::OverLimit);
}

void TwPhotoImportQueue::onAdded(const TwNotification& note) {
    const auto* request = note.payloadAs<TwThumbAndFullPaths>();
    if (!request || request->savedImageName.empty()) return;
    // Marking the photo handled, even for a site deleted meanwhile, keeps onFinished from treating
    // it as unreached.
    const bool ours = m_running && request->targetObject == m_running->target;
    if (ours) m_running->handled.insert(request->fullPath);
    // A site deleted during the import gets nothing.
    if (!request->targetObject || !TwIsListedSite(m_sites, request->targetObject.get())) return;
    TwSite& site = *request->targetObject;
    // A photo the site already has takes no new place, so it is placed even on a full site.
    if (isFull(site) && !hasImage(site, request->savedImageName)) {
        // Stored after the site filled up: it stays in the library only.
        if (ours) m_running->report.refuse(request->fullPath, TwRefusalReason::OverLimit);
    } else {
        TwPlaceImportedPhoto(*request);
        if (ours) ++m_running->report.added;
        m_saver.save();
        // The grid reloads only when the target site is the one shown.
        if (request->targetObject == m_shown.site()) {
            m_shown.reload();
            m_notify.state();
        }
    }
    // The rest of the batch has no place left: the library stops after the
    // photo it is on.
    if (ours && isFull(site) && !m_running->stoppedFull) {
        m_running->stoppedFull = true;
        m_library.cancel();
    }
}

void TwPhotoImportQueue::onFinished() {
    if (!m_running) return;
    Batch batch = std::move(*m_running);
    m_running.reset();
    // A problem with the library's XML file concerns no photo and goes to libraryNotSaved; every
    // other problem marks its photo handled and refused with that reason.
    for (const TwImportProblem& problem : m_library.lastBatchProblems()) {
        if (problem.file == m_library.folders().xmlFile) {
            batch.report.libraryNotSaved = wxString::FromUTF8(problem.message);
            continue;
        }
        batch.handled.insert(problem.file);
        batch.report.refuse(problem.file, TwRefusalReasonOf(problem.kind), wxString::FromUTF8(problem.message));
    }
    // Photos the library did not get to.
    for (const TwThumbAndFullPaths& request : batch.requests) {
        if (batch.handled.count(request.fullPath)) continue;
        if (batch.stoppedFull) batch.report.refuse(request.fullPath, TwRefusalReason::OverLimit);
        else if (batch.report.offered > 0) --batch.report.offered;  // the user's Stop: not a refusal
    }
    if (!TwIsListedSite(m_sites, batch.target.get())) batch.report = TwImportReport();  // deleted meanwhile
    // Ending this batch before startNext keeps the reports in batch order, since startNext may end
    // skipped batches itself.
    endBatch(batch);
    startNext();
    if (m_shown.site()) m_shown.reload();
    m_notify.state();
}

void TwPhotoImportQueue::endBatch(Batch& batch) {
    if (!batch.scratch.empty()) TwRemoveTreeInsideDataFolder(batch.scratch);
    finishReport(std::move(batch.report));
}

void TwPhotoImportQueue::finishReport(TwImportReport report) {
    // Quiet reports are neither kept nor announced.
    if (report.quiet()) return;
    m_reports.push_back(std::move(report));
    m_notify.report();
}

void TwPhotoImportQueue::dismissReports() {
    if (m_reports.empty()) return;
    m_reports.clear();
    m_notify.report();
}

void TwPhotoImportQueue::cancel() {
    dropWaiting();
    m_library.cancel();
    // Waiting batches are gone, so the total shrinks to the running batch, which still ends
    // through onFinished.
    m_total = m_running ? m_running->requests.size() : 0;
    m_notify.import();
}

void TwPhotoImportQueue::stop() {
    dropWaiting();
    m_library.cancel();
    // Waiting for the worker means no import is still working when the caller goes on to quit.
    m_library.waitForWorker();
}
