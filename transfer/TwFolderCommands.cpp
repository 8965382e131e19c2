/*
 * Walks a folder tree and turns every regular file in it into a queued file job.
 * TwGetFolderCommand lists each remote folder recursively, makes the matching local folder and
 * queues TASK_GET jobs. TwGetFolderArchiveCommand reports each folder to the job's buffer sink and
 * queues TASK_GETBUF_3 jobs. TwPutFolderCommand reads local folders, creates each remote folder
 * through an auxiliary MKD command and queues TASK_PUT jobs. All three use the shared helpers
 * Killed, Fail, NewFileJob and Queue, and they keep the first error text that was set. The folder
 * job's bytesTotal counts one unit for the folder job itself plus one unit per listed entry.
 */
#include "TwFolderCommands.h"

#include "TwBufferSink.h"
#include "TwDataFolder.h"
#include "TwRemoteCommands.h"
#include "TwRemotePaths.h"
#include "TwSafePaths.h"
#include "TwTransferEngine.h"
#include "TwTransferTrace.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <sys/stat.h>

#include <algorithm>

namespace {

// A name from a listing that becomes a local path and goes into commands.
bool IsUsableName(const wxString& name) {
    // The name must be a single path component and a safe FTP argument. An entry such as "../x" or
    // "a/b" is therefore refused before it becomes a local path or part of a command.
    return TwIsSinglePathComponent(std::string(name.utf8_str())) && TwRemotePaths::IsSafeFtpArgument(name);
}

// Adds a separator only when the folder lacks a trailing one, so "/tmp" + "a" and "/tmp/" + "a"
// both give "/tmp/a".
wxString LocalJoin(const wxString& folder, const wxString& name) {
    return folder.EndsWith("/") ? folder + name : folder + "/" + name;
}

}  // namespace

// On a stop, sets m_result to CURLE_ABORTED_BY_CALLBACK, so a caller can return false straight
// away and the job ends as aborted.
bool TwFolderCommand::Killed() {
    if (!MustEnd() && m_job->getState() != STATE_KILLED) return false;
    TRANSFER_LOG(TS_MESSAGE, "Aborting job due to a KILL command.");
    m_result = CURLE_ABORTED_BY_CALLBACK;
    return true;
}

// Always returns false, which lets callers write `return Fail(...)`. An inner failure's specific
// text survives the outer level's generic "Failed to get contents" text, because resultText is set
// only while it is empty. An existing curl error is kept; only CURLE_OK becomes an abort. Fail({})
// leaves resultText as it was.
bool TwFolderCommand::Fail(const wxString& text) {
    if (m_job->resultText.empty()) m_job->resultText = text;
    if (m_result == CURLE_OK) m_result = CURLE_ABORTED_BY_CALLBACK;
    return false;
}

// Built from the folder job, with its own job number. Resume position, target status and
// autoDelete are reset, so each file starts from zero whatever the folder job carried.
TwTransferJob* TwFolderCommand::NewFileJob(int taskType, const wxString& folderUrl, const wxString& name) {
    auto* record = new TwTransferJob(m_job);
    record->jobNumber = m_engine.TakeJobNumber();
    record->taskType = taskType;
    record->setRemoteUrl(folderUrl);
    record->remoteName = name;
    // The file jobs log in like the folder job.
    record->credentials = m_job->credentials;
    record->resumePos = 0;
    record->targetStatus = 0;
    record->autoDelete = false;
    record->state.store(STATE_QUEUED);
    return record;
}

void TwFolderCommand::Queue(TwTransferJob* job) { m_engine.AddJob(job, true, false); }

// The extra unit in bytesTotal stands for the final check below and becomes bytesDone = 1 at the
// end. An empty remoteName makes the job's folder URL the top of the walk; otherwise the named
// subfolder is used, with a trailing slash.
bool TwGetFolderCommand::Exec() {
    TwTransferCommand::Exec();
    m_job->bytesTotal += 1;
    const wxString top = m_job->remoteName.empty() ? FolderUrl() : FileUrl(m_job->remoteName) + "/";
    if (!GetContent(top, m_job->localPath)) return false;
    // The walk ends with one request that moves no data on the job's
    // folder: a server that went away meanwhile fails the job.
    PerformQuotes({});
    if (m_result != CURLE_OK) {
        // Only a quote error has a server reply to record before the failure is logged.
        if (m_result == CURLE_QUOTE_ERROR) TakeServerReply();
        LogCurlFailure();
        return false;
    }
    m_job->bytesDone = 1;
    if (!ProgressUpdateNotifier()) m_result = CURLE_ABORTED_BY_CALLBACK;
    return m_result == CURLE_OK;
}

// Lists the folder before touching the disk, so a failed listing creates no local folder. An
// existing local folder is reused.
bool TwGetFolderCommand::GetContent(const wxString& folderUrl, const wxString& localFolder) {
    TwListingEntries entries;
    wxString problem;
    if (!ReadFolder(folderUrl, entries, problem)) return Fail(problem);
    if (!wxDirExists(localFolder) && !wxMkdir(localFolder, 0777)) {
        TRANSFER_LOG(TS_WARNING, wxString::Format("Could not create target folder %s.", localFolder));
        return Fail(wxString::Format(_("Failed to create local folder %s"), localFolder));
    }
    if (entries.empty()) {
        TRANSFER_LOG_VERBOSE(wxString::Format("Folder %s is empty, nothing to do here.", folderUrl));
        return true;
    }
    // Every entry counts, including links and subfolders: a folder with 3 entries adds 3 to
    // bytesTotal.
    m_job->bytesTotal += static_cast<double>(entries.size());
    if (!ProgressUpdateNotifier()) return Fail({});
    for (const TwListingEntry& entry : entries) {
        // Checked before each entry, so a kill stops further queuing; jobs queued before the kill
        // stay queued.
        if (Killed()) return false;
        if (entry.isLink) {
            TRANSFER_LOG(TS_MESSAGE, wxString::Format("Link %s in %s is not followed.", entry.name, folderUrl));
            continue;
        }
        // An unusable name fails the whole walk instead of skipping the entry.
        if (!IsUsableName(entry.name)) {
            return Fail(wxString::Format(_("The folder %s lists an entry whose name cannot be a local file name: %s"),
                                         folderUrl, entry.name));
        }
        if (entry.isDir) {
            const wxString subUrl = TwRemotePaths::SubfolderUrl(folderUrl, entry.name);
            // Depth-first: a subfolder's files are queued before the remaining entries of this
            // folder.
            if (!GetContent(subUrl, LocalJoin(localFolder, entry.name))) {
                TRANSFER_LOG(TS_WARNING, wxString::Format("Failed to get contents of %s", subUrl));
                return Fail(wxString::Format(_("Failed to get contents of folder %s"), subUrl));
            }
            continue;
        }
        TwTransferJob* record = NewFileJob(TASK_GET, folderUrl, entry.name);
        // The size and modification time come from the listing, so the file job does not need a
        // separate size query for them.
        record->confirm = CONFIRM_CHECK;
        record->localPath = LocalJoin(localFolder, entry.name);
        record->fileSize = static_cast<int64_t>(entry.size);
        record->localModTime = entry.modTime.GetValue().GetValue();
        Queue(record);
    }
    return true;
}

// Unlike the plain download, this command does no closing round trip; success needs both a
// finished walk and CURLE_OK.
bool TwGetFolderArchiveCommand::Exec() {
    TwTransferCommand::Exec();
    m_job->bytesTotal += 1;
    m_job->confirm = CONFIRM_NONE;
    const wxString top = m_job->remoteName.empty() ? FolderUrl() : FileUrl(m_job->remoteName) + "/";
    return GetContent(top) && m_result == CURLE_OK;
}

bool TwGetFolderArchiveCommand::GetContent(const wxString& folderUrl) {
    TwListingEntries entries;
    wxString problem;
    if (!ReadFolder(folderUrl, entries, problem)) return Fail(problem);
    // The sink hears about each folder before its entries, so empty folders reach it as well.
    // Links are skipped here without a log line.
    if (m_job->bufferSink) m_job->bufferSink->OnFolder(folderUrl);
    if (entries.empty()) return true;
    m_job->bytesTotal += static_cast<double>(entries.size());
    if (!ProgressUpdateNotifier()) return Fail({});
    for (const TwListingEntry& entry : entries) {
        if (Killed()) return false;
        if (entry.isLink) continue;
        if (!IsUsableName(entry.name)) {
            return Fail(wxString::Format(_("The folder %s lists an entry whose name cannot be used: %s"), folderUrl,
                                         entry.name));
        }
        if (entry.isDir) {
            const wxString subUrl = TwRemotePaths::SubfolderUrl(folderUrl, entry.name);
            if (!GetContent(subUrl)) return Fail(wxString::Format(_("Failed to get contents of folder %s"), subUrl));
            continue;
        }
        TwTransferJob* record = NewFileJob(TASK_GETBUF_3, folderUrl, entry.name);
        record->fileSize = static_cast<int64_t>(entry.size);
        Queue(record);
    }
    return true;
}

// With a remoteName, the command first creates that folder under remoteUrl, then moves the job's
// URL into it. UploadContent({}) therefore works at the new folder's root.
bool TwPutFolderCommand::Exec() {
    TwTransferCommand::Exec();
    const wxString name = m_job->remoteName;
    if (!name.empty() && !MakeRemoteFolder(m_job->remoteUrl, name)) return false;
    if (!name.empty()) m_job->setRemoteUrl(TwRemotePaths::SubfolderUrl(m_job->remoteUrl, name));
    RestoreJobOptions();
    return UploadContent({}) && m_result == CURLE_OK;
}

// Runs TASK_MKD on a copy of the job, which leaves the folder job's own fields untouched. On
// failure, the copy's code and text overwrite m_result and resultText unconditionally, unlike
// Fail.
bool TwPutFolderCommand::MakeRemoteFolder(const wxString& parentUrl, const wxString& name) {
    TwTransferJob copy(m_job);
    copy.taskType = TASK_MKD;
    copy.setRemoteUrl(parentUrl);
    copy.remoteName = name;
    TwMakeFolderCommand command(m_curlInfo);
    const int result = RunAuxiliary(command, copy);
    if (result == CURLE_OK) return true;
    m_result = result;
    m_job->resultText = copy.resultText.empty()
                            ? wxString::Format(_("The remote folder %s could not be created."), name)
                            : copy.resultText;
    return false;
}

// subPath is relative to the top folder, such as "a/b", and the local and remote locations are
// both derived from it. wxLogNull silences wx logging while the folder is read; a failed open is
// reported through Fail instead.
bool TwPutFolderCommand::UploadContent(const wxString& subPath) {
    const wxString local = subPath.empty() ? m_job->localPath : LocalJoin(m_job->localPath, subPath);
    const wxString remote = subPath.empty() ? TwRemotePaths::AsFolderUrl(m_job->remoteUrl)
                                            : TwRemotePaths::SubfolderUrl(m_job->remoteUrl, subPath);
    wxArrayString names;
    {
        wxLogNull quiet;
        wxDir dir(local);
        if (!dir.IsOpened()) return Fail(wxString::Format(_("The folder \"%s\" could not be opened."), local));
        const int flags = wxDIR_FILES | wxDIR_DIRS | (m_job->hasFlag(OPT_HIDDEN_FILES) ? wxDIR_HIDDEN : 0);
        wxString name;
        for (bool more = dir.GetFirst(&name, wxEmptyString, flags); more; more = dir.GetNext(&name)) names.Add(name);
    }
    // Sorting gives a stable upload order whatever order the file system returns.
    names.Sort();
    std::vector<std::pair<wxString, struct stat>> folders, files;
    for (const wxString& name : names) {
        struct stat info {};
        // Links are neither followed nor uploaded.
        if (::lstat(TwStringToPath(LocalJoin(local, name)).c_str(), &info) != 0 || S_ISLNK(info.st_mode)) continue;
        if (!TwRemotePaths::IsSafeFtpArgument(name)) {
            return Fail(wxString::Format(_("The name \"%s\" holds a line break and cannot be uploaded."), name));
        }
        if (S_ISDIR(info.st_mode)) {
            folders.emplace_back(name, info);
        } else if (S_ISREG(info.st_mode)) {
            files.emplace_back(name, info);
        }
    }
    // All subfolders of a level are created and walked before any file of that level is queued.
    for (const auto& [name, info] : folders) {
        m_job->bytesTransferred += 1;
        if (!ProgressUpdateNotifier() || Killed()) {
            m_result = CURLE_ABORTED_BY_CALLBACK;
            return false;
        }
        if (!MakeRemoteFolder(remote, name)) return false;
        // The relative path grows one level at a time: "" then "a" then "a/b".
        if (!UploadContent(subPath.empty() ? name : subPath + "/" + name)) return false;
    }
    for (const auto& [name, info] : files) {
        m_job->bytesDone += 1;
        if (!ProgressUpdateNotifier() || Killed()) {
            m_result = CURLE_ABORTED_BY_CALLBACK;
            return false;
        }
        TwTransferJob* record = NewFileJob(TASK_PUT, remote, name);
        record->localPath = LocalJoin(local, name);
        // The size comes from lstat, taken when the folder was read.
        record->fileSize = static_cast<int64_t>(info.st_size);
        Queue(record);
    }
    return true;
}
