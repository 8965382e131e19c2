/*
 * Implements one worker slot. The slot asks the pool's host for its worker thread and holds a
 * private queue of job records that it owns. It also tracks which server its thread is bound to
 * and whether the thread waits for work. GetPrivateJob pops from the back, so records added with
 * toBack come out before those pushed to the front.
 */
#include "ThreadPoolMsg.h"

#include "ThreadPool.h"
#include "FtpTrace.h"
#include "TraceSystem.h"

#include <wx/thread.h>

ThreadPoolMsg::ThreadPoolMsg(ThreadPool* pool, size_t threadNumber, int server)
    : m_pool(pool), m_threadNumber(threadNumber), m_server(server) {}

ThreadPoolMsg::~ThreadPoolMsg() {
    // Records still in the private queue belong to the slot and are freed with it.
    for (ftpWorkerMsg* job : m_privateQueue) delete job;
}

bool ThreadPoolMsg::CreateThread(TOnFinishWorkerThread onFinish, void* data) {
    m_thread = m_pool->GetHost().CreateWorker(*this, onFinish, data);
    // A failed start drops the worker object and leaves the slot without a thread.
    if (!m_thread || !m_thread->Start()) {
        // A worker that cannot start is reported; the job stays queued.
        FTP_LOG(TS_ERROR, "Can't create thread!");
        m_thread.reset();
        return false;
    }
    return true;
}

bool ThreadPoolMsg::AddJob(ftpWorkerMsg* job, bool sameServerOnly, bool toBack) {
    // With sameServerOnly, a record without a server (-1) or for another server is refused; on
    // false the caller still owns the record.
    if (sameServerOnly && (job->serverId == -1 || job->serverId != GetServerId())) return false;
    if (toBack) {
        m_privateQueue.push_back(job);
    } else {
        m_privateQueue.push_front(job);
    }
    return true;
}

ftpWorkerMsg* ThreadPoolMsg::GetPrivateJob() {
    if (m_privateQueue.empty()) return nullptr;
    ftpWorkerMsg* job = m_privateQueue.back();
    m_privateQueue.pop_back();
    const int remain = static_cast<int>(m_privateQueue.size());
    // A record that reached a final state while queued is freed and null is returned, so the
    // caller may have to try again. A live record binds the slot to its server.
    if (!IsFinalState(job->getState())) {
        FTP_LOG_VERBOSE(wxString::Format("Get job %d from *private* queue of thread %d (remain %d).",
                                            static_cast<int>(job->jobNumber), static_cast<int>(m_threadNumber),
                                            remain));
        SetServerId(job->serverId);
        return job;
    }
    FTP_LOG(TS_VERBOSE,
           wxString::Format("Remove job %d from *private* queue of thread %d (remain %d, job state %d).",
                            static_cast<int>(job->jobNumber), static_cast<int>(m_threadNumber), remain,
                            static_cast<int>(job->getState())));
    delete job;
    return nullptr;
}

void ThreadPoolMsg::setBuzy(bool busy) {
    // Taken under the pool's lock so the waiting flag and the server id change together for the
    // scheduler; going idle unbinds the slot from its server.
    std::lock_guard<std::recursive_mutex> guard(m_pool->GetLock());
    m_waiting.store(!busy);
    if (!busy) SetServerId(-1);
}

void ThreadPoolMsg::setMustEnd() { m_mustEnd.store(true); }
