/*
 * Prepares a worker's libcurl handle for one job, runs it, and turns libcurl's result into the
 * job's final state and error text. AutoExec fixes the order: Init resets the handle and applies
 * the common settings, then the job's switches and job data; Exec installs the reply-line
 * collector; GetFeedback reads m_result, m_errorBuffer and m_replyLines to choose DONE, FAILED,
 * SKIPPED or no report; CleanUp resets the handle and frees the file and the quote list. During a
 * transfer libcurl calls ProgressCallback, which copies byte counts into the job and asks
 * ProgressUpdateNotifier whether to go on. RunAuxiliary lets a nested command share the handle and
 * restores this command's set-up afterwards.
 */
#include "TwTransferCommand.h"

#include "TwCurlJobOptions.h"
#include "TwDataFolder.h"
#include "TwRemotePaths.h"
#include "TwSessionLimitReply.h"
#include "TwTraceLog.h"
#include "TwTransferErrorTexts.h"
#include "TwTransferModes.h"
#include "TwTransferTrace.h"

#include <wx/intl.h>

#include <cstdio>
#include <thread>

namespace {
// Sent when the engine's settings give no user agent.
constexpr const char* kDefaultUserAgent = "Tarnwick-Agent/1.0";
// Shortest gap between two STATE_PROGRESS reports for a running job; see ProgressUpdateNotifier.
constexpr auto kProgressReportInterval = std::chrono::milliseconds(300);

wxString AfterLastSlash(const wxString& text) {
    const size_t slash = text.rfind('/');
    return slash == wxString::npos ? text : text.substr(slash + 1);
}
}  // namespace

TwTransferCommand::TwTransferCommand(TwCurlHandle& curlInfo) : m_curlInfo(curlInfo) {}

TwTransferCommand::~TwTransferCommand() { CleanUp(); }

// Wall-clock milliseconds since the epoch; elapsed times subtract the job's startTimeMs from this
// value, so both must come from the same clock.
int64_t TwTransferCommand::NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Returns false when the thread must end, with nothing reported and the handle left to the
// destructor's CleanUp; otherwise whether set-up and Exec succeeded, after the job got its final
// report.
bool TwTransferCommand::AutoExec(TwTransferJob* job, MustEndTest mustEnd, void* data,
                                 const TwTransferSettings& settings) {
    m_settings = settings;
    // A job whose set-up failed still gets its final report.
    const bool executed = Init(job, mustEnd, data, settings.userAgent) && Exec();
    if (MustEnd()) return false;
    GetFeedback();
    CleanUp();
    return executed;
}

// With a null job the previous m_job stays and no STATE_STARTED is sent; RestoreJobOptions relies
// on this to set the handle up again. The handle is reset first, so no option from an earlier
// command survives.
bool TwTransferCommand::Init(TwTransferJob* job, MustEndTest mustEnd, void* data, const std::string& userAgent) {
    m_mustEnd = mustEnd;
    m_threadData = data;
    if (job) {
        m_job = job;
        m_pauseCountAtStart = job->pauseCount.load();
    }
    m_curlInfo.Reset();
    // Set before the handle check, so even a failed set-up is reset by CleanUp.
    m_holdsHandle = true;
    if (!m_curlInfo.Handle()) {
        // Kept as the command's result, so GetFeedback reports this failure like any other.
        FailLocally(CURLE_FAILED_INIT, "the transfer library could not be set up");
        return false;
    }
    m_curlInfo.SetOpt(CURLOPT_USERAGENT, userAgent.empty() ? kDefaultUserAgent : userAgent.c_str());
    // libcurl writes its error text into m_errorBuffer for as long as the handle uses it; Exec
    // empties it before each run.
    m_curlInfo.SetOpt(CURLOPT_ERRORBUFFER, m_errorBuffer);
    // Keeps libcurl from using signals, which worker threads cannot rely on for time-outs.
    m_curlInfo.SetOpt(CURLOPT_NOSIGNAL, 1L);
    // libcurl's progress callback is off unless this is 0; it carries both job progress and the
    // cancel test.
    m_curlInfo.SetOpt(CURLOPT_NOPROGRESS, 0L);
    m_curlInfo.SetOpt(CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    m_curlInfo.SetOpt(CURLOPT_XFERINFODATA, this);
    m_curlInfo.SetOpt(CURLOPT_XFERINFOFUNCTION, &TwTransferCommand::ProgressCallback);
    m_curlInfo.SetOpt(CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    m_curlInfo.SetOpt(CURLOPT_CONNECTTIMEOUT, m_settings.connectTimeoutSec);
    m_curlInfo.SetOpt(CURLOPT_LOW_SPEED_LIMIT, m_settings.lowSpeedLimit);
    m_curlInfo.SetOpt(CURLOPT_LOW_SPEED_TIME, m_settings.lowSpeedTimeSec);

    // Only a fresh job is announced as started; a restore leaves the state alone.
    if (job) job->advance(STATE_STARTED);
    if (m_job && !m_job->options.empty()) {
        m_options = m_job->options;
        TwCurlJobOptions::ApplySwitches(m_curlInfo, m_options);
    }
    // Set after the job's switches, so these values win over any switch for EPSV and certificate
    // checks.
    m_curlInfo.SetOpt(CURLOPT_FTP_USE_EPSV, 0L);
    m_curlInfo.SetOpt(CURLOPT_SSL_VERIFYPEER, 1L);
    m_curlInfo.SetOpt(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_settings.caFile.empty()) m_curlInfo.SetOpt(CURLOPT_CAINFO, TwStringToPath(m_settings.caFile).c_str());
    m_curlInfo.SetOpt(CURLOPT_VERBOSE, 0L);
    if (m_job) {
        // libcurl expands a leading "/~/" of quote paths to the home folder.
        if (m_job->protocol == PROTO_SFTP) {
            m_remotePath = TwRemotePaths::AsFolderUrl(TwRemotePaths::UrlPath(m_job->remoteUrl));
        }
        TwCurlJobOptions::ApplyJob(m_curlInfo, *m_job, m_settings.knownHostsFile, m_hostKeys);
    }
    return true;
}

// The base run makes no transfer: it readies reply collection, clears the previous run's replies,
// error text and quote list, and returns true.
bool TwTransferCommand::Exec() {
    // A nested command reset the handle: the job's options come back.
    if (m_curlInfo.IsClean()) RestoreJobOptions();
    // Besides the header callback this fixes the text or binary mode, which may settle AUTO and
    // store it in the job.
    CollectReplies();
    m_replyLines.clear();
    m_errorBuffer[0] = '\0';
    FreeQuoteList();
    return true;
}

void TwTransferCommand::CollectReplies() {
    m_curlInfo.SetOpt(CURLOPT_HEADERFUNCTION, &TwCurlStreams::WriteHeaderCallback);
    m_curlInfo.SetOpt(CURLOPT_HEADERDATA, &m_replyLines);
    m_curlInfo.SetOpt(CURLOPT_TRANSFERTEXT, GetTransferMode() == TRANSFER_ASCII ? 1L : 0L);
}

void TwTransferCommand::RestoreJobOptions() { Init(nullptr, m_mustEnd, m_threadData, m_settings.userAgent); }

// If the nested command's Init fails, CURLE_FAILED_INIT is returned without Exec. Its CleanUp
// resets the shared handle either way, so this command's set-up is rebuilt afterwards.
int TwTransferCommand::RunAuxiliary(TwTransferCommand& command, TwTransferJob& job) {
    job.silence();
    if (m_job) job.credentials = m_job->credentials;
    command.m_settings = m_settings;
    int result = CURLE_FAILED_INIT;
    if (command.Init(&job, m_mustEnd, m_threadData, m_settings.userAgent)) {
        command.Exec();
        result = command.GetResult();
    }
    command.CleanUp();
    RestoreJobOptions();
    // Init installs no header callback, so reply lines are pointed back at this command's
    // m_replyLines here.
    CollectReplies();
    return result;
}

void TwTransferCommand::FailLocally(int code, const wxString& detail) {
    m_result = code;
    // Copied through "%s", so a '%' in the text stays as is; snprintf cuts the text to the buffer
    // and ends it with a zero.
    std::snprintf(m_errorBuffer, sizeof m_errorBuffer, "%s", static_cast<const char*>(detail.utf8_str()));
}

void TwTransferCommand::ReadTransferFigures(bool upload) {
    CURL* handle = m_curlInfo.RawHandle();
    // No handle or no job: the job's figures stay as they were.
    if (!handle || !m_job) return;
    curl_off_t speed = 0, size = 0;
    curl_easy_getinfo(handle, upload ? CURLINFO_SPEED_UPLOAD_T : CURLINFO_SPEED_DOWNLOAD_T, &speed);
    curl_easy_getinfo(handle, upload ? CURLINFO_SIZE_UPLOAD_T : CURLINFO_SIZE_DOWNLOAD_T, &size);
    m_job->averageSpeed = static_cast<double>(speed);
    m_job->bytesTransferred = static_cast<double>(size);
}

bool TwTransferCommand::GetFeedback() {
    // A thread that must end leaves the job unreported; false tells the caller that nothing was
    // decided.
    if (MustEnd() || !m_job) return false;
    m_job->lastError = m_result;
    // A start time of zero means the job never got one, and its elapsed time stays untouched.
    if (m_job->startTimeMs != 0) m_job->elapsedMs = NowMs() - m_job->startTimeMs;
    const wxString curlText = wxString::FromUTF8(m_errorBuffer);
    const TwJobState current = m_job->getState();

    if (m_result == CURLE_OK) {
        CURL* handle = m_curlInfo.RawHandle();
        double dns = 0, connect = 0, pre = 0, start = 0, total = 0;
        if (handle) {
            curl_easy_getinfo(handle, CURLINFO_NAMELOOKUP_TIME, &dns);
            curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME, &connect);
            curl_easy_getinfo(handle, CURLINFO_PRETRANSFER_TIME, &pre);
            curl_easy_getinfo(handle, CURLINFO_STARTTRANSFER_TIME, &start);
            curl_easy_getinfo(handle, CURLINFO_TOTAL_TIME, &total);
        }
        TRANSFER_LOG(TS_MESSAGE, wxString::Format("Job %lu statistics: dns %.3fs, connect %.3fs, pre_transfer %.3fs, "
                                                  "start_transfer %.3fs, total %.3fs, bytes %f",
                                            m_job->jobNumber, dns, connect, pre, start, total, m_job->bytesTotal));
        // The timings above are only logged; a job already marked FAILED by an earlier step keeps
        // that state.
        if (current != STATE_FAILED) m_job->finish(STATE_DONE);
        return true;
    }
    // -1 lies outside libcurl's result codes and gets a fixed conversion text.
    if (m_result == -1) {
        m_job->resultText = _("Internal error, failed to convert the data to a format that the server is able to "
                              "process. May be the file or text contains unexpected characters.");
        m_job->finish(STATE_FAILED);
        return true;
    }
    if (current == STATE_KILLED || current == STATE_PAUSED || StoppedByPause()) {
        // Stopped on purpose (the data callbacks refuse a paused job's
        // bytes). The pause or the cancel made its own report; a job resumed
        // meanwhile is queued again by its worker. The state is asked too:
        // the pause count may not have grown yet when the transfer stops.
        TRANSFER_LOG(TS_MESSAGE, "Aborted by callback");
        return true;
    }
    // Result 19 has two special cases: a hidden-file listing refused by a 550 reply that names
    // "-a" gets an explaining text but still fails below; a file whose name starts with '.' ends
    // SKIPPED instead of FAILED.
    if (m_result == 19) {
        const bool hiddenListingRefused =
            m_job->hasFlag(OPT_HIDDEN_FILES) && m_replyLines.count(550) && m_replyLines.at(550).find("-a") != std::string::npos;
        if (hiddenListingRefused) {
            m_job->resultText = _("Server does not recognize the command to list hidden files. Retry the command "
                                  "without the option to include hidden files.");
        } else if (m_result == 19 && AfterLastSlash(m_job->remoteUrl).StartsWith(".")) {
            TRANSFER_LOG(TS_WARNING, wxString::Format("FTP transfer failed for job %lu with code %d, may be the server does "
                                                      "not allow downloads of hidden files.",
                                                      m_job->jobNumber, m_result));
            m_job->resultText = TwCurlErrorText(19);
            m_job->finish(STATE_SKIPPED);
            return true;
        }
    }
    TRANSFER_LOG(TS_ERROR, wxString::Format("Transfer failed for job %lu on url %s with code %d - \"%s\"", m_job->jobNumber,
                                            GetEffectiveCurlUrl(), m_result, curlText));
    // A text set earlier is kept, except for buffer uploads, which always get libcurl's text, plus
    // curl's detail and the first server error reply when there is detail.
    if (m_job->resultText.empty() || m_job->taskType == TASK_PUTBUF) {
        wxString text = TwCurlErrorText(m_result);
        if (!curlText.empty()) {
            text += wxString::Format(_(" Additional information: %s."), curlText);
            wxString reply;
            if (GetFtpErrorCodeFromHeaders(&reply) > 0) text += wxString::Format(_("\n Server has replied: %s."), reply);
        }
        m_job->resultText = text;
    }
    // A denied login while the key was unusable is put down to the key, replacing the text built
    // above.
    if (m_result == CURLE_LOGIN_DENIED && m_job->sshKeyUnusable)
        m_job->resultText = wxString::Format(_("The key file \"%s\" could not be unlocked: its passphrase is wrong, "
                                               "or it holds no private key in a format that can be read."),
                                             m_job->sshKeyFile);
    // The retry decider speaks last: when it queues the job again, no final state is set and the
    // owner hears nothing yet.
    if (m_retryDecider && m_retryDecider(m_job, RefusedForTooManySessions())) return true;
    m_job->finish(STATE_FAILED);
    return true;
}

bool TwTransferCommand::RefusedForTooManySessions() const {
    if (m_job && m_job->protocol == PROTO_SFTP) {
        switch (m_result) {
            case CURLE_FAILED_INIT:  // no SSH banner: turned away at the door
            case CURLE_COULDNT_CONNECT:
            case CURLE_SSH:  // the session or its SFTP channel refused
            case CURLE_RECV_ERROR:
            case CURLE_SEND_ERROR:
            case CURLE_GOT_NOTHING: {
                // A connection that was already up and broke is no refusal.
                long made = 0;
                if (m_curlInfo.RawHandle()) curl_easy_getinfo(m_curlInfo.RawHandle(), CURLINFO_NUM_CONNECTS, &made);
                // Example: CURLE_SSH with one connection made and zero bytes moved counts as a
                // refusal; CURLE_COULDNT_CONNECT counts even with none made; any byte moved means
                // a working connection broke.
                return m_job->bytesTransferred == 0 && (made > 0 || m_result == CURLE_COULDNT_CONNECT);
            }
            default:
                return false;
        }
    }
    // For every other protocol only the 421 and 530 reply texts are checked.
    for (const int code : {421, 530}) {
        const auto reply = m_replyLines.find(code);
        if (reply != m_replyLines.end() && TwSaysTooManySessions(reply->second)) return true;
    }
    return false;
}

void TwTransferCommand::FreeQuoteList() {
    if (m_quoteList) curl_slist_free_all(m_quoteList);
    m_quoteList = nullptr;
}

// The destructor calls this again; m_holdsHandle, cleared here, makes that second call leave the
// handle alone.
void TwTransferCommand::CleanUp() {
    // A nested command that has let go must not reset the handle its
    // parent set up again.
    if (m_holdsHandle) m_curlInfo.Reset();
    m_holdsHandle = false;
    m_replyLines.clear();
    m_localFile.Close();
    FreeQuoteList();
}

// False whenever no test or no thread data was given: such a command is never told to end.
bool TwTransferCommand::MustEnd() const { return m_mustEnd && m_threadData && m_mustEnd(m_threadData); }

// Tasks that move no file get ASCII. AUTO is settled from the file name, the remote URL's last
// segment for downloads and remoteName for uploads, binary when that is empty, and written back to
// the job, so later calls return it without another lookup or log line.
TwTransferType TwTransferCommand::GetTransferMode() {
    if (!m_job) return TRANSFER_ASCII;
    const int task = m_job->taskType;
    const bool download = task == TASK_GET || task == TASK_GETBUF || task == TASK_GETBUF_2 || task == TASK_GETBUF_3;
    const bool upload = task == TASK_PUT || task == TASK_PUTBUF;
    if (!download && !upload) return TRANSFER_ASCII;
    if (m_job->transferMode != TRANSFER_AUTO) return m_job->transferMode;
    const wxString name = download ? AfterLastSlash(m_job->remoteUrl) : m_job->remoteName;
    const TwTransferType mode =
        name.empty() ? TRANSFER_BINARY : TwTransferModes::GetInstance()->GetTransferMode(name, false);
    TRANSFER_LOG(TS_MESSAGE, wxString::Format(download ? "Switch transfer mode from AUTO to %d for job %lu"
                                              : "Switched transfer mode from AUTO to %d for job %lu",
                                        static_cast<int>(mode), m_job->jobNumber));
    m_job->transferMode = mode;
    return mode;
}

wxString TwTransferCommand::GetEffectiveCurlUrl() const {
    char* url = nullptr;
    if (m_curlInfo.RawHandle()) curl_easy_getinfo(m_curlInfo.RawHandle(), CURLINFO_EFFECTIVE_URL, &url);
    const wxString text = url ? wxString::FromUTF8(url) : wxString();
    const size_t schemeEnd = text.find("://");
    if (schemeEnd == wxString::npos) return TwTraceLog::MaskUrl(text);
    const size_t at = text.find('@', schemeEnd);
    if (at == wxString::npos) return text.substr(0, schemeEnd + 3) + "***:***" + text.substr(schemeEnd + 3);
    return text.substr(0, schemeEnd + 3) + "***:***" + text.substr(at);
}

// m_replyLines is ordered by code, so the lowest code from 400 up wins: with replies 226 and 550
// it returns 550 and sets out to "[550] text". Returns -1 when there is none. The text is decoded
// as ISO-8859-1, so every byte gives a character.
int TwTransferCommand::GetFtpErrorCodeFromHeaders(wxString* out) const {
    for (const auto& [code, text] : m_replyLines) {
        if (code <= 399) continue;
        if (out) *out = wxString::Format("[%d] %s", code, wxString(text.data(), wxConvISO8859_1, text.size()).Trim(true));
        return code;
    }
    return -1;
}

void TwTransferCommand::SetCurlUrl(const wxString& baseUrl, const wxString& name) {
    // The folder URL is encoded too: a folder name may hold blanks.
    const wxString url = BuildUrl(baseUrl) + UrlEncodePath(name);
    m_curlInfo.SetOpt(CURLOPT_URL, static_cast<const char*>(url.utf8_str()));
}

void TwTransferCommand::HeaderLogDump() const {
    if (m_replyLines.empty()) {
        TRANSFER_LOG(TS_WARNING, "No FTP headers in buffer.");
        return;
    }
    wxString dump = "\n";
    for (const auto& [code, text] : m_replyLines) {
        wxString line(text.data(), wxConvISO8859_1, text.size());
        line.Replace("\r\n", " ");
        dump += wxString::Format("%d  %s\n", code, line);
    }
    TRANSFER_LOG(TS_MESSAGE, dump);
}

// A non-zero return makes libcurl abort the transfer. The temp-name upload test comes before the
// kill test, so once the whole local file is read the upload runs to its end even for a killed job
// or an ending thread.
int TwTransferCommand::ProgressCallback(void* target, curl_off_t downloadTotal, curl_off_t downloadNow,
                                        curl_off_t uploadTotal, curl_off_t uploadNow) {
    auto* command = static_cast<TwTransferCommand*>(target);
    TwTransferJob* job = command->m_job;
    if (!job) return command->MustEnd() ? 1 : 0;
    // Cut off after its last byte, an upload under a temporary name could
    // stop between renaming the old file aside and the new one in.
    if (job->taskType == TASK_PUT && job->hasFlag(OPT_TEMP_NAME) && command->m_localFile.allRead) return 0;
    if (command->MustEnd() || job->getState() == STATE_KILLED) {
        TRANSFER_LOG(TS_MESSAGE, wxString::Format("Transfer of job %lu has been KILLED", job->jobNumber));
        return 1;
    }
    // Without a listener no figures are kept and no report is made; the transfer simply goes on.
    if (!job->hasListener()) return 0;
    // Totals are taken only while unset, so a size known before the transfer is kept; the done
    // count follows libcurl on every call.
    auto takeNumbers = [job](curl_off_t total, curl_off_t now) {
        if (job->bytesTotal <= 0) job->bytesTotal = static_cast<double>(total);
        if (job->bytesTransferred <= 0) job->bytesTransferred = static_cast<double>(total);
        job->bytesDone = static_cast<double>(now);
    };
    switch (job->taskType) {
        case TASK_PUT:
            takeNumbers(uploadTotal, uploadNow);
            break;
        case TASK_GET:
        case TASK_GETBUF:
        case TASK_GETBUF_2:
        case TASK_GETBUF_3:
        case TASK_POST:
            takeNumbers(downloadTotal, downloadNow);
            break;
        case TASK_PUTBUF:
        case TASK_RN:
            break;
        case TASK_GETFOLDER:
        case TASK_GETFOLDERZIP:
        case TASK_INFO:
        case TASK_PUTFOLDER:
        case TASK_MKD:
        case TASK_DELE:
        case TASK_RMD:
        case TASK_RMD_RECURSIVE:
        case TASK_CHMOD:
        case TASK_RDIR:
        case TASK_HTTPGET:
        case TASK_HTTPREQUEST:
            // These tasks keep no byte progress and make no report.
            return 0;
        default:
            TRANSFER_LOG(TS_WARNING, wxString::Format("Job:%lu has unrecognized task-type: %d", job->jobNumber, job->taskType));
            return 0;
    }
    if (job->startTimeMs < 0 || job->startTimeMs >= 1000) job->elapsedMs = NowMs() - job->startTimeMs;
    return command->ProgressUpdateNotifier() ? 0 : 1;
}

// True keeps the transfer going; a paused job's transfer is not stopped here, its data callbacks
// refuse the bytes. While in STATE_PROGRESS, reports are spaced by kProgressReportInterval:
// callbacks at 0, 100 and 350 ms report at 0 and 350. Any other state that is neither final nor
// killed moves to PROGRESS at once.
bool TwTransferCommand::ProgressUpdateNotifier() {
    const TwJobState state = m_job->getState();
    if (state == STATE_PAUSED) return true;
    const auto now = std::chrono::steady_clock::now();
    if (state == STATE_PROGRESS) {
        if (!m_lastProgressReport || now - *m_lastProgressReport >= kProgressReportInterval) {
            m_lastProgressReport = now;
            m_job->advance(STATE_PROGRESS);
        }
    } else if (state == STATE_KILLED) {
        TRANSFER_LOG(TS_MESSAGE, wxString::Format("Stop processing, because job %lu was set to KILLED.", m_job->jobNumber));
        return false;
    } else if (!IsFinalState(state)) {
        m_lastProgressReport = now;
        m_job->advance(STATE_PROGRESS);
    }
    if (MustEnd()) return false;
    // Lets the peer's threads drain what was sent: measurably faster on a
    // machine with few cores than pushing on.
    std::this_thread::yield();
    return true;
}
