/*
 * Implements a job's state changes and its reports. The compare-exchange loops never move a job
 * out of a final state. Each report posts a wxThreadEvent to the job's handler and calls its
 * callback, while a per-job count of reports under way lets silence() followed by waitForReports()
 * ensure that no callback still runs. The rest derives names from the job's paths and URL, and
 * decodes a reply buffer into text.
 */
#include "TwTransferJob.h"

#include "TwPostFields.h"
#include "TwTraceLog.h"
#include "TwTransferEvents.h"
#include "TwTransferTrace.h"

#include <wx/uri.h>

wxDEFINE_EVENT(twEVT_WORKER_PROGRESS, wxThreadEvent);
wxDEFINE_EVENT(twEVT_WORKER_STATUS, wxThreadEvent);
wxDEFINE_EVENT(twEVT_WORKER_ASKCONFIRM, wxThreadEvent);

namespace {
bool IsPathSeparator(wxUniChar c) { return c == '/' || c == '\\'; }

// Scans back from the end and returns what follows the last separator, or the whole text when
// there is none: "a/b\\c.txt" with IsPathSeparator gives "c.txt".
wxString AfterLast(const wxString& text, bool (*isSeparator)(wxUniChar)) {
    for (size_t i = text.length(); i > 0; --i) {
        if (isSeparator(text[i - 1])) return text.substr(i);
    }
    return text;
}
}  // namespace

TwTransferJob::TwTransferJob(unsigned long number, wxEvtHandler* handler, TwJobOptions optionFlags)
    : jobNumber(number), flags(optionFlags), eventHandler(handler) {}

TwTransferJob::TwTransferJob(const TwTransferJob* other)
    : jobNumber(other->jobNumber),
      clientId(other->clientId),
      clientValue(other->clientValue),
      reserved1(other->reserved1),
      localPath(other->localPath),
      remoteUrl(other->remoteUrl),
      serverId(other->serverId),
      sshKeyFile(other->sshKeyFile),
      sshAgent(other->sshAgent),
      remoteName(other->remoteName),
      options(other->options),
      bufferSink(other->bufferSink),
      fileSize(other->fileSize),
      taskType(other->taskType),
      state(other->getState()),
      confirm(other->confirm),
      targetStatus(other->targetStatus),
      protocol(other->protocol),
      resumePos(other->resumePos),
      flags(other->flags),
      transferMode(other->transferMode),
      callbackData(other->callbackData),
      callback(other->callback.load()),
      eventHandler(other->eventHandler.load()),
      serverTimezone(other->serverTimezone),
      autoDelete(other->autoDelete) {}

TwTransferJob::~TwTransferJob() = default;

void TwTransferJob::setState(TwJobState newState) {
    const TwJobState old = state.load();
    // Only a repeated final state is dropped; a repeated STATE_PROGRESS is stored and reported
    // each time.
    if (IsFinalState(newState) && newState == old) return;
    state.store(newState);
    sendEvent();
}

bool TwTransferJob::finish(TwJobState finalState) {
    if (!markFinished(finalState)) return false;
    sendEvent();
    return true;
}

bool TwTransferJob::markFinished(TwJobState finalState) {
    TwJobState current = state.load();
    // On failure compare_exchange_weak reloads `current`, so the final-state check is redone
    // against what another thread stored; only one caller wins the move to a final state.
    do {
        if (IsFinalState(current)) return false;
    } while (!state.compare_exchange_weak(current, finalState));
    return true;
}

bool TwTransferJob::markQueued() {
    TwJobState current = state.load();
    do {
        if (IsFinalState(current)) return false;
    } while (!state.compare_exchange_weak(current, STATE_QUEUED));
    return true;
}

bool TwTransferJob::advance(TwJobState next) {
    TwJobState current = state.load();
    do {
        // A paused job is not moved on, so a worker's progress report cannot undo a pause set
        // meanwhile.
        if (IsFinalState(current) || current == STATE_PAUSED) return false;
    } while (!state.compare_exchange_weak(current, next));
    sendEvent();
    return true;
}

namespace {
// Per thread, so inReport() tells whether this thread itself is inside some job's callback; nested
// reports count up.
thread_local int t_reportDepth = 0;
}

void TwTransferJob::sendEvent() {
    // Counted before the listeners are read: once silence() has cleared them,
    // a waiter that sees no report under way knows that none will start.
    m_reportsUnderWay.fetch_add(1);
    const TwJobState current = state.load();
    if (wxEvtHandler* handler = eventHandler.load()) {
        wxThreadEvent event(current == STATE_PROGRESS ? twEVT_WORKER_PROGRESS : twEVT_WORKER_STATUS);
        event.SetInt(static_cast<int>(jobNumber));
        event.SetExtraLong(current);
        handler->AddPendingEvent(event);
    }
    if (TwJobCallback report = callback.load()) {
        ++t_reportDepth;
        report(jobNumber, callbackData);
        --t_reportDepth;
    }
    // fetch_sub returns the value before the decrement, so 1 means this was the last report under
    // way, and only then are waiters woken.
    if (m_reportsUnderWay.fetch_sub(1) == 1) m_reportsUnderWay.notify_all();
}

void TwTransferJob::silence() {
    eventHandler.store(nullptr);
    callback.store(nullptr);
}

void TwTransferJob::waitForReports() {
    // Waiting here could wait on a count this thread itself holds up.
    if (inReport()) return;
    // wait() blocks while the count still equals `underWay`; the loop rereads it because other
    // reports may start or end meanwhile.
    for (int underWay = m_reportsUnderWay.load(); underWay != 0; underWay = m_reportsUnderWay.load())
        m_reportsUnderWay.wait(underWay);
}

bool TwTransferJob::inReport() { return t_reportDepth > 0; }

void TwTransferJob::setRemoteUrl(const wxString& url) {
    remoteUrl = url;
    if (!remoteUrl.EndsWith("/")) remoteUrl += "/";
}

double TwTransferJob::getSpeed() const {
    // Under 2 ms the speed is taken as 0; otherwise 5000 bytes in 2000 ms gives 2500 bytes per
    // second.
    if (elapsedMs < 2) return 0;
    return bytesDone * 1000.0 / static_cast<double>(elapsedMs);
}

wxString TwTransferJob::getServerName() const {
    const wxURI uri(remoteUrl);
    return uri.HasServer() ? uri.GetServer() : wxString();
}

wxString TwTransferJob::getTargetPath(bool unescape) const {
    wxString url = remoteUrl;
    url.Trim(true).Trim(false);
    if (url.empty()) {
        TRANSFER_LOG(TS_WARNING, "Empty property: 'remoteUrl'.");
        return wxString();
    }
    const wxURI uri(url);
    wxString path = uri.GetPath();
    const size_t slash = path.rfind('/');
    path = slash == wxString::npos ? wxString() : path.substr(0, slash);
    wxString result = wxString::Format("%s://%s%s", uri.GetScheme(), uri.GetServer(), path);
    if (unescape) result = wxURI::Unescape(result);
    return result;
}

// Downloads name the local file on "localhost", remote tasks name the remote file on the URL's
// server, listings and plain buffer downloads clear both; task types not listed keep the old
// values.
void TwTransferJob::getTargets() {
    auto afterLastSlash = [](const wxString& text) {
        return AfterLast(text, [](wxUniChar c) { return c == '/'; });
    };
    switch (taskType) {
        case TASK_GET:
        case TASK_POST:
            targetName = AfterLast(localPath, IsPathSeparator);
            targetServer = "localhost";
            break;
        case TASK_GETBUF:
        case TASK_RDIR:
            targetName.clear();
            targetServer.clear();
            break;
        case TASK_GETBUF_3:
            targetName = afterLastSlash(remoteUrl);
            targetServer = getServerName();
            break;
        case TASK_PUT:
        case TASK_PUTBUF:
        case TASK_DELE:
        case TASK_CHMOD:
            targetName = remoteName;
            targetServer = getServerName();
            break;
        case TASK_MKD:
            targetName.clear();
            targetServer = getServerName();
            break;
        case TASK_RN:
            targetName = afterLastSlash(remoteName);
            targetServer = getServerName();
            break;
        default:
            break;
    }
}

void TwReplyBuffer::GetBuffer(wxString& out) {
    out.clear();
    if (m_bytes.empty()) return;
    out = wxString::FromUTF8(m_bytes.data(), m_bytes.size());
    // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so a non-empty result
    // marks the job as UTF-8; otherwise the local encoding is tried.
    if (!out.empty()) {
        if (m_job) m_job->setFlag(OPT_UTF8, true);
    } else {
        out = wxString(m_bytes.data(), wxConvLibc, m_bytes.size());
        // Bytes the local encoding cannot read either are kept as Latin-1
        // rather than lost.
        if (out.empty()) out = wxString(m_bytes.data(), wxConvISO8859_1, m_bytes.size());
    }
    Clear();
}
