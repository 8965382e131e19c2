// Photos on their way into sites through the image library's import: one
// batch at a time, later batches wait in order. Each photo is placed on its
// site as the library stores it (not on a site deleted meanwhile); the
// counts and the status text feed the window's import progress.
#pragma once

#include "TwMainWindowNotifier.h"
#include "TwNotificationCenter.h"
#include "TwPlatformServices.h"
#include "TwShownPhotos.h"
#include "TwSiteCollection.h"
#include "TwSiteSaver.h"
#include "TwThumbAndFullPaths.h"

#include <wx/string.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

class TwImageLibrary;

class TwPhotoImportQueue {
public:
    TwPhotoImportQueue(TwImageLibrary& library, TwSiteCollection& sites, TwAlerts& alerts, TwSiteSaver& saver,
                       TwShownPhotos& shown, const TwMainWindowNotifier& notify);
    ~TwPhotoImportQueue();
    TwPhotoImportQueue(const TwPhotoImportQueue&) = delete;
    TwPhotoImportQueue& operator=(const TwPhotoImportQueue&) = delete;

    // Requests already within the photo limit, all for target.
    void add(std::vector<TwThumbAndFullPaths> requests, const TwSiteCollection::Object& target);
    // Photos of the queued and running batches the site has not got yet.
    std::size_t pendingFor(const TwSite* site) const;

    bool isImporting() const { return m_importing; }
    // Running or waiting: quitting now would lose photos.
    bool isBusy() const { return m_importing || !m_queue.empty(); }
    const wxString& text() const { return m_text; }
    std::size_t done() const { return m_done; }
    std::size_t total() const { return m_total; }
    std::size_t queuedBatches() const { return m_queue.size(); }

    // The user's Stop: the waiting batches go, the running one ends early.
    void cancel();
    // Before quitting: as cancel, and waits for the library's worker.
    void stop();

private:
    struct Batch {
        std::shared_ptr<TwSite> target;
        std::vector<TwThumbAndFullPaths> requests;
    };

    void observe();
    void startNext();
    void onAdded(const TwNotification& note);
    void onFinished();

    TwImageLibrary& m_library;
    TwSiteCollection& m_sites;
    TwAlerts& m_alerts;
    TwSiteSaver& m_saver;
    TwShownPhotos& m_shown;
    const TwMainWindowNotifier& m_notify;

    bool m_importing = false;
    std::optional<Batch> m_running;
    std::size_t m_runningAdded = 0;
    std::deque<Batch> m_queue;
    wxString m_text;
    std::size_t m_done = 0;
    std::size_t m_total = 0;
};
