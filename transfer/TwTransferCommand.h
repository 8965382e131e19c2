// TwTransferCommand: what every transfer command shares. It prepares the
// worker's libcurl handle for one job (agent, time-outs, TLS, and the
// job's own options through TwCurlJobOptions), collects reply lines, turns
// libcurl progress into job progress with throttled reports, and decides
// the job's final state and error text from the libcurl result. Commands
// live on their worker thread for one job.
#pragma once

#include "TwCurlHandle.h"
#include "TwCurlStreams.h"
#include "TwSftpHostKeys.h"
#include "TwTransferJob.h"
#include "TwTransferSettings.h"

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class TwTransferCommand {
public:
    using MustEndTest = bool (*)(void*);
    // Asked when a transfer failed (`sessionRefused`: see
    // RefusedForTooManySessions): true when the job will be queued again, so
    // its failure is not reported yet.
    using RetryDecider = std::function<bool(TwTransferJob* job, bool sessionRefused)>;

    explicit TwTransferCommand(TwCurlHandle& curlInfo);
    virtual ~TwTransferCommand();
    TwTransferCommand(const TwTransferCommand&) = delete;
    TwTransferCommand& operator=(const TwTransferCommand&) = delete;

    bool AutoExec(TwTransferJob* job, MustEndTest mustEnd, void* data, const TwTransferSettings& settings);
    bool Init(TwTransferJob* job, MustEndTest mustEnd, void* data, const std::string& userAgent);
    virtual bool Exec();
    virtual bool GetFeedback();
    void CleanUp();
    bool MustEnd() const;
    TwTransferType GetTransferMode();
    wxString GetEffectiveCurlUrl() const;
    int GetFtpErrorCodeFromHeaders(wxString* out) const;
    void SetCurlUrl(const wxString& baseUrl, const wxString& name);
    void HeaderLogDump() const;
    void SetRetryDecider(RetryDecider decider) { m_retryDecider = std::move(decider); }
    int GetResult() const { return m_result; }
    // The server may have turned the connection away for too many sessions:
    // FTP 421 or 530 saying so; an SFTP connection that failed before any
    // byte moved (whether others worked decides).
    bool RefusedForTooManySessions() const;
    // The job was paused while this command ran it.
    bool StoppedByPause() const { return m_job && m_job->pauseCount.load() != m_pauseCountAtStart; }

    static wxString BuildUrl(const wxString& url);
    static wxString UrlEncodePath(const wxString& text);
    static wxString UrlEncodeText(const wxString& text);
    static wxString UrlEncodeCredential(const wxString& text);

    static int ProgressCallback(void* command, curl_off_t downloadTotal, curl_off_t downloadNow,
                                curl_off_t uploadTotal, curl_off_t uploadNow);
    bool ProgressUpdateNotifier();

protected:
    void FreeQuoteList();
    // The job's average speed and bytes sent (upload) or received, as libcurl
    // counted them for the transfer just run.
    void ReadTransferFigures(bool upload);
    static int64_t NowMs();
    // The job ends failed without a transfer, e.g. an unreadable local file.
    void FailLocally(int code, const wxString& detail);
    // Reply lines into m_replyLines; the transfer mode of the job.
    void CollectReplies();
    // Sets the handle up for this command's job again after a nested
    // command reset it.
    void RestoreJobOptions();
    // Runs `command` for `job` (a copy made for the purpose, silenced here)
    // on this worker's handle with this job's credentials and the engine's
    // settings; this command's options are restored afterwards. Returns the
    // libcurl result.
    int RunAuxiliary(TwTransferCommand& command, TwTransferJob& job);

    wxString m_options;
    curl_slist* m_quoteList = nullptr;
    TwCurlHandle& m_curlInfo;
    TwTransferJob* m_job = nullptr;
    int m_result = 0;
    wxString m_remotePath;
    TwCommandFile m_localFile;
    bool m_holdsHandle = false;  // set up by Init, not yet cleaned up
    std::optional<std::chrono::steady_clock::time_point> m_lastProgressReport;
    void* m_threadData = nullptr;
    std::map<int, std::string> m_replyLines;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    MustEndTest m_mustEnd = nullptr;
    unsigned m_pauseCountAtStart = 0;
    RetryDecider m_retryDecider;
    TwTransferSettings m_settings;
    TwSftpHostKeys m_hostKeys;
};
