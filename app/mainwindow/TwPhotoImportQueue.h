// Photos on their way into sites through the image library's import: one
// batch at a time, later batches wait in order. Each photo is placed on its
// site as the library stores it (not on a site deleted meanwhile), up to
// the site's free places: photos that could not be read take no place.
// Once the site is full the library's batch is stopped; a photo the library
// stored after that stays in the library only, and it and the rest are
// reported as over the limit. Every batch ends with its report (what was
// added, what was refused and why) when something was refused.
#pragma once

#include "TwImportReport.h"
#include "TwMainWindowNotifier.h"
#include "TwNotificationCenter.h"
#include "TwPlatformServices.h"
#include "TwShownPhotos.h"
#include "TwSiteCollection.h"
#include "TwSiteSaver.h"
#include "TwThumbAndFullPaths.h"

#include <wx/string.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class TwImageLibrary;

class TwPhotoImportQueue {
public:
    TwPhotoImportQueue(TwImageLibrary& library, TwSiteCollection& sites, TwAlerts& alerts, TwSiteSaver& saver,
                       TwShownPhotos& shown, const TwMainWindowNotifier& notify);
    ~TwPhotoImportQueue();
    TwPhotoImportQueue(const TwPhotoImportQueue&) = delete;
    TwPhotoImportQueue& operator=(const TwPhotoImportQueue&) = delete;

    // Requests all for target; report holds what was refused before the
    // import and how many photos were offered. scratch is a folder of the
    // program's own (a pasted picture) removed when the batch ends.
    void add(std::vector<TwThumbAndFullPaths> requests, const TwSiteCollection::Object& target,
             TwImportReport report, std::filesystem::path scratch = {});
    // A batch that needed no import (photos the library has, added by name).
    void finishReport(TwImportReport report);

    bool isImporting() const { return m_importing; }
    // Running or waiting: quitting now would lose photos.
    bool isBusy() const { return m_importing || !m_queue.empty(); }
    const wxString& text() const { return m_text; }
    std::size_t done() const { return m_done; }
    std::size_t total() const { return m_total; }
    std::size_t queuedBatches() const { return m_queue.size(); }

    // The reports of batches that refused something, oldest first, until
    // the user dismisses them.
    const std::vector<TwImportReport>& reports() const { return m_reports; }
    void dismissReports();

    // The user's Stop: the waiting batches go, the running one ends early.
    void cancel();
    // Before quitting: as cancel, and waits for the library's worker.
    void stop();

private:
    struct Batch {
        std::shared_ptr<TwSite> target;
        std::vector<TwThumbAndFullPaths> requests;
        TwImportReport report;
        std::filesystem::path scratch;
        std::set<std::filesystem::path> handled;  // stored or refused by the library
        bool stoppedFull = false;                 // the library was stopped: the site is full
    };

    void observe();
    void startNext();
    void onAdded(const TwNotification& note);
    void onFinished();
    void endBatch(Batch& batch);
    void refuseAllOverLimit(Batch& batch);
    void dropWaiting();

    TwImageLibrary& m_library;
    TwSiteCollection& m_sites;
    TwAlerts& m_alerts;
    TwSiteSaver& m_saver;
    TwShownPhotos& m_shown;
    const TwMainWindowNotifier& m_notify;

    bool m_importing = false;
    std::optional<Batch> m_running;
    std::deque<Batch> m_queue;
    wxString m_text;
    std::size_t m_done = 0;
    std::size_t m_total = 0;
    std::vector<TwImportReport> m_reports;
};
