// TwTransferJob: one transfer job. The owner fills it and hands it to the
// engine; the worker that runs it writes progress, results and errors back,
// and every state change is reported through the callback and the events.
#pragma once

#include "TwReplyBuffer.h"
#include "TwTransferTypes.h"

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class wxEvtHandler;
class TwPostFields;
class TwBufferSink;  // receives downloaded bytes of the buffer downloads

using TwJobCallback = void (*)(unsigned long jobNumber, void* data);

class TwTransferJob {
public:
    TwTransferJob(unsigned long jobNumber, wxEvtHandler* handler, TwJobOptions flags);
    // A copy for auxiliary commands run on behalf of `other`: no credentials
    // (the key file's path goes along: it is no secret), no result text,
    // counters and times reset, no buffers or parameters.
    explicit TwTransferJob(const TwTransferJob* other);
    ~TwTransferJob();
    TwTransferJob(const TwTransferJob&) = delete;
    TwTransferJob& operator=(const TwTransferJob&) = delete;

    unsigned long jobNumber;
    long clientId = 0;
    long clientValue = 0;
    int reserved1 = -1;
    wxString localPath;
    wxString remoteUrl;
    int serverId = -1;
    wxString credentials;  // "user:password"; never logged
    // SFTP: a private key file that logs in in place of the password; the
    // password part of `credentials` then unlocks the key (may be empty).
    wxString sshKeyFile;
    // SFTP: log in with the keys a running ssh-agent holds (SSH_AUTH_SOCK).
    bool sshAgent = false;
    // SFTP: the key file could not be read with the passphrase given.
    bool sshKeyUnusable = false;
    wxString remoteName;
    wxString options;
    wxString resultText;
    // The bytes of a buffer upload once it has started; kept apart from
    // resultText so that an error text never becomes the payload of a retry.
    wxString uploadText;
    bool uploadTextTaken = false;
    TwBufferSink* bufferSink = nullptr;
    double bytesTotal = 0;
    double bytesDone = 0;
    double averageSpeed = 0;
    double bytesTransferred = 0;
    int64_t elapsedMs = 0;
    int64_t startTimeMs = 0;
    int64_t localModTime = -1;
    int64_t fileSize = 0;
    int taskType = TASK_GET;
    std::atomic<TwJobState> state{STATE_QUEUED};
    TwConfirmType confirm = CONFIRM_CHECK;
    int targetStatus = 0;
    int lastError = 0;
    // The worker's second chances: one retry after a connection error, and
    // a few new tries after a server turned a connection away for too many
    // sessions while others of its connections worked.
    bool retried = false;
    int sessionRefusals = 0;
    long httpStatus = 0;  // HTTP status of the last reply, 0 before any
    TwProtocol protocol = PROTO_FTP;
    int64_t resumePos = 0;
    TwJobOptions flags;
    TwTransferType transferMode = TRANSFER_BINARY;
    std::unique_ptr<TwReplyBuffer> responseBuffer;
    std::unique_ptr<TwPostFields> postParameters;
    void* callbackData = nullptr;
    // Cleared from the owner's thread while a worker may report: atomic.
    std::atomic<TwJobCallback> callback{nullptr};
    std::atomic<wxEvtHandler*> eventHandler{nullptr};
    int serverTimezone = 0;
    bool autoDelete = false;
    wxString targetName;
    wxString targetServer;
    // After an SFTP job failed on an unknown host key: the known_hosts line
    // of the key the server offered, for the owner to accept.
    wxString offeredHostKey;
    // TASK_HTTPREQUEST: the method, the request's own header lines
    // ("Name: value") and its body: `requestBody`, or else `bodyLength`
    // bytes of localPath from `bodyOffset` (-1: to the file's end). The
    // reply's body comes back in responseBuffer (an error reply's too), its
    // headers in `responseHeaders`.
    std::string httpMethod;
    std::vector<std::string> requestHeaders;
    std::string requestBody;
    int64_t bodyOffset = 0;
    int64_t bodyLength = -1;
    std::map<std::string, std::string> responseHeaders;

    TwJobState getState() const { return state.load(); }
    // Stores and reports a state; a repeated final state is neither stored
    // nor reported again.
    void setState(TwJobState newState);
    // Moves the job from `from` to `to` without a report; false when the job
    // was not in `from` (another thread changed it first).
    bool moveState(TwJobState from, TwJobState to) { return state.compare_exchange_strong(from, to); }
    // Moves a job that has not ended into the final state `finalState` and
    // reports it; false (nothing reported) when the job had already ended.
    bool finish(TwJobState finalState);
    // As finish, without the report: for callers that report later, outside
    // a lock.
    bool markFinished(TwJobState finalState);
    // A job that has not ended becomes STATE_QUEUED, without a report; false
    // when it had ended.
    bool markQueued();
    // Moves a running job to `next` (STATE_STARTED, STATE_PROGRESS) and
    // reports it, unless the job is paused or has ended meanwhile.
    bool advance(TwJobState next);
    // Reports the current state to the event handler and the callback. The
    // event carries the job number and the state, never the record.
    void sendEvent();
    bool hasListener() const { return callback.load() != nullptr || eventHandler.load() != nullptr; }
    // Nobody hears from the job any more. A report already under way may
    // still run: waitForReports() waits for it.
    void silence();
    // Returns once no report of this job runs on another thread. Called
    // from inside a report (of any job) it returns at once: waiting there
    // could wait for the very thread that waits.
    void waitForReports();
    // True while this thread runs a report of some job.
    static bool inReport();

    // Reports made outside the worker (queue, pause, cancel) keep the record
    // alive while they run; guarded by the engine's lock.
    int pins = 0;
    // Counts the pauses; a command that sees it change knows that its
    // transfer was stopped by a pause, not by a fault.
    std::atomic<unsigned> pauseCount{0};

    void setRemoteUrl(const wxString& url);
    double getSpeed() const;
    wxString getServerName() const;
    wxString getTargetPath(bool unescape) const;
    void getTargets();

    bool hasFlag(TwJobOptions bit) const { return (flags & bit) != 0; }
    void setFlag(TwJobOptions bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

private:
    // Reports of this job under way. A count, not a lock held while the
    // callback runs: the callback takes its owner's locks, and an owner that
    // queues a job under its own lock gets its first report on its own
    // thread, so a lock here would be taken in both orders.
    std::atomic<int> m_reportsUnderWay{0};
};
