#include "TwTransferWorker.h"

#include "TwCommandFactory.h"
#include "TwHttpCommands.h"
#include "TwHttpRequestCommand.h"
#include "TwThreadPool.h"
#include "TwTraceLog.h"
#include "TwTransferEngine.h"
#include "TwTransferEvents.h"
#include "TwTransferTrace.h"

#include <wx/filefn.h>
#include <wx/intl.h>

#include <system_error>

using Guard = std::lock_guard<std::recursive_mutex>;

namespace {
constexpr int kIdleCyclesBeforeEnd = 20;
constexpr auto kIdleWait = std::chrono::milliseconds(75);
// A job turned away for too many sessions waits for a working connection;
// bounded, in case the server keeps refusing whatever runs.
constexpr int kSessionRefusalsPerJob = 8;

// Results that say nothing about the connection: no retry.
bool IsConnectionError(int code) {
    switch (code) {
        case 0:
        case -1:
        case CURLE_FAILED_INIT:
        case CURLE_QUOTE_ERROR:
        case CURLE_ABORTED_BY_CALLBACK:
        case CURLE_HTTP_RETURNED_ERROR:  // the server answered
        case CURLE_WRITE_ERROR:  // local file problems
        case CURLE_READ_ERROR:
        case CURLE_LOGIN_DENIED:  // 530: the same login fails again
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_PEER_FAILED_VERIFICATION:  // certificate or SSH host key refused
        case CURLE_SSL_CACERT_BADFILE:
            return false;
        default:
            return true;
    }
}

// Failures before any byte of the request left: sending again repeats nothing.
bool FailedBeforeSending(int code) {
    return code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT ||
           code == CURLE_SSL_CONNECT_ERROR;
}
}  // namespace

TwTransferWorker::TwTransferWorker(TwTransferEngine& engine, TwWorkerSlot* slot, TwWorkerEndCallback onFinish,
                                   void* data)
    : m_engine(engine),
      m_slot(slot),
      m_onFinish(onFinish),
      m_onFinishData(data),
      m_curlInfo(std::make_unique<TwCurlHandle>(slot)) {}

TwTransferWorker::~TwTransferWorker() { Join(); }

bool TwTransferWorker::Start() {
    try {
        m_thread = std::thread([this] { Entry(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void TwTransferWorker::Join() {
    if (m_thread.joinable() && !IsCurrentThread()) m_thread.join();
}

long TwTransferWorker::GetActiveJobNumber() const {
    const TwTransferJob* job = m_job.load();
    return job ? static_cast<long>(job->jobNumber) : -1;
}

bool TwTransferWorker::isPaused() const {
    const TwTransferJob* job = m_job.load();
    return job && job->getState() == STATE_PAUSED;
}

bool TwTransferWorker::MustEndCallBack(void* data) {
    auto* thread = static_cast<TwTransferWorker*>(data);
    if (!thread->m_slot->mustEnd() && !thread->TestDestroy()) return false;
    TRANSFER_LOG(TS_MESSAGE, wxString::Format("MustEnd() called on thread %d", static_cast<int>(thread->m_slot->getId())));
    return true;
}

bool TwTransferWorker::StopRequested() {
    const int number = static_cast<int>(m_slot->getId());
    if (m_slot->mustEnd()) TRANSFER_LOG(TS_MESSAGE, wxString::Format("Thread %d was *ASKED* to end.", number));
    if (TestDestroy()) {
        TRANSFER_LOG(TS_WARNING, wxString::Format("Thread %d was *FORCED* to end.", number));
        return true;
    }
    return false;
}

void TwTransferWorker::Entry() {
    TwThreadPool& pool = *m_slot->GetPool();
    m_settings = m_engine.GetTransferSettings();
    m_idleCycles = 0;
    for (;;) {
        if (m_idleCycles >= kIdleCyclesBeforeEnd) {
            // Decided under the lock that queueing takes: a job queued now
            // either is seen here or gets a new worker.
            if (pool.RetireIdleWorker(*m_slot)) {
                TRANSFER_LOG(TS_MESSAGE, wxString::Format("Thread %d ended, %d cycles remained.",
                                                          static_cast<int>(m_slot->getId()),
                                                          kIdleCyclesBeforeEnd - m_idleCycles));
                break;
            }
            m_idleCycles = 0;
        }
        m_slot->setBuzy(false);
        // Only a wait that found no work counts: the posts left over from a
        // burst of jobs that this worker took in one go must not end it at
        // once, or the next job pays for a new connection.
        if (!pool.WaitForWork(kIdleWait)) ++m_idleCycles;
        if (StopRequested()) break;
        bool stop = false;
        while (!stop && FindJob()) {
            TwTransferJob* job = m_job.load();
            m_idleCycles = 0;
            m_curlInfo->tempName = job->hasFlag(OPT_TEMP_NAME);
            m_curlInfo->modeFallback = job->hasFlag(OPT_MODE_FALLBACK);
            if (m_engine.NeedsConfirmation(job) && !CheckConflicts(job)) {
                ReleaseJob(job);
                continue;
            }
            doTransfer(job);
            ReleaseJob(job);
            stop = StopRequested();
            if (!stop) {
                const auto pause = m_engine.GetJobPause();
                if (pause.count() > 0) std::this_thread::sleep_for(pause);
            }
        }
        if (stop) break;
    }
    OnExit();
}

void TwTransferWorker::OnExit() {
    m_curlInfo->CleanUp();
    m_onFinish(m_slot->getId(), m_onFinishData);
    m_ended.store(true);
}

bool TwTransferWorker::FindJob() {
    bool serverChanged = false;
    bool givesWay = false;
    TwTransferJob* job = nullptr;
    {
        Guard guard(m_engine.GetLock());
        TwThreadPool& pool = *m_slot->GetPool();
        const int connected = m_connectionServer.load();
        job = m_slot->GetPrivateJob();
        if (!job) {
            m_slot->SetServerId(-1);
            // Jobs for the server this worker is connected to come first;
            // its own connection does not count against the server's limit
            // while it looks (all under the lock).
            m_connectionServer = -1;
            pool.GetJobFromQueue(&job, connected, CONFIRM_NONE, false);
            // Jobs of its server wait, yet the server's limit kept them from
            // this worker: the idle connections are over the limit, and this
            // one gives way so that they do not block each other.
            givesWay = !job && connected >= 0 && pool.GetJobQueueCount(true, connected) > 0;
            if (!job && !givesWay) m_connectionServer = connected;
        }
        if (job) {
            serverChanged = job->serverId != connected;
            m_connectionServer = job->serverId;
            // Taken, marked busy and counted for its server in one step, so
            // that connection limits hold between workers.
            m_slot->SetServerId(job->serverId);
            m_slot->setBuzy(true);
            m_job.store(job);
            if (!job->autoDelete && !job->hasListener()) {
                // Nobody will ask about it: it is freed when it ends.
                m_engine.SafeCleanUp(job->jobNumber, true, false);
                job->autoDelete = true;
            }
        }
    }
    if (givesWay || serverChanged) m_curlInfo->CleanUp();
    return job != nullptr;
}

bool TwTransferWorker::CheckConflicts(TwTransferJob* job) {
    TRANSFER_LOG_VERBOSE(wxString::Format("Thread %d checks conflicts for job %lu", static_cast<int>(m_slot->getId()),
                                          job->jobNumber));
    if (job->taskType == TASK_GET || (job->taskType == TASK_POST && !job->localPath.empty())) {
        job->targetStatus = wxFileExists(job->localPath) ? 3 : 2;
    } else if (job->taskType != TASK_POST && job->protocol <= PROTO_FTPS_EXPLICIT_TLS) {
        // FTP, FTPS and SFTP targets; HTTP targets are not checked.
        job->targetStatus = CheckRemoteTarget(*job, *m_curlInfo, m_engine.GetTransferSettings());
        if (job->targetStatus == 1) {
            job->resultText = _("The target on the server could not be checked.");
            job->finish(STATE_FAILED);
            return false;
        }
    }
    if (TestDestroy() || job->targetStatus <= 2) return true;
    Guard guard(m_engine.GetLock());
    job->confirm = CONFIRM_ASK;
    // The row stays in the queue so that the owner finds the job waiting.
    m_slot->GetPool()->AddJobToQueue(job, false);
    wxThreadEvent event(twEVT_WORKER_ASKCONFIRM);
    event.SetInt(static_cast<int>(job->jobNumber));
    m_engine.AddPendingEvent(event);
    TRANSFER_LOG(TS_MESSAGE, wxString::Format("Thread %d left job %lu in confirm-ASK state", static_cast<int>(m_slot->getId()),
                                              job->jobNumber));
    return false;
}

void TwTransferWorker::doTransfer(TwTransferJob* job) {
    TRANSFER_LOG(TS_MESSAGE, wxString::Format("Thread %d starts on job %lu: Type %d, Confirm %d, Protocol %s, ResumePos "
                                              "%lld, Passive %d",
                                              static_cast<int>(m_slot->getId()), job->jobNumber, job->taskType,
                                              static_cast<int>(job->confirm),
                                              TwTransferEngine::GetProtocolDescription(job->protocol),
                                        static_cast<long long>(job->resumePos), job->hasFlag(OPT_PASSIVE) ? 1 : 0));
    if (job->confirm == CONFIRM_SKIP) {
        job->finish(STATE_SKIPPED);
        return;
    }
    const bool http = job->protocol == PROTO_HTTP || job->protocol == PROTO_HTTPS;
    std::unique_ptr<TwTransferCommand> command;
    switch (job->taskType) {
        case TASK_HTTPGET:
            command = std::make_unique<TwHttpGetCommand>(*m_curlInfo);
            break;
        case TASK_PUT:
            if (http) command = std::make_unique<TwHttpPutCommand>(*m_curlInfo);
            break;
        case TASK_PUTBUF:
            if (http) command = std::make_unique<TwHttpPutBufferCommand>(*m_curlInfo);
            break;
        case TASK_POST:
            command = std::make_unique<TwHttpPostCommand>(*m_curlInfo);
            break;
        case TASK_HTTPREQUEST:
            if (http) command = std::make_unique<TwHttpRequestCommand>(*m_curlInfo);
            break;
        case TASK_RESET_CONNECTION:
            m_curlInfo->CleanUp();
            return;
        default:
            break;
    }
    if (!command && !http && job->protocol != PROTO_HOSTING) {
        command = MakeRemoteFileCommand(job->taskType, *m_curlInfo, m_engine);
    }
    if (!command) {
        job->lastError = -1;
        job->resultText = _("Unregnized FTP job type.");
        TRANSFER_LOG(TS_ERROR, "Undefined job type!");
        job->finish(STATE_FAILED);
        return;
    }
    m_retryPending = false;
    command->SetRetryDecider([this](TwTransferJob* failed, bool sessionRefused) {
        return DecideRetry(failed, sessionRefused);
    });
    m_settings = m_engine.GetTransferSettings();
    command->AutoExec(job, &TwTransferWorker::MustEndCallBack, this, m_settings);
    // Whatever Exec returned: a job whose failure was held back for a retry
    // is queued again, never left without a final report.
    if (m_retryPending) {
        command.reset();
        Requeue(job);
    }
}

bool TwTransferWorker::DecideRetry(TwTransferJob* job, bool sessionRefused) {
    if (job->serverId < 0) return false;
    TwThreadPool& pool = *m_slot->GetPool();
    if (sessionRefused && job->sessionRefusals < kSessionRefusalsPerJob) {
        // Too many sessions, while other connections work: the job waits
        // for one of them, and no more are opened than those.
        const int working = pool.ConnectionsTo(job->serverId, m_slot);
        if (working > 0) {
            pool.LimitToWorkingConnections(job->serverId, working);
            ++job->sessionRefusals;
            m_retryPending = true;
            return true;
        }
    }
    // A POST that may have reached the server is not sent again: the server
    // may have acted on it, and only its owner can ask what became of it.
    const bool mayRepeatAPost = job->taskType == TASK_POST && !FailedBeforeSending(job->lastError);
    if (job->retried || mayRepeatAPost || !IsConnectionError(job->lastError)) {
        TRANSFER_LOG(TS_WARNING, wxString::Format("Could not recover from the error of job %lu in thread %d.",
                                                  job->jobNumber, static_cast<int>(m_slot->getId())));
        return false;
    }
    // Once per job, with its server down to one connection.
    pool.SetMaxThreadNumber(job->serverId, 1, true);
    job->retried = true;
    m_retryPending = true;
    return true;
}

void TwTransferWorker::Requeue(TwTransferJob* job) {
    m_curlInfo->CleanUp();
    bool again = false;
    {
        Guard guard(m_engine.GetLock());
        m_slot->SetServerId(-1);
        m_connectionServer = -1;
        again = !job->autoDelete && m_engine.SafeRestoreJob(job->jobNumber) && job->markQueued();
    }
    m_retryPending = false;
    // Reported without the engine's lock; the job goes back into the queue
    // when this worker lets go of it (ReleaseJob).
    if (again) {
        job->sendEvent();
    } else {
        job->finish(STATE_FAILED);
    }
}

void TwTransferWorker::ReleaseJob(TwTransferJob* job) {
    Guard guard(m_engine.GetLock());
    m_job.store(nullptr);
    // To be retried, or resumed while this worker still held it.
    const bool requeued = job->getState() == STATE_QUEUED && m_engine.QueueHeldJob(job);
    m_retryPending = false;
    m_engine.OnJobReleased(job, requeued);
}
