/*
 * Builds the URLs and quote commands that the remote commands send, and runs quote lists and
 * auxiliary commands on the job's shared curl handle. PerformQuotes is the single path for quote
 * commands. It turns strings into a libcurl slist kept in m_quoteList, points the handle at the
 * job's folder with no body, runs the request, and then clears the quote option. The auxiliary
 * helpers copy the job and set the task, folder or name on that copy, not on m_job. They then hand
 * the copy to RunAuxiliary with a dedicated command object whose results they read back.
 */
#include "TwRemoteCommand.h"

#include "TwListingParser.h"
#include "TwRemoteCommands.h"
#include "TwRemotePaths.h"
#include "TwTransferTrace.h"

#include <wx/intl.h>

wxString TwRemoteCommand::FolderUrl() const {
    return BuildUrl(TwRemotePaths::AsFolderUrl(m_job->remoteUrl));
}

wxString TwRemoteCommand::FileUrl(const wxString& name) const { return FolderUrl() + UrlEncodeText(name); }

// Uses m_remotePath rather than the URL, because SFTP quote commands take plain paths. SftpQuoted
// keeps the joined path as one argument.
wxString TwRemoteCommand::SftpPath(const wxString& name) const {
    return TwRemotePaths::SftpQuoted(TwRemotePaths::Join(m_remotePath, name));
}

// Returns true when the name is refused, and the caller must stop then: m_result is already
// CURLE_QUOTE_ERROR and resultText tells the user why. False means the name may be sent.
bool TwRemoteCommand::RefuseUnsafeName(const wxString& name) {
    if (TwRemotePaths::IsSafeFtpArgument(name)) return false;
    m_job->resultText = _("The name holds a line break or a NUL character, which cannot be sent to the server. Rename "
                          "the item and try again.");
    TRANSFER_LOG(TS_WARNING, wxString::Format("Job %lu refused: a name holds CR, LF or NUL.", m_job->jobNumber));
    m_result = CURLE_QUOTE_ERROR;
    return true;
}

curl_slist* TwRemoteCommand::ToList(const std::vector<wxString>& commands) {
    curl_slist* list = nullptr;
    for (const wxString& command : commands) list = curl_slist_append(list, command.utf8_str());
    return list;
}

// Splits at the last slash so the prefix goes on the name, not on the folder. A path without a
// slash gets only the prefix, so "a.txt" becomes ".#tw-old#a.txt".
wxString TwRemoteCommand::SetAsidePath(const wxString& path) {
    const size_t slash = path.rfind('/');
    const wxString folder = slash == wxString::npos ? wxString() : path.substr(0, slash + 1);
    const wxString name = slash == wxString::npos ? path : path.substr(slash + 1);
    return folder + TwRemotePaths::kSetAsidePrefix + name;
}

std::vector<wxString> TwRemoteCommand::SftpReplaceQuotes(const wxString& from, const wxString& to) {
    const wxString aside = TwRemotePaths::SftpQuoted(SetAsidePath(to));
    const wxString target = TwRemotePaths::SftpQuoted(to);
    // A file set aside taking its name back.
    if (SetAsidePath(to) == from) return {"rename " + aside + " " + target};
    // A leading '*' makes libcurl ignore that quote command's failure. The first rm clears a
    // set-aside copy left behind earlier. The starred rename works only when `to` exists. The last
    // rm drops the old file, or leaves a folder because rm fails on it. Only the plain rename can
    // fail the whole list.
    return {"*rm " + aside, "*rename " + target + " " + aside,
            "rename " + TwRemotePaths::SftpQuoted(from) + " " + target, "*rm " + aside};
}

// The replace's m_result and m_replyLines are saved and put back, so the caller still reports the
// original failure and its replies. The restore's own result is only returned.
int TwRemoteCommand::RestoreSetAside(const wxString& to) {
    const std::vector<wxString> restore = {"rename " + TwRemotePaths::SftpQuoted(SetAsidePath(to)) + " " +
                                           TwRemotePaths::SftpQuoted(to)};
    LogQuotes(restore);
    const int failure = m_result;
    const auto replies = m_replyLines;
    const int restored = PerformQuotes(restore);
    m_result = failure;
    m_replyLines = replies;
    return restored;
}

int TwRemoteCommand::PerformQuotes(const std::vector<wxString>& commands) {
    // The previous list is freed first; the new list stays owned by m_quoteList after the request.
    FreeQuoteList();
    m_quoteList = ToList(commands);
    // The folder URL makes the FTP session CWD there first. NOBODY and the blackhole writer ensure
    // the request itself moves no file data.
    m_curlInfo.SetOpt(CURLOPT_URL, static_cast<const char*>(FolderUrl().utf8_str()));
    m_curlInfo.SetOpt(CURLOPT_NOBODY, 1L);
    m_curlInfo.SetOpt(CURLOPT_WRITEFUNCTION, &TwCurlStreams::BlackholeCallback);
    // FTP names are relative to the folder, so they follow its CWD; SFTP
    // paths are absolute.
    const CURLoption when = IsSftp() ? CURLOPT_QUOTE : CURLOPT_POSTQUOTE;
    m_curlInfo.SetOpt(when, m_quoteList);
    // Emptied before the run, so any reply code checked afterwards, such as the 550 in a rename,
    // comes from this request only.
    m_replyLines.clear();
    m_result = m_curlInfo.Perform();
    // Reset right after the run, so later requests on this shared handle do not send these
    // commands again.
    m_curlInfo.SetOpt(when, static_cast<curl_slist*>(nullptr));
    return m_result;
}

void TwRemoteCommand::LogQuotes(const std::vector<wxString>& commands) {
    wxString joined;
    for (const wxString& command : commands) joined += (joined.empty() ? "" : " | ") + command;
    TRANSFER_LOG_VERBOSE("Quote: " + joined);
}

void TwRemoteCommand::TakeServerReply() {
    wxString reply;
    // resultText changes only when a reply code was found; otherwise any text set earlier stays.
    if (GetFtpErrorCodeFromHeaders(&reply) > 0) m_job->resultText = reply;
}

void TwRemoteCommand::LogCurlFailure() const {
    TRANSFER_LOG(TS_WARNING, wxString::Format("Curl returned error code %d for job %lu.", m_result, m_job->jobNumber));
    HeaderLogDump();
}

// The copy becomes an RDIR task with confirmation set to none. The listing command writes into
// `listing` rather than into the copy's resultText.
bool TwRemoteCommand::ListFolder(const wxString& folderUrl, wxString& listing) {
    TwTransferJob copy(m_job);
    copy.taskType = TASK_RDIR;
    copy.setRemoteUrl(folderUrl);
    copy.confirm = CONFIRM_NONE;
    TwListFolderCommand command(m_curlInfo, &listing);
    return RunAuxiliary(command, copy) == CURLE_OK;
}

// `problem` is a user text and is set only on failure. The job's OPT_HIDDEN_FILES flag is passed
// on to the parser.
bool TwRemoteCommand::ReadFolder(const wxString& folderUrl, TwListingEntries& entries, wxString& problem) {
    wxString listing;
    if (!ListFolder(folderUrl, listing)) {
        TRANSFER_LOG(TS_WARNING, wxString::Format("Could not list %s.", TwTraceLog::MaskUrl(folderUrl)));
        problem = _("Failed to get directory listing of remote folder ") + folderUrl;
        return false;
    }
    if (!TwListingParser::GetInstance()->parseFtp(listing, entries, m_job->hasFlag(OPT_HIDDEN_FILES))) {
        TRANSFER_LOG(TS_WARNING, wxString::Format("Could not parse folder content of %s.", TwTraceLog::MaskUrl(folderUrl)));
        problem = _("Failed to parse directory listing for remote folder ") + folderUrl;
        return false;
    }
    return true;
}

// Existence is tested by listing the folder, so any failure to list, whatever its cause, reads as
// missing.
bool TwRemoteCommand::FolderExists(const wxString& folderUrl) {
    wxString listing;
    return ListFolder(TwRemotePaths::AsFolderUrl(folderUrl), listing);
}

// Status, size and time are read even when RunAuxiliary fails; the command's defaults (status 1,
// size and time -1) then come back.
int TwRemoteCommand::RemoteFileInfo(const wxString& name, int64_t& size, int64_t& timeMs) {
    TwTransferJob copy(m_job);
    copy.taskType = TASK_INFO;
    copy.remoteName = name;
    copy.confirm = CONFIRM_NONE;
    TwFileInfoCommand command(m_curlInfo);
    RunAuxiliary(command, copy);
    size = command.Size();
    timeMs = command.TimeMs();
    return command.Status();
}
