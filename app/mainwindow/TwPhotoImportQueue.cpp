#include "TwPhotoImportQueue.h"

#include "TwImageLibrary.h"
#include "TwNotifications.h"
#include "TwSiteList.h"
#include "TwSourcePhotosToSite.h"

#include <algorithm>

TwPhotoImportQueue::TwPhotoImportQueue(TwImageLibrary& library, TwSiteCollection& sites, TwAlerts& alerts,
                                       TwSiteSaver& saver, TwShownPhotos& shown, const TwMainWindowNotifier& notify)
    : m_library(library), m_sites(sites), m_alerts(alerts), m_saver(saver), m_shown(shown), m_notify(notify) {
    observe();
}

TwPhotoImportQueue::~TwPhotoImportQueue() { TwNotificationCenter::defaultCenter().removeObserver(this); }

void TwPhotoImportQueue::observe() {
    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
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

std::size_t TwPhotoImportQueue::pendingFor(const TwSite* site) const {
    std::size_t pending = 0;
    if (m_running && m_running->target.get() == site)
        pending += m_running->requests.size() - std::min(m_runningAdded, m_running->requests.size());
    for (const Batch& batch : m_queue) {
        if (batch.target.get() == site) pending += batch.requests.size();
    }
    return pending;
}

void TwPhotoImportQueue::add(std::vector<TwThumbAndFullPaths> requests, const TwSiteCollection::Object& target) {
    if (requests.empty()) return;
    m_queue.push_back(Batch{target, std::move(requests)});
    m_total += m_queue.back().requests.size();
    if (!m_running) startNext();
    m_notify.import();
}

void TwPhotoImportQueue::startNext() {
    while (!m_running && !m_queue.empty()) {
        Batch batch = std::move(m_queue.front());
        m_queue.pop_front();
        if (!TwIsListedSite(m_sites, batch.target.get())) {  // the site was deleted while it waited
            m_total -= std::min(m_total, batch.requests.size());
            continue;
        }
        m_library.waitForWorker();  // the previous batch's worker is ending
        if (!m_library.addImages(batch.requests)) {
            m_total -= std::min(m_total, batch.requests.size());
            m_alerts.alert("Oh no!", "The photo library cannot be written, so no photos can be added. "
                                     "Check that its folder exists and is writable.");
            continue;
        }
        m_running = std::move(batch);
        m_runningAdded = 0;
        m_importing = true;
        m_text = TwImageLibrary::kBeganText;
    }
    if (!m_running) {
        m_importing = false;
        m_done = m_total = 0;
        m_text.clear();
    }
    m_notify.import();
}

void TwPhotoImportQueue::onAdded(const TwNotification& note) {
    const auto* request = note.payloadAs<TwThumbAndFullPaths>();
    if (!request || request->savedImageName.empty()) return;
    if (m_running && request->targetObject == m_running->target) ++m_runningAdded;
    // A site deleted during the import gets nothing.
    if (!request->targetObject || !TwIsListedSite(m_sites, request->targetObject.get())) return;
    TwPlaceImportedPhoto(*request);
    m_saver.save();
    if (request->targetObject == m_shown.site()) {
        m_shown.reload();
        m_notify.state();
    }
}

void TwPhotoImportQueue::onFinished() {
    m_running.reset();
    startNext();
    if (m_shown.site()) m_shown.reload();
    m_notify.state();
}

void TwPhotoImportQueue::cancel() {
    m_queue.clear();
    m_library.cancel();
    m_total = m_running ? m_running->requests.size() : 0;
    m_notify.import();
}

void TwPhotoImportQueue::stop() {
    m_queue.clear();
    m_library.cancel();
    m_library.waitForWorker();
}
