/*
 * Implements the remote file-system commands. Each Exec runs the base Exec, checks the name it
 * will send, builds the command in FTP or SFTP form, sends it through PerformQuotes, and on
 * failure takes the server's reply as result text. FTP names are sent bare, relative to the job's
 * folder, and must pass the CR/LF/NUL test; SFTP names become quoted absolute paths. Recursive
 * folder removal lists each folder and removes its entries with nested delete and remove commands
 * on the same handle, counting entries in bytesTotal and bytesDone. File information and listing
 * set request options directly instead of sending quotes.
 */
#include "TwRemoteCommands.h"

#include "TwListingParser.h"
#include "TwRemotePaths.h"
#include "TwTransferTrace.h"

#include <wx/intl.h>

namespace {

// A listing name that may go into a command for its folder: one path
// component without line breaks.
bool IsSingleRemoteName(const wxString& name) {
    // "." and ".." would act on the folder itself or its parent, and a slash reaches into another
    // folder. So "a/b" is refused while "a b" is accepted.
    return !name.empty() && name != "." && name != ".." && !name.Contains("/") &&
           TwRemotePaths::IsSafeFtpArgument(name);
}

void LogQuoteFailure(int result, const TwTransferJob* job) {
    TRANSFER_LOG(TS_WARNING, wxString::Format("Curl error %d for job %lu: %s.", result, job->jobNumber, job->resultText));
}

}  // namespace

bool TwDeleteCommand::Exec() {
    TwTransferCommand::Exec();
    // Sent exactly as given: " a.txt" and "a.txt" are two files.
    const wxString& name = m_job->remoteName;
    // With an empty name nothing is sent and Exec reports success.
    if (name.empty()) {
        TRANSFER_LOG(TS_WARNING, wxString::Format("Can't delete a file with no name for job %lu and remote path: %s.",
                                                  m_job->jobNumber, m_job->remoteUrl));
        return true;
    }
    // Only FTP names go through the CR/LF/NUL test; SFTP names go through SftpPath instead.
    if (!IsSftp() && RefuseUnsafeName(name)) return false;
    PerformQuotes({IsSftp() ? "rm " + SftpPath(name) : "DELE " + name});
    if (m_result != CURLE_OK) {
        TakeServerReply();
        LogQuoteFailure(m_result, m_job);
        return false;
    }
    return true;
}

bool TwMakeFolderCommand::Exec() {
    TwTransferCommand::Exec();
    const wxString name = m_job->remoteName;
    if (!IsSftp() && RefuseUnsafeName(name)) return false;
    // The trailing slash makes this a folder URL, so FolderExists lists it as a folder.
    const wxString folderUrl = FileUrl(name) + "/";
    if (FolderExists(folderUrl)) {
        TRANSFER_LOG(TS_MESSAGE, wxString::Format("Remote directory \"%s\" already exists.", name));
        // targetStatus 3 records that the folder already existed; the job still ends as a success.
        m_job->targetStatus = 3;
        m_job->resultText = wxString::Format(_("Remote directory \"%s\" already exists."), name);
        m_result = CURLE_OK;
        return true;
    }
    PerformQuotes({IsSftp() ? "mkdir " + SftpPath(name) : "MKD " + name});
    if (m_result == CURLE_OK) {
        TRANSFER_LOG_VERBOSE(wxString::Format("Remote directory \"%s\" successfully created.", name));
        return true;
    }
    // The creation's failure is kept here and restored below when the folder is still not seen.
    const int failure = m_result;
    TakeServerReply();
    // Another client may have made it meanwhile: only a folder that is
    // seen counts, whatever the reply said.
    if (FolderExists(folderUrl)) {
        TRANSFER_LOG(TS_MESSAGE, wxString::Format("Remote directory \"%s\" is present after a failed creation.", name));
        // The reply text taken above is dropped because the job now ends as a success.
        m_job->resultText.clear();
        m_result = CURLE_OK;
        return true;
    }
    m_result = failure;
    TRANSFER_LOG(TS_WARNING, wxString::Format("Curl returned error code %d for job %lu (%s).", m_result, m_job->jobNumber,
                                              wxString::FromUTF8(m_errorBuffer)));
    HeaderLogDump();
    return false;
}

bool TwRemoveFolderCommand::Exec() {
    TwTransferCommand::Exec();
    // Progress counts one unit for this folder, plus one per entry that DeleteContent lists;
    // bytesDone rises as each one is removed.
    m_job->bytesTotal += 1;
    const wxString name = m_job->remoteName;
    if (!IsSftp() && RefuseUnsafeName(name)) return false;
    // The content goes first, since RMD and rmdir fail on a folder that is not empty.
    if (m_recursive && !DeleteContent(FileUrl(name) + "/")) {
        // DeleteContent can fail while m_result is still OK, for example on a refused entry name
        // or a failed listing. Setting aborted keeps the job from ending with CURLE_OK.
        if (m_result == CURLE_OK) m_result = CURLE_ABORTED_BY_CALLBACK;
        return false;
    }
    PerformQuotes({IsSftp() ? "rmdir " + SftpPath(name) : "RMD " + name});
    if (m_result != CURLE_OK) {
        TakeServerReply();
        LogCurlFailure();
        return false;
    }
    m_job->bytesDone += 1;
    // A false from the notifier is taken as a stop; the folder is already gone by then, but the
    // job ends aborted.
    if (!ProgressUpdateNotifier()) m_result = CURLE_ABORTED_BY_CALLBACK;
    return m_result == CURLE_OK;
}

bool TwRemoveFolderCommand::DeleteContent(const wxString& folderUrl) {
    TwListingEntries entries;
    wxString problem;
    if (!ReadFolder(folderUrl, entries, problem)) {
        m_job->resultText = problem;
        return false;
    }
    if (entries.empty()) {
        TRANSFER_LOG_VERBOSE(wxString::Format("Folder %s is empty, nothing to do here.", folderUrl));
        return true;
    }
    // bytesTotal grows as each folder is listed, so the full total is known only once the whole
    // tree has been read.
    m_job->bytesTotal += static_cast<double>(entries.size());
    if (!ProgressUpdateNotifier()) return false;
    for (const TwListingEntry& entry : entries) {
        // Checked before each entry, so a kill stops the removal after at most one more entry.
        if (MustEnd() || m_job->getState() == STATE_KILLED) {
            TRANSFER_LOG(TS_MESSAGE, "Aborting job due to a KILL command.");
            m_result = CURLE_ABORTED_BY_CALLBACK;
            return false;
        }
        const wxString name = entry.EntryName();
        // One unusable name ends the whole removal instead of being skipped.
        if (!IsSingleRemoteName(name)) {
            m_job->resultText = wxString::Format(_("The folder %s lists an entry whose name cannot be used: %s"),
                                                 folderUrl, name);
            return false;
        }
        // A link is removed as a link: what it points to stays.
        const bool folder = entry.isDir && !entry.isLink;
        // This is depth first: a subfolder is emptied before RemoveEntry removes the folder
        // itself.
        if (folder && !DeleteContent(TwRemotePaths::SubfolderUrl(folderUrl, name))) {
            TRANSFER_LOG(TS_WARNING, wxString::Format("Failed to delete contents of %s",
                                                      TwRemotePaths::Join(folderUrl, name)));
            // A more specific text from a deeper failure is kept rather than overwritten.
            if (m_job->resultText.empty()) {
                m_job->resultText = wxString::Format(_("Failed to delete contents of folder %s"), folderUrl);
            }
            return false;
        }
        if (!RemoveEntry(folderUrl, name, folder)) return false;
        m_job->bytesDone += 1;
        if (!ProgressUpdateNotifier()) return false;
    }
    return true;
}

// Each entry runs as its own job copy, with the listed folder as its URL, so the nested command's
// name is relative to that folder. A subfolder uses a non-recursive remove because it has already
// been emptied.
bool TwRemoveFolderCommand::RemoveEntry(const wxString& folderUrl, const wxString& name, bool folder) {
    TwTransferJob copy(m_job);
    copy.setRemoteUrl(folderUrl);
    copy.remoteName = name;
    copy.confirm = CONFIRM_NONE;
    copy.taskType = folder ? TASK_RMD : TASK_DELE;
    int result = 0;
    if (folder) {
        TwRemoveFolderCommand command(m_curlInfo, false);
        result = RunAuxiliary(command, copy);
    } else {
        TwDeleteCommand command(m_curlInfo);
        result = RunAuxiliary(command, copy);
    }
    if (result == CURLE_OK) return true;
    TRANSFER_LOG(TS_WARNING, wxString::Format("Failed to delete with error code %d: %s/%s.", result, folderUrl, name));
    m_job->resultText = wxString::Format(_("Failed to delete (%d) %s%s"), result, folderUrl, name);
    // The nested command's own text, such as a server reply, follows the path so the user sees
    // both.
    if (!copy.resultText.empty()) m_job->resultText += " " + copy.resultText;
    m_result = result;
    return false;
}

bool TwRenameCommand::Exec() {
    TwTransferCommand::Exec();
    std::vector<wxString> commands;
    wxString sftpTarget;
    if (IsSftp()) {
        // SFTP makes both paths absolute, as SftpReplaceQuotes needs; for example, "site/a.txt"
        // becomes "/site/a.txt".
        wxString from = m_job->localPath;
        sftpTarget = m_job->remoteName;
        if (!from.StartsWith("/")) from = "/" + from;
        if (!sftpTarget.StartsWith("/")) sftpTarget = "/" + sftpTarget;
        commands = SftpReplaceQuotes(from, sftpTarget);
    } else {
        // FTP sends only the old name's last segment, relative to the job's folder. A new name
        // with a folder part is made absolute, so "sub/b.txt" becomes "/sub/b.txt", while "b.txt"
        // stays in the folder.
        const wxString from = m_job->localPath.AfterLast('/');
        wxString to = m_job->remoteName;
        if (to.Contains("/") && !to.StartsWith("/")) to = "/" + to;
        if (RefuseUnsafeName(from) || RefuseUnsafeName(to)) return false;
        commands = {"RNFR " + from, "RNTO " + to};
    }
    LogQuotes(commands);
    PerformQuotes(commands);
    if (!IsSftp() && m_result != CURLE_OK && m_replyLines.count(550) &&
        m_replyLines.at(550).find('/') != std::string::npos) {
        // The refusal names a path: servers that cannot enter nested
        // folders in one step get one CWD per folder and the old name as
        // given. The new name keeps its folder, so the file lands where
        // it was asked to.
        if (RefuseUnsafeName(m_job->localPath)) return false;
        // commands.back() is the RNTO built above, so only the RNFR argument changes in the retry.
        commands = {"RNFR " + m_job->localPath, commands.back()};
        LogQuotes(commands);
        // MULTICWD is used for this retry only; the handle is set to SINGLECWD afterwards for
        // later requests.
        m_curlInfo.SetOpt(CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_MULTICWD));
        PerformQuotes(commands);
        m_curlInfo.SetOpt(CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    }
    if (m_result != CURLE_OK) {
        // sftpTarget is set only for SFTP, so only a failed SFTP replace tries to bring back the
        // set-aside file.
        if (!sftpTarget.empty()) RestoreSetAside(sftpTarget);
        TakeServerReply();
        LogQuoteFailure(m_result, m_job);
        return false;
    }
    return true;
}

bool TwChmodCommand::Exec() {
    TwTransferCommand::Exec();
    const wxString permissions = m_job->localPath;
    // Accepts one to four octal digits. "755" and "0644" pass; "rwx" or "8" fail before anything
    // is sent.
    const bool octal = !permissions.empty() && permissions.length() <= 4 &&
                       permissions.find_first_not_of("01234567") == wxString::npos;
    if (!octal) {
        m_job->resultText = wxString::Format(_("\"%s\" is not a permission setting such as 755."), permissions);
        m_result = CURLE_QUOTE_ERROR;
        return false;
    }
    const wxString name = m_job->remoteName;
    if (!IsSftp() && RefuseUnsafeName(name)) return false;
    PerformQuotes({IsSftp() ? "chmod " + permissions + " " + SftpPath(name)
                            : "SITE CHMOD " + permissions + " " + name});
    if (m_result != CURLE_OK) {
        TakeServerReply();
        LogCurlFailure();
        return false;
    }
    return true;
}

bool TwFileInfoCommand::Exec() {
    TwTransferCommand::Exec();
    const wxString name = m_job->remoteName;
    // Set to 1 first so that every early return reports a failed check.
    m_status = 1;
    if (!IsSftp() && RefuseUnsafeName(name)) return false;
    // NOBODY together with FILETIME asks libcurl for the size and modification time without
    // downloading the file.
    m_curlInfo.SetOpt(CURLOPT_URL, static_cast<const char*>(FileUrl(name).utf8_str()));
    m_curlInfo.SetOpt(CURLOPT_NOBODY, 1L);
    m_curlInfo.SetOpt(CURLOPT_FILETIME, 1L);
    m_curlInfo.SetOpt(CURLOPT_WRITEFUNCTION, &TwCurlStreams::BlackholeCallback);
    m_result = m_curlInfo.Perform();
    if (m_result == CURLE_OK) {
        curl_off_t size = -1;
        curl_off_t time = -1;
        // Both values stay -1 when libcurl cannot report them. The time comes in seconds and
        // becomes milliseconds, so 12 becomes 12000.
        curl_easy_getinfo(m_curlInfo.RawHandle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
        curl_easy_getinfo(m_curlInfo.RawHandle(), CURLINFO_FILETIME_T, &time);
        m_size = size;
        m_timeMs = time >= 0 ? time * 1000 : -1;
        m_status = 4;
    } else if (m_result == CURLE_REMOTE_FILE_NOT_FOUND || m_result == CURLE_FTP_COULDNT_RETR_FILE ||
               m_result == CURLE_REMOTE_ACCESS_DENIED) {
        // Not a file: a folder or a link shows in the listing.
        m_status = FromListing();
        // A listing that could be read (status 2 or 4) makes the check a success even though the
        // direct request failed.
        if (m_status != 1) m_result = CURLE_OK;
    } else {
        TRANSFER_LOG(TS_ERROR, wxString::Format("Curl error %d: %s", m_result, wxString::FromUTF8(m_errorBuffer)));
        HeaderLogDump();
    }
    // Size and time reach the job only with status 4; other statuses leave the job's fields as
    // they were.
    m_job->targetStatus = m_status;
    if (m_status == 4) {
        m_job->fileSize = m_size;
        m_job->localModTime = m_timeMs;
    }
    return m_status != 1;
}

int TwFileInfoCommand::FromListing() {
    wxString listing;
    if (!ListFolder(FolderUrl(), listing)) {
        TRANSFER_LOG(TS_WARNING, "Failed to get a directory listing due to a Curl error.");
        return 1;
    }
    TwListingEntries entries;
    // The parser is called with true here, whatever the job's hidden-files option, and its return
    // value is not checked.
    TwListingParser::GetInstance()->parseFtp(listing, entries, true);
    for (const TwListingEntry& entry : entries) {
        // Names must match exactly, and the first matching entry wins.
        if (entry.EntryName() != m_job->remoteName) continue;
        m_size = static_cast<int64_t>(entry.size);
        m_timeMs = static_cast<int64_t>(entry.modTime.GetValue().GetValue());
        return 4;
    }
    // The folder was listed but the name is not in it, so it is reported as missing.
    return 2;
}

bool TwListFolderCommand::Exec() {
    TwTransferCommand::Exec();
    m_curlInfo.SetOpt(CURLOPT_URL, static_cast<const char*>(FolderUrl().utf8_str()));
    // This is FTP only. The custom request is cleared after the run so that later requests on the
    // handle use the default command.
    if (!IsSftp() && m_job->hasFlag(OPT_HIDDEN_FILES)) m_curlInfo.SetOpt(CURLOPT_CUSTOMREQUEST, "LIST -a");
    TwReplyBuffer buffer(m_job);
    m_curlInfo.SetOpt(CURLOPT_WRITEFUNCTION, &TwCurlStreams::WriteMemoryCallback);
    m_curlInfo.SetOpt(CURLOPT_WRITEDATA, &buffer);
    // The mode fallback lists again: from the start, not behind what the
    // first try received.
    m_curlInfo.beforeRetry = [&buffer] { buffer.Clear(); };
    m_result = m_curlInfo.Perform();
    // The callback captures the local buffer by reference, so it is removed before the buffer goes
    // out of scope.
    m_curlInfo.beforeRetry = nullptr;
    m_curlInfo.SetOpt(CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
    if (m_result != CURLE_OK) {
        TRANSFER_LOG(TS_ERROR, wxString::Format("Failed RDIR in job %lu with error %d on remoteUrl: %s", m_job->jobNumber,
                                                m_result, GetEffectiveCurlUrl()));
        HeaderLogDump();
        return false;
    }
    wxString text;
    buffer.GetBuffer(text);
    // The server is recognised by the text of its 220 greeting reply.
    if (text.empty() && !IsSftp() && m_job->hasFlag(OPT_HIDDEN_FILES) && m_replyLines.count(220) &&
        m_replyLines.at(220).find("tnftpd") != std::string::npos) {
        // This server answers "LIST -a" with nothing at all. The listing
        // fails with a hint rather than showing an empty folder.
        m_job->resultText = _("Received an empty directory listing. May be the server does not support listings of "
                              "hidden files.\nDisable the \"Show Hidden Files\" option in the View menu and try again.");
        m_result = CURLE_REMOTE_FILE_NOT_FOUND;
        return false;
    }
    (m_output ? *m_output : m_job->resultText) = text;
    return true;
}
