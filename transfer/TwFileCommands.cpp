/*
 * Runs the transfer commands: download to a file or to a reply buffer, and upload from a file or
 * from a text buffer. Each Exec runs the base Exec and points libcurl at a TwCommandFile,
 * TwUploadBuffer or reply buffer through the TwCurlStreams callbacks. It then installs a
 * beforeRetry that undoes a first try, calls Perform, clears beforeRetry, and turns the result
 * into the job's resume position and result text. File uploads may add FTP or SFTP commands after
 * the data for temporary-name renames and modification times, with fallbacks when a rename is
 * refused. GetFeedback copies speed and byte counts from the handle before the base class reports.
 */
#include "TwFileCommands.h"

#include "TwBufferSink.h"
#include "TwDataFolder.h"
#include "TwRemoteCommands.h"
#include "TwRemotePaths.h"
#include "TwTransferTrace.h"

#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/intl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A job without a remote name downloads its remote URL itself; otherwise the URL of the named file
// is used.
wxString DownloadUrl(const TwTransferJob& job, const wxString& fileUrl) {
    return job.remoteName.empty() ? TwTransferCommand::BuildUrl(job.remoteUrl) : fileUrl;
}

void LogCurlError(int result, unsigned long job) {
    TRANSFER_LOG(TS_WARNING, wxString::Format("Curl returned error code %d for job %lu.", result, job));
}

}  // namespace

bool TwGetCommand::Exec() {
    TwTransferCommand::Exec();
    // Remote names are screened only for non-SFTP jobs. A refused name ends Exec with false before
    // the URL is set.
    if (!IsSftp() && RefuseUnsafeName(m_job->remoteName)) return false;
    const wxString url = DownloadUrl(*m_job, FileUrl(m_job->remoteName));
    m_curlInfo.SetOpt(CURLOPT_URL, static_cast<const char*>(url.utf8_str()));
    TRANSFER_LOG_VERBOSE(wxString::Format("Download target: %s", m_job->localPath));
    m_localFile.path = m_job->localPath;
    m_localFile.job = m_job;
    m_curlInfo.SetOpt(CURLOPT_WRITEFUNCTION, &TwCurlStreams::WriteFileCallback);
    m_curlInfo.SetOpt(CURLOPT_WRITEDATA, &m_localFile);
    if (m_job->hasFlag(OPT_KEEP_MODTIME)) m_curlInfo.SetOpt(CURLOPT_FILETIME, 1L);

    // ASCII mode always starts a fresh file, and so does resumePos 0. A resumePos below zero
    // appends at the local length, and a positive one resumes there unless the local file is
    // shorter: resumePos 5000 with a 3000-byte local file starts at 3000.
    const bool binary = m_job->transferMode != TRANSFER_ASCII;
    const bool freshFile = !binary || m_job->resumePos == 0;
    int64_t start = 0;
    if (!freshFile) {
        const bool append = m_job->resumePos < 0;
        // Append mode sends every write to the end of the file, so the truncate below decides
        // where new bytes land.
        m_localFile.stream = std::fopen(TwStringToPath(m_localFile.path).c_str(), "ab+");
        if (!m_localFile.stream) {
            FailLocally(CURLE_WRITE_ERROR, wxString::Format("cannot open %s", m_localFile.path));
            return false;
        }
        fseeko(m_localFile.stream, 0, SEEK_END);
        const int64_t length = ftello(m_localFile.stream);
        start = append ? length : std::min<int64_t>(m_job->resumePos, length);
        // resumePos now holds the real start, and bytesDone restarts at zero.
        m_job->resumePos = start;
        m_job->bytesDone = 0;
        TRANSFER_LOG_VERBOSE(wxString::Format("GET opened \"%s\" at file position %lld, resumed ftp from %lld",
                                              m_localFile.path, static_cast<long long>(start),
                                              static_cast<long long>(start)));
    }
    // What a first try wrote goes before the fallback tries again; so does
    // a stale tail behind the resume position.
    auto truncateToStart = [this, start] {
        if (!m_localFile.stream) return;
        std::fflush(m_localFile.stream);
        if (ftruncate(fileno(m_localFile.stream), static_cast<off_t>(start)) == 0) {
            fseeko(m_localFile.stream, static_cast<off_t>(start), SEEK_SET);
        }
    };
    // Run once now to drop local bytes past the start. For a fresh file no stream is open yet, so
    // nothing happens.
    truncateToStart();
    // On a retry of a fresh download the callback has opened the file by then, so it is cut back
    // to zero.
    m_curlInfo.beforeRetry = truncateToStart;
    m_curlInfo.SetOpt(CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(start));
    m_job->startTimeMs = NowMs();
    // Perform may repeat the transfer up to twice, each time after truncateToStart.
    m_result = m_curlInfo.Perform();
    m_curlInfo.beforeRetry = nullptr;
    // The write callback opens the file only when the first bytes arrive, so an empty download
    // leaves no stream here.
    if (m_result == CURLE_OK && !m_localFile.stream) {
        // An empty remote file still gives a local file.
        m_localFile.stream = std::fopen(TwStringToPath(m_localFile.path).c_str(), "wb");
        if (!m_localFile.stream) FailLocally(CURLE_WRITE_ERROR, "cannot create the local file");
    }
    // Measured before closing: any bytes past the start count as written, which decides below
    // whether a failed try may resume.
    const bool wrote = m_localFile.stream && ftello(m_localFile.stream) > start;
    // A failed close turns a success into a write error but never replaces an earlier error.
    if (m_localFile.stream && std::fclose(m_localFile.stream) != 0 && m_result == CURLE_OK) m_result = CURLE_WRITE_ERROR;
    m_localFile.stream = nullptr;

    if (m_result == CURLE_ABORTED_BY_CALLBACK) {
        // A killed download removes only what it created; a paused one
        // continues from its local length.
        if (m_job->getState() == STATE_KILLED && freshFile) {
            wxRemoveFile(m_localFile.path);
        } else if (binary) {
            // resumePos -1 makes the next try append at the local length.
            m_job->resumePos = -1;
        }
    } else if (m_result != CURLE_OK) {
        LogCurlError(m_result, m_job->jobNumber);
        HeaderLogDump();
        // A retry continues behind the bytes already here.
        if (binary && wrote) m_job->resumePos = -1;
    } else {
        // Success clears the resume position, so a rerun starts afresh.
        m_job->resumePos = 0;
        if (m_job->hasFlag(OPT_KEEP_MODTIME)) SetModTime();
    }
    return m_result == CURLE_OK;
}

void TwGetCommand::SetModTime() {
    curl_off_t remote = -1;
    curl_easy_getinfo(m_curlInfo.RawHandle(), CURLINFO_FILETIME_T, &remote);
    // CURLINFO_FILETIME_T stays -1 when the server gave no time, and the local file's time is then
    // left as it is.
    if (remote < 0) return;
    const wxDateTime when(static_cast<time_t>(remote));
    TRANSFER_LOG_VERBOSE(wxString::Format("Update timestamp in job %lu (get): remote=%s UTC, server timezone=%d, local "
                                          "time=%s",
                                          m_job->jobNumber, when.Format(wxDefaultDateTimeFormat, wxDateTime::UTC),
                                          m_job->serverTimezone, when.Format()));
    // The server's clock may run in another zone: serverTimezone hours.
    const time_t seconds = static_cast<time_t>(remote) + static_cast<time_t>(m_job->serverTimezone) * 3600;
    // UTIME_OMIT keeps the access time, so only the modification time changes. Remote 1000000 with
    // serverTimezone -2 sets 992800.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    if (utimensat(AT_FDCWD, TwStringToPath(m_localFile.path).c_str(), times, 0) != 0) {
        TRANSFER_LOG(TS_WARNING, wxString::Format("Could not set the modification time of %s.", m_localFile.path));
    }
}

bool TwGetCommand::GetFeedback() {
    // The raw handle is read without marking the holder not clean. Without a handle, the job's
    // figures stay as they are.
    if (CURL* handle = m_curlInfo.RawHandle()) {
        curl_off_t speed = 0, size = 0;
        curl_easy_getinfo(handle, CURLINFO_SPEED_DOWNLOAD_T, &speed);
        m_job->averageSpeed = static_cast<double>(speed);
        // The downloaded size is taken only after a successful transfer; the speed is taken either
        // way.
        if (m_result == CURLE_OK) {
            curl_easy_getinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &size);
            m_job->bytesTransferred = static_cast<double>(size);
        }
    }
    return TwTransferCommand::GetFeedback();
}

bool TwGetBufferCommand::Exec() {
    TwTransferCommand::Exec();
    if (!IsSftp() && RefuseUnsafeName(m_job->remoteName)) return false;
    const wxString url = DownloadUrl(*m_job, FileUrl(m_job->remoteName));
    m_curlInfo.SetOpt(CURLOPT_URL, static_cast<const char*>(url.utf8_str()));
    // A new reply buffer is made each run. The callback writes into it, and a fallback retry
    // empties it first.
    m_job->responseBuffer = std::make_unique<TwReplyBuffer>(m_job);
    m_curlInfo.SetOpt(CURLOPT_WRITEFUNCTION, &TwCurlStreams::WriteMemoryCallback);
    m_curlInfo.SetOpt(CURLOPT_WRITEDATA, m_job->responseBuffer.get());
    m_curlInfo.beforeRetry = [this] { m_job->responseBuffer->Clear(); };
    // What an earlier try received is no error text; what the transfer
    // says while it runs (an unknown host key) is.
    m_job->resultText.clear();
    m_job->startTimeMs = NowMs();
    m_result = m_curlInfo.Perform();
    m_curlInfo.beforeRetry = nullptr;
    if (m_result != CURLE_OK) {
        LogCurlError(m_result, m_job->jobNumber);
        HeaderLogDump();
        return false;
    }
    // GETBUF_2 and GETBUF_3 hand the raw bytes, keyed by URL, to the job's sink when one is set,
    // and leave resultText empty. Other buffer tasks put the reply text into resultText unless
    // OPT_RAW_RESPONSE is set.
    if (m_job->taskType == TASK_GETBUF_2 || m_job->taskType == TASK_GETBUF_3) {
        if (m_job->bufferSink) {
            m_job->bufferSink->OnFileBytes(url, m_job->responseBuffer->Data(), m_job->responseBuffer->Size());
        }
    } else if (!m_job->hasFlag(OPT_RAW_RESPONSE)) {
        m_job->responseBuffer->GetBuffer(m_job->resultText);
    }
    return true;
}

bool TwGetBufferCommand::GetFeedback() {
    ReadTransferFigures(false);
    return TwTransferCommand::GetFeedback();
}

TwPutCommand::~TwPutCommand() {
    if (m_postList) curl_slist_free_all(m_postList);
}

void TwPutCommand::SetPostQuotes(const std::vector<wxString>& commands) {
    // The option is cleared before the old list is freed, so the handle never points at a freed
    // list.
    m_curlInfo.SetOpt(CURLOPT_POSTQUOTE, static_cast<curl_slist*>(nullptr));
    if (m_postList) curl_slist_free_all(m_postList);
    m_postList = ToList(commands);
    m_curlInfo.SetOpt(CURLOPT_POSTQUOTE, m_postList);
}

bool TwPutCommand::Exec() {
    const wxString name = m_job->remoteName;
    const bool temporary = m_job->hasFlag(OPT_TEMP_NAME);
    // With OPT_TEMP_NAME the data goes to kTempPrefix plus the name, and a rename after the data
    // gives it the real name.
    const wxString uploadName = temporary ? kTempPrefix + name : name;
    if (!IsSftp() && RefuseUnsafeName(name)) return false;

    m_localFile.path = m_job->localPath;
    m_localFile.job = m_job;
    m_localFile.stream = std::fopen(TwStringToPath(m_localFile.path).c_str(), "rb");
    if (!m_localFile.stream) {
        TRANSFER_LOG(TS_ERROR, wxString::Format("CURL upload failed: source file \"%s\" cannot be opened", m_localFile.path));
        m_job->resultText = wxString::Format(_("The file \"%s\" cannot be opened for reading."), m_localFile.path);
        m_job->finish(STATE_FAILED);
        return true;
    }
    fseeko(m_localFile.stream, 0, SEEK_END);
    const int64_t length = ftello(m_localFile.stream);
    fseeko(m_localFile.stream, 0, SEEK_SET);
    // The known size lets ReadFileCallback set allRead as the last byte is read.
    m_localFile.size = length;

    // A resumed upload continues behind what the server has, never behind
    // a local count of bytes sent.
    int64_t from = 0;
    if (m_job->resumePos != 0 && m_job->transferMode != TRANSFER_ASCII) {
        int64_t size = -1, time = -1;
        // Only a result of 4 with a size from 1 to the local length resumes. A 4000-byte remote
        // part of a 10000-byte file resumes at 4000, while a 12000-byte remote file starts at 0.
        // The temporary name is checked when one is used.
        if (RemoteFileInfo(uploadName, size, time) == 4 && size > 0 && size <= length) from = size;
        TRANSFER_LOG_VERBOSE(wxString::Format("PUT resumed in job %lu from position %lld for source file \"%s\".",
                                              m_job->jobNumber, static_cast<long long>(from), m_localFile.path));
    }
    TwTransferCommand::Exec();

    std::vector<wxString> after;
    if (!IsSftp()) {
        // FTP renames the temporary upload after the data, then sends MFMT with the local
        // modification time in UTC as YYYYMMDDHHMMSS.
        if (temporary) after = {"RNFR " + uploadName, "RNTO " + name};
        if (m_job->hasFlag(OPT_SET_MODTIME)) {
            struct stat local {};
            // A failed stat leaves an invalid time, and then no MFMT is sent.
            const bool known = ::stat(TwStringToPath(m_localFile.path).c_str(), &local) == 0;
            const wxDateTime modified = known ? wxDateTime(static_cast<time_t>(local.st_mtime)) : wxDateTime();
            if (modified.IsValid()) {
                TRANSFER_LOG_VERBOSE(wxString::Format("Update timestamp in job %lu (put): local=%s UTC, server timezone=%d",
                                                      m_job->jobNumber,
                                                      modified.Format(wxDefaultDateTimeFormat, wxDateTime::UTC),
                                                      m_job->serverTimezone));
                after.push_back("MFMT " + modified.Format("%Y%m%d%H%M%S ", wxDateTime::UTC) + name);
            }
        }
    } else if (temporary) {
        // SFTP builds its replace commands from full paths under m_remotePath and sends no MFMT.
        after = SftpReplaceQuotes(TwRemotePaths::Join(m_remotePath, uploadName), TwRemotePaths::Join(m_remotePath, name));
    }
    SetPostQuotes(after);
    m_curlInfo.SetOpt(CURLOPT_URL, static_cast<const char*>(FileUrl(uploadName).utf8_str()));
    m_curlInfo.SetOpt(CURLOPT_UPLOAD, 1L);
    m_curlInfo.SetOpt(CURLOPT_DIRLISTONLY, 0L);
    m_curlInfo.SetOpt(CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(from));
    m_curlInfo.SetOpt(CURLOPT_READFUNCTION, &TwCurlStreams::ReadFileCallback);
    m_curlInfo.SetOpt(CURLOPT_READDATA, &m_localFile);
    m_curlInfo.SetOpt(CURLOPT_SEEKFUNCTION, &TwCurlStreams::SeekFileCallback);
    m_curlInfo.SetOpt(CURLOPT_SEEKDATA, &m_localFile);
    m_curlInfo.SetOpt(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(length));
    // A retry rewinds the file to the resume offset, so the server gets the same bytes again from
    // there.
    m_curlInfo.beforeRetry = [this, from] {
        fseeko(m_localFile.stream, static_cast<off_t>(from), SEEK_SET);
        m_localFile.allRead = false;
    };
    m_job->startTimeMs = NowMs();
    m_result = m_curlInfo.Perform();
    m_curlInfo.beforeRetry = nullptr;

    // A killed upload deletes the partial remote file under the name it was sent to, which is the
    // temporary name when one is used.
    if (m_result == CURLE_ABORTED_BY_CALLBACK) {
        if (m_job->getState() == STATE_KILLED) {
            DeletePartial(uploadName);
        } else {
            m_job->resumePos = -1;
            TRANSFER_LOG(TS_MESSAGE, wxString::Format("Upload for job %lu stopped; it resumes from the server's size.",
                                                      m_job->jobNumber));
        }
        return false;
    }
    if (m_result != CURLE_OK) {
        TRANSFER_LOG(TS_WARNING, wxString::Format("Upload for job %lu failed with code %d - %s.", m_job->jobNumber, m_result,
                                                  GetEffectiveCurlUrl()));
        // When FTP refuses the rename (a quote error with a 550 reply), the old file is first
        // moved aside. If the server renames nothing, the file is sent again straight to its real
        // name. On SFTP the set-aside file is restored.
        if (!IsSftp() && temporary && m_result == CURLE_QUOTE_ERROR && m_replyLines.count(550)) {
            if (!ReplaceThroughSetAside(uploadName)) UploadDirect(uploadName);
        } else if (IsSftp() && temporary && m_result == CURLE_QUOTE_ERROR) {
            RestoreSetAside(TwRemotePaths::Join(m_remotePath, name));
        }
    }
    if (m_result != CURLE_OK) {
        // A 500 reply with OPT_SET_MODTIME is taken as MFMT being unknown and gives a hint in
        // resultText; other failures take the server's reply.
        if (m_job->hasFlag(OPT_SET_MODTIME) && m_replyLines.count(500)) {
            m_job->resultText = _("The MFMT command for setting a modification time on the server is probably not "
                                  "implemented. Disable this option in server settings and try again.");
            TRANSFER_LOG(TS_WARNING, m_job->resultText);
        } else {
            TakeServerReply();
        }
        // Bytes went out: a retry continues from what the server kept.
        if (m_result != CURLE_QUOTE_ERROR && m_job->bytesDone > 0) m_job->resumePos = -1;
        TRANSFER_LOG(TS_ERROR, wxString::Format("CURL upload final result is FAILED with code %d.", m_result));
        HeaderLogDump();
        return false;
    }
    m_job->resumePos = 0;
    return true;
}

bool TwPutCommand::UploadDirect(const wxString& temporaryName) {
    TRANSFER_LOG(TS_WARNING, wxString::Format("Try to upload job %lu without temp file.", m_job->jobNumber));
    // The leading * lets libcurl go on if deleting the temporary file fails, and any MFMT of the
    // earlier list follows it. ModTimeQuotes must run before SetPostQuotes replaces that list.
    std::vector<wxString> after = {"*DELE " + temporaryName};
    const std::vector<wxString> modTime = ModTimeQuotes();
    after.insert(after.end(), modTime.begin(), modTime.end());
    SetPostQuotes(after);
    m_curlInfo.SetOpt(CURLOPT_URL, static_cast<const char*>(FileUrl(m_job->remoteName).utf8_str()));
    // A rename tried meanwhile made the handle a request without data.
    m_curlInfo.SetOpt(CURLOPT_NOBODY, 0L);
    m_curlInfo.SetOpt(CURLOPT_UPLOAD, 1L);
    m_curlInfo.SetOpt(CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(0));
    // The whole file is sent again from byte 0, and old reply lines are dropped so that later
    // checks see only this try's replies.
    fseeko(m_localFile.stream, 0, SEEK_SET);
    m_localFile.allRead = false;
    m_replyLines.clear();
    m_result = m_curlInfo.Perform();
    return m_result == CURLE_OK;
}

std::vector<wxString> TwPutCommand::ModTimeQuotes() const {
    std::vector<wxString> commands;
    // Reads the current post-command list, so it returns the MFMT commands of the last
    // SetPostQuotes.
    for (const curl_slist* item = m_postList; item; item = item->next) {
        if (wxString::FromUTF8(item->data).StartsWith("MFMT ")) commands.push_back(wxString::FromUTF8(item->data));
    }
    return commands;
}

// False when the server renames nothing at all; the old file is then where
// it was.
bool TwPutCommand::ReplaceThroughSetAside(const wxString& temporaryName) {
    const wxString& name = m_job->remoteName;
    const wxString aside = TwRemotePaths::kSetAsidePrefix + name;
    // Step one removes an earlier set-aside file, ignoring any failure, and renames the target out
    // of the way. If that step fails, nothing has changed.
    std::vector<wxString> commands = {"*DELE " + aside, "RNFR " + name, "RNTO " + aside};
    LogQuotes(commands);
    if (PerformQuotes(commands) != CURLE_OK) return false;
    // Step two puts the upload under the real name and deletes the set-aside copy.
    commands = {"RNFR " + temporaryName, "RNTO " + name, "*DELE " + aside};
    const std::vector<wxString> modTime = ModTimeQuotes();
    commands.insert(commands.end(), modTime.begin(), modTime.end());
    LogQuotes(commands);
    if (PerformQuotes(commands) != CURLE_OK) {
        // The old file takes its name back.
        const int failure = m_result;
        // The failure and replies of step two are kept while the restore runs, so the restore's
        // outcome never hides them from the caller.
        const auto replies = m_replyLines;
        PerformQuotes({"RNFR " + aside, "RNTO " + name});
        m_result = failure;
        m_replyLines = replies;
    }
    // True even when step two failed: the caller then skips the direct upload, and m_result still
    // holds the failure.
    return true;
}

void TwPutCommand::DeletePartial(const wxString& name) {
    // The delete runs on a copy of the job through the same handle, without a confirmation prompt.
    TwTransferJob copy(m_job);
    copy.taskType = TASK_DELE;
    copy.remoteName = name;
    copy.confirm = CONFIRM_NONE;
    copy.state.store(STATE_STARTED);  // the copy of a killed job would stop at once
    TwDeleteCommand command(m_curlInfo);
    RunAuxiliary(command, copy);
}

bool TwPutCommand::GetFeedback() {
    ReadTransferFigures(true);
    return TwTransferCommand::GetFeedback();
}

bool TwPutBufferCommand::Exec() {
    TwTransferCommand::Exec();
    if (!IsSftp() && RefuseUnsafeName(m_job->remoteName)) return false;
    m_curlInfo.SetOpt(CURLOPT_UPLOAD, 1L);
    m_curlInfo.SetOpt(CURLOPT_URL, static_cast<const char*>(FileUrl(m_job->remoteName).utf8_str()));
    m_curlInfo.SetOpt(CURLOPT_TRANSFERTEXT, 1L);
    // Taken once: an empty text stays empty on a retry, when resultText
    // holds the error of the first try.
    if (!m_job->uploadTextTaken) {
        // The text to upload is taken from resultText on the first run and is kept in uploadText
        // after that.
        m_job->uploadText = m_job->resultText;
        m_job->uploadTextTaken = true;
    }
    if (!m_upload.setBuffer(m_job->uploadText, m_job)) {
        // m_result -1 marks a text the encoding could not hold; no transfer runs.
        m_result = -1;
        return false;
    }
    m_curlInfo.SetOpt(CURLOPT_READFUNCTION, &TwCurlStreams::ReadMemoryCallback);
    m_curlInfo.SetOpt(CURLOPT_READDATA, &m_upload);
    // A retry sends the whole buffer again from its first byte.
    m_curlInfo.beforeRetry = [this] {
        m_upload.position = 0;
        m_upload.remaining = m_upload.bytes.size();
    };
    m_job->startTimeMs = NowMs();
    m_result = m_curlInfo.Perform();
    m_curlInfo.beforeRetry = nullptr;
    if (m_result != CURLE_OK) {
        LogCurlError(m_result, m_job->jobNumber);
        m_job->resultText.clear();
        return false;
    }
    return true;
}

bool TwPutBufferCommand::GetFeedback() {
    ReadTransferFigures(true);
    return TwTransferCommand::GetFeedback();
}
