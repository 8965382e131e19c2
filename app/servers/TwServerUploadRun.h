// One attempt of a TwServerUpload: its own transfer engine, the manifest
// read, the site's files scanned on a thread of their own, then the plan's
// folders, files, pages, removals and the new manifest, one phase after
// the other. Job reports come on engine threads and are handed to the main
// thread; a report that arrives after the attempt is gone does nothing.
#pragma once

#include "TwUploadPlan.h"

#include <wx/string.h>

#include <map>
#include <memory>
#include <optional>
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
    enum class Kind { ReadManifest, MakeFolder, Upload, Remove, CheckRemoved, WriteManifest };
    struct Job {
        Kind kind;
        wxString path;  // relative to the site's folder
        wxString text;  // CheckRemoved: why the removal failed
    };
    struct JobEnd;
    struct Relay;

    void siteScanned(std::optional<TwSiteManifest> site, const wxString& error);
    void jobEnded(const JobEnd& end);
    void manifestRead(const JobEnd& end);
    void planReady();
    void nextFolder();
    void queueFiles(std::size_t from, std::size_t to);
    void filesDone();
    void queueRemovals();
    void writeManifest();
    void finish();
    // Tells the owner when the server refused sessions beyond a number.
    void reportSessionLimit();
    void fail(const wxString& text, const wxString& offeredHostKey = {});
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
    TwUploadPlan m_plan;
    std::vector<wxString> m_folders;  // still to make, in order (absolute on the server)
    std::size_t m_pending = 0;        // jobs of the current phase not ended yet
    bool m_pagesQueued = false;
    wxString m_manifestFile;  // local temporary copy of the new manifest
    bool m_over = false;
};
