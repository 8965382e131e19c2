// TwRemoteCommand: what the FTP, FTPS and SFTP commands share on top
// of the command base: URLs of the job's folder and files, quote commands
// with their argument rules, and the auxiliary listing, information and
// folder test they run on the same handle.
#pragma once

#include "TwListingEntry.h"
#include "TwTransferCommand.h"

#include <string>
#include <vector>

class TwRemoteCommand : public TwTransferCommand {
public:
    using TwTransferCommand::TwTransferCommand;

protected:
    bool IsSftp() const { return m_job && m_job->protocol == PROTO_SFTP; }
    // The job's folder URL, and the URL of `name` in it.
    wxString FolderUrl() const;
    wxString FileUrl(const wxString& name) const;
    // The absolute SFTP path of `name` in the job's folder, quoted.
    wxString SftpPath(const wxString& name) const;
    // FTP refuses names with CR, LF or NUL: the job fails with a text.
    bool RefuseUnsafeName(const wxString& name);
    // Runs `commands` after a request for the job's folder that moves no
    // data; returns the libcurl result.
    int PerformQuotes(const std::vector<wxString>& commands);
    // "Quote: " and the commands joined with " | ", at TS_VERBOSE.
    static void LogQuotes(const std::vector<wxString>& commands);
    // Stores the first reply above 399 in resultText.
    void TakeServerReply();
    void LogCurlFailure() const;

    // Auxiliary commands on a copy of the job.
    // The raw listing of `folderUrl`; false when it cannot be read.
    bool ListFolder(const wxString& folderUrl, wxString& listing);
    // Parsed entries of `folderUrl`; false when it cannot be read or parsed.
    bool ReadFolder(const wxString& folderUrl, TwListingEntries& entries, wxString& problem);
    bool FolderExists(const wxString& folderUrl);
    // Size and time of `name` in the job's folder: 1 the check failed, 2
    // missing, 4 found (size -1 when unknown).
    int RemoteFileInfo(const wxString& name, int64_t& size, int64_t& timeMs);

    static curl_slist* ToList(const std::vector<wxString>& commands);

    // SFTP renames (version 3, as OpenSSH speaks it) never replace an
    // existing file, and libcurl offers no posix-rename: the file at `to`
    // (absolute paths) is renamed aside, `from` takes its name, and the old
    // file goes. A missing `to` is no error; a folder at `to` is moved
    // aside, never removed.
    static std::vector<wxString> SftpReplaceQuotes(const wxString& from, const wxString& to);
    // After a replace failed: the file set aside takes its name again,
    // unless something holds that name. Returns the libcurl result.
    int RestoreSetAside(const wxString& to);
    // ".#tw-old#index.html" for "/site/index.html", as an absolute path.
    static wxString SetAsidePath(const wxString& path);
};
