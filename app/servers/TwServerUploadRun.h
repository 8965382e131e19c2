// One attempt of a TwServerUpload: its own transfer engine, the manifest
// read, the site's files scanned on a thread of their own, the server's
// folders listed (all of them on a first publish or a check, else those
// that get files), leftovers of a stopped publish cleaned, then the plan's
// folders, files, pages, removals and the new manifest, one phase after
// the other. Job reports come on engine threads and are handed to the main
// thread; a report that arrives after the attempt is gone does nothing.
#pragma once

#include "TwListingEntry.h"
#include "TwUploadPlan.h"

#include <wx/string.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

class TwTransferEngine;
class TwServerUpload;
class TwTransferJob;

class TwServerUploadRun {
public:
    TwServerUploadRun(TwServerUpload& owner, TwServerChanges& changes);
    ~TwServerUploadRun();  // stops the engine's jobs and waits for them
    TwServerUploadRun(const TwServerUploadRun&) = delete;
    TwServerUploadRun& operator=(const TwServerUploadRun&) = delete;

    void start();
    // Nothing more is sent and nothing more reported.
    void stop();

private:
    enum class Kind { ReadManifest, List, CleanUp, MakeFolder, Upload, Remove, CheckRemoved, WriteManifest };
    struct Job {
        Kind kind;
        wxString path;  // relative to the site's folder
        wxString text;  // CheckRemoved: why the removal failed; CleanUp: the path a file takes back
    };
    struct JobEnd;
    struct Relay;

    void siteScanned(std::optional<TwSiteManifest> site, const wxString& error);
    void jobEnded(const JobEnd& end);
    void manifestRead(const JobEnd& end);
    void bothRead();
    void makePlan();
    void listFolders(const std::set<wxString>& folders);
    void folderListed(const Job& job, const JobEnd& end);
    void surveyed();
    // Site files the server's folder holds already, by their paths.
    std::vector<wxString> filesInTheWay() const;
    // Drops from the server's manifest what the listings show missing or
    // of another size, so that it goes up again.
    void repairManifest();
    // Queues the clean-up jobs (m_pending of them).
    void queueCleanUp();
    void nextFolder();
    void queueFiles(std::size_t from, std::size_t to);
    void filesDone();
    void queueRemovals();
    void writeManifest();
    void finish();
    // Tells the owner when the server refused sessions beyond a number.
    void reportSessionLimit();
    void fail(const wxString& text, const wxString& offeredHostKey = {});
    wxString loginRefused(const wxString& reason) const;
    // Why a job failed, in the engine's words.
    static wxString reasonOf(const JobEnd& end);

    TwTransferJob* newJob(int task, Kind kind, const wxString& path);
    // The engine's address of the folder `relativeFolder` ("" or "a/b/")
    // below the site's folder on the server.
    wxString folderUrl(const wxString& relativeFolder) const;

    TwServerUpload& m_owner;
    TwServerChanges& m_changes;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<Relay> m_relay;  // outlives the engine: its jobs report to it
    std::unique_ptr<TwTransferEngine> m_engine;
    std::thread m_scan;
    std::map<unsigned long, Job> m_jobs;  // queued and running, by job number
    std::optional<TwSiteManifest> m_site;
    std::optional<TwSiteManifest> m_server;
    bool m_serverRead = false;
    bool m_noManifest = false;  // none at all (a damaged one is not "none")
    bool m_listedAll = false;   // every folder of the site and the manifest
    // Names in each listed folder ("" or "a/b/") with their entries.
    std::map<wxString, std::map<wxString, TwListingEntry>> m_listings;
    TwUploadPlan m_plan;
    std::vector<wxString> m_folders;  // still to make, in order (absolute on the server)
    std::size_t m_pending = 0;        // jobs of the current phase not ended yet
    bool m_pagesQueued = false;
    wxString m_manifestFile;  // local temporary copy of the new manifest
    bool m_over = false;
};
