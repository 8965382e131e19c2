/*
 * Each pool slot owns a private deque of jobs, creates its worker through the pool's host, and
 * tracks whether it is idle and which server it is bound to. AddJob pushes to either end, but
 * GetPrivateJob always takes from the back, so a job added with toBack runs next. Taking a job
 * binds the slot to that job's server, and setBuzy(false) clears the binding again.
 */
#include "TwWorkerSlot.h"

#include "TwThreadPool.h"
#include "TwTraceLog.h"
#include "TwTransferTrace.h"


TwWorkerSlot::TwWorkerSlot(TwThreadPool* pool, size_t threadNumber, int server)
    : m_pool(pool), m_threadNumber(threadNumber), m_server(server) {}

TwWorkerSlot::~TwWorkerSlot() {
    // Jobs still queued when the slot is destroyed belong to it and are deleted here.
    for (TwTransferJob* job : m_privateQueue) delete job;
}

bool TwWorkerSlot::CreateThread(TwWorkerEndCallback onFinish, void* data) {
    m_thread = m_pool->GetHost().CreateWorker(*this, onFinish, data);
    if (!m_thread || !m_thread->Start()) {
        // A worker that cannot start is reported; the job stays queued.
        TRANSFER_LOG(TS_ERROR, "Can't create thread!");
        // Resetting leaves GetThread returning null after a failed start.
        m_thread.reset();
        return false;
    }
    return true;
}

bool TwWorkerSlot::AddJob(TwTransferJob* job, bool sameServerOnly, bool toBack) {
    // A job with serverId -1 is always refused when sameServerOnly is set.
    if (sameServerOnly && (job->serverId == -1 || job->serverId != GetServerId())) return false;
    if (toBack) {
        m_privateQueue.push_back(job);
    } else {
        m_privateQueue.push_front(job);
    }
    return true;
}

TwTransferJob* TwWorkerSlot::GetPrivateJob() {
    if (m_privateQueue.empty()) return nullptr;
    TwTransferJob* job = m_privateQueue.back();
    m_privateQueue.pop_back();
    const int remain = static_cast<int>(m_privateQueue.size());
    // A job in a final state is deleted and nullptr is returned, even when more jobs remain, so
    // callers must ask again.
    if (!IsFinalState(job->getState())) {
        TRANSFER_LOG_VERBOSE(wxString::Format("Get job %d from *private* queue of thread %d (remain %d).",
                                              static_cast<int>(job->jobNumber), static_cast<int>(m_threadNumber),
                                              remain));
        SetServerId(job->serverId);
        return job;
    }
    TRANSFER_LOG(TS_VERBOSE,
                 wxString::Format("Remove job %d from *private* queue of thread %d (remain %d, job state %d).",
                            static_cast<int>(job->jobNumber), static_cast<int>(m_threadNumber), remain,
                            static_cast<int>(job->getState())));
    delete job;
    return nullptr;
}

void TwWorkerSlot::setBuzy(bool busy) {
    // Under the pool lock, the waiting flag and the server reset change together for readers that
    // hold the same lock.
    std::lock_guard<std::recursive_mutex> guard(m_pool->GetLock());
    m_waiting.store(!busy);
    if (!busy) SetServerId(-1);
}

void TwWorkerSlot::setMustEnd() { m_mustEnd.store(true); }
