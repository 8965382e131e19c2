#include "TwThreadPool.h"

#include "TwTraceLog.h"
#include "TwTransferTrace.h"


using Guard = std::lock_guard<std::recursive_mutex>;

TwThreadPool::TwThreadPool(TwThreadPoolHost& host) : m_host(host) { m_ready = Init(); }

bool TwThreadPool::Init() {
    m_db = std::make_unique<TwJobDatabase>();
    if (!m_db->Init(":memory:", false)) return false;
    if (m_db->ExecDML("CREATE TABLE IF NOT EXISTS queue(jobnum INT PRIMARY KEY NOT NULL, confirm INT, "
                      "serverid INT KEY);") < 0 ||
        m_db->ExecDML("DELETE FROM queue") < 0) {
        return false;
    }
    m_db->AddCompiledStatement(SQL_DELETE, "DELETE FROM queue WHERE jobnum = ?");
    m_db->AddCompiledStatement(SQL_INSERT, "INSERT OR REPLACE INTO queue VALUES ( ?, ?, ? )");
    m_db->AddCompiledStatement(SQL_FIRST_SCHEDULABLE, "SELECT jobnum FROM queue WHERE confirm != 2 LIMIT 1;");
    m_db->AddCompiledStatement(SQL_SERVERS, "SELECT DISTINCT serverid FROM queue;");
    m_db->AddCompiledStatement(SQL_FIRST_WITH_CONFIRM, "SELECT jobnum FROM queue WHERE confirm = ? LIMIT 1;");
    m_db->AddCompiledStatement(SQL_FIRST_OF_SERVER,
                               "SELECT jobnum FROM queue WHERE confirm != 2 AND serverid = ? LIMIT 1;");
    m_db->AddCompiledStatement(SQL_FIRST_OF_OTHER_SERVER,
                               "SELECT jobnum FROM queue WHERE confirm != 2 AND serverid != ? LIMIT 1;");
    for (const int slot : {SQL_DELETE, SQL_INSERT, SQL_FIRST_SCHEDULABLE, SQL_SERVERS, SQL_FIRST_WITH_CONFIRM,
                           SQL_FIRST_OF_SERVER, SQL_FIRST_OF_OTHER_SERVER}) {
        if (!m_db->HasStatement(slot)) return false;
    }
    return true;
}

TwThreadPool::~TwThreadPool() {
    Shutdown();
    m_db.reset();
}

void TwThreadPool::Shutdown() {
    std::vector<std::unique_ptr<TwWorkerSlot>> slots;
    {
        Guard guard(GetLock());
        m_shuttingDown = true;
        for (auto& slot : m_workers) {
            slot->setMustEnd();
            if (slot->GetThread()) slot->GetThread()->RequestDelete();
            slots.push_back(std::move(slot));
        }
        m_workers.clear();
        for (auto& slot : m_finished) slots.push_back(std::move(slot));
        m_finished.clear();
        TRANSFER_LOG_VERBOSE(wxString::Format("Killing threads: pool_size %u, loop_count %d.",
                                              static_cast<unsigned>(slots.size()), 0));
    }
    for (size_t i = 0; i < slots.size(); ++i) m_semaphore.Post();
    // The threads need the lock to end, so they are joined without it.
    for (auto& slot : slots) {
        if (slot->GetThread()) slot->GetThread()->Join();
    }
    slots.clear();
}

void TwThreadPool::PostWork() { m_semaphore.Post(); }

bool TwThreadPool::AddJobToQueue(TwTransferJob* job, bool notify) {
    Guard guard(GetLock());
    const TwStatementParams params{static_cast<long long>(job->jobNumber), job->confirm, job->serverId};
    // A pool that has been shut down runs nothing more: it takes no jobs.
    const int changed = m_ready && !m_shuttingDown ? m_db->ExecDML(SQL_INSERT, &params) : -1;
    if (changed <= 0) {
        TRANSFER_LOG(TS_WARNING, wxString::Format("Insert/Update job %lu failed.", job->jobNumber));
        return false;
    }
    m_tally.Put(job->jobNumber, job->confirm, job->serverId);
    TRANSFER_LOG(TS_MESSAGE,
                 wxString::Format("Insert/Update job %lu (confirm %d, state %d) for server %d to job queue %s "
                            "notification event.",
                            job->jobNumber, static_cast<int>(job->confirm), static_cast<int>(job->getState()),
                            job->serverId, notify ? "with" : "WITHOUT"));
    m_semaphore.Post();
    ScheduleThread();
    return true;
}

int TwThreadPool::GetJobQueueCount(bool schedulableOnly, int server) {
    Guard guard(GetLock());
    if (!m_ready) return 0;
    // Asked several times per job: answered from the tally, which every
    // change of the table updates, rather than by counting the table.
    return m_tally.Count(schedulableOnly, server);
}

long long TwThreadPool::FindJobNumInQueue(int slot, std::optional<long long> param) {
    Guard guard(GetLock());
    if (!m_ready) return -1;
    // Server -1 is a value like any other: it is bound, not left out.
    const TwStatementParams params{param.value_or(0)};
    const TwJobDatabaseCursor cursor = m_db->ExecQuery(slot, param ? &params : nullptr);
    return cursor.Eof() ? -1 : cursor.GetInt("jobnum", -1);
}

int TwThreadPool::GetJobFromQueue(TwTransferJob** job, int preferredServer, TwConfirmType confirm, bool keepRow) {
    Guard guard(GetLock());
    *job = nullptr;
    const int count = GetJobQueueCount(false, -1);
    if (count <= 0) return 0;

    long long number = -1;
    if (preferredServer == -1 && confirm != CONFIRM_NONE) {
        number = FindJobNumInQueue(SQL_FIRST_WITH_CONFIRM, confirm);
    } else if (preferredServer == -1 ||
               (confirm == CONFIRM_NONE && GetJobQueueCount(false, preferredServer) == 0)) {
        number = FindJobNumInQueue(SQL_FIRST_SCHEDULABLE, std::nullopt);
    } else if (HasSpareThreadPerServer(preferredServer) > 0) {
        number = FindJobNumInQueue(SQL_FIRST_OF_SERVER, preferredServer);
    } else {
        number = FindJobNumInQueue(SQL_FIRST_OF_OTHER_SERVER, preferredServer);
    }
    if (number < 0) return count;

    TwTransferJob* found = m_host.GetMsgByNumber(static_cast<unsigned long>(number));
    if (!found) {
        TRANSFER_LOG(TS_WARNING, wxString::Format("Found job %lld in queue table, but the job itself has disappeared "
                                                  "from the jobs map.",
                                                  number));
        DelJobNumFromQueue(static_cast<unsigned long>(number));
        return count;
    }
    if (HasSpareThreadPerServer(found->serverId) <= 0) {
        TRANSFER_LOG(TS_MESSAGE, wxString::Format("Left job %lld for server %d in queue table (preferred server was %d) "
                                                  "because too many connections open.",
                                                  number, found->serverId, preferredServer));
        found = nullptr;
        // Look once more among the servers that still have a spare connection.
        std::vector<int> servers;
        for (TwJobDatabaseCursor cursor = m_db->ExecQuery(SQL_SERVERS, nullptr); !cursor.Eof(); cursor.Next()) {
            servers.push_back(static_cast<int>(cursor.GetInt(0)));
        }
        for (const int server : servers) {
            if (HasSpareThreadPerServer(server) <= 0) continue;
            const long long other = FindJobNumInQueue(SQL_FIRST_OF_SERVER, server);
            if (other < 0) continue;
            found = m_host.GetMsgByNumber(static_cast<unsigned long>(other));
            if (found) break;
            DelJobNumFromQueue(static_cast<unsigned long>(other));
        }
    }
    if (found && !keepRow) DelJobNumFromQueue(found->jobNumber);
    *job = found;
    return count;
}

bool TwThreadPool::GetJobFromQueue(unsigned long* jobNumber, TwConfirmType confirm) {
    Guard guard(GetLock());
    if (!m_ready) return false;
    for (;;) {
        const long long number = FindJobNumInQueue(SQL_FIRST_WITH_CONFIRM, confirm);
        TRANSFER_LOG_VERBOSE(wxString::Format("Found job %lld", number));
        if (number < 0) return false;
        if (m_host.GetMsgByNumber(static_cast<unsigned long>(number))) {
            *jobNumber = static_cast<unsigned long>(number);
            return true;
        }
        DelJobNumFromQueue(static_cast<unsigned long>(number));
    }
}

void TwThreadPool::DelJobNumFromQueue(unsigned long jobNumber) {
    TRANSFER_LOG_VERBOSE(wxString::Format("Removing job %lu from queue.", jobNumber));
    if (!m_ready) return;
    const TwStatementParams params{static_cast<long long>(jobNumber)};
    if (m_db->ExecDML(SQL_DELETE, &params) >= 0) m_tally.Remove(jobNumber);
}

void TwThreadPool::DeleteJobFromQueue(unsigned long jobNumber) {
    Guard guard(GetLock());
    DelJobNumFromQueue(jobNumber);
}

void TwThreadPool::DeleteAllJobsFromQueue() {
    Guard guard(GetLock());
    if (m_ready && m_db->ExecDML("DELETE FROM queue") >= 0) m_tally.Clear();
}

int TwThreadPool::HasSpareThreadPerServer(int server) {
    Guard guard(GetLock());
    const auto entry = m_threadsPerServer.find(server);
    if (entry == m_threadsPerServer.end() || entry->second.allowed == 0) {
        TRANSFER_LOG(TS_VERBOSE,
                     wxString::Format("Thread count of server %d is not managed, allow more connections", server));
        return 1;
    }
    // Busy for the server, or idle and still connected to it: a server
    // that limits sessions counts both.
    int used = 0;
    for (const auto& slot : m_workers) {
        const TwPoolWorker* worker = slot->GetThread();
        if (slot->GetServerId() == server) {
            if (!worker || !worker->isPaused()) ++used;
        } else if (worker && slot->GetServerId() < 0 && worker->ConnectedServer() == server) {
            ++used;
        }
    }
    return entry->second.allowed - used;
}

int TwThreadPool::SetMaxThreadNumber(int server, int allowed, bool lock) {
    Guard guard(GetLock());
    if (server < 0) {
        TRANSFER_LOG(TS_WARNING, "There is no server id to reset the allowed connections");
        return -1;
    }
    TwServerThreads& entry = m_threadsPerServer[server];
    if (entry.locked) {
        TRANSFER_LOG(TS_WARNING, wxString::Format("Prevented update to locked entry in Threads-per-server list: server "
                                                  "%d, allow connections %d",
                                                  server, entry.allowed));
        return -1;
    }
    const int previous = entry.allowed;
    entry.allowed = allowed;
    entry.locked = lock;
    TRANSFER_LOG(TS_MESSAGE, wxString::Format("Threads-per-server list update: server %d, allow connections %d %s", server,
                                              allowed, lock ? "(locked)" : ""));
    return previous;
}

void TwThreadPool::LimitToWorkingConnections(int server, int connected) {
    Guard guard(GetLock());
    if (server < 0 || connected < 1) return;
    TwServerThreads& entry = m_threadsPerServer[server];
    if (entry.allowed == 0 || connected < entry.allowed) entry.allowed = connected;
    if (entry.sessionLimit == 0 || connected < entry.sessionLimit) entry.sessionLimit = connected;
    TRANSFER_LOG(TS_MESSAGE, wxString::Format("Server %d refused a session: %d connections from now on", server,
                                              entry.allowed));
}

int TwThreadPool::SessionLimit(int server) {
    Guard guard(GetLock());
    const auto entry = m_threadsPerServer.find(server);
    return entry == m_threadsPerServer.end() ? 0 : entry->second.sessionLimit;
}

int TwThreadPool::ConnectionsTo(int server, const TwWorkerSlot* except) {
    Guard guard(GetLock());
    int connected = 0;
    for (const auto& slot : m_workers) {
        if (slot.get() != except && slot->GetThread() && slot->GetThread()->ConnectedServer() == server) ++connected;
    }
    return connected;
}

void TwThreadPool::SetMaxThreads(size_t n) {
    Guard guard(GetLock());
    if (n == 0) {
        // With no worker allowed queued jobs would never run.
        TRANSFER_LOG(TS_WARNING, "A maximum of 0 threads is not possible, using 1.");
        n = 1;
    }
    m_maxThreads = n;
    TRANSFER_LOG(TS_MESSAGE, wxString::Format("Maximum number of concurrent threads set to: %u", static_cast<unsigned>(n)));
    ScheduleThread();
}

size_t TwThreadPool::GetMaxThreads() {
    Guard guard(GetLock());
    return m_maxThreads;
}

size_t TwThreadPool::ActiveJobCount() {
    Guard guard(GetLock());
    size_t active = 0;
    for (const auto& slot : m_workers) {
        if (!slot->isWaiting()) ++active;
    }
    return active;
}

size_t TwThreadPool::WorkerCount() {
    Guard guard(GetLock());
    return m_workers.size();
}

bool TwThreadPool::IsActiveJob(unsigned long jobNumber, unsigned long* threadNumber) {
    Guard guard(GetLock());
    auto isRunning = [jobNumber](const std::unique_ptr<TwWorkerSlot>& slot) {
        return slot->GetThread() && slot->GetThread()->GetActiveJobNumber() == static_cast<long>(jobNumber);
    };
    for (const auto& slot : m_workers) {
        if (isRunning(slot)) {
            if (threadNumber) *threadNumber = slot->getId();
            return true;
        }
    }
    // A slot that has just left the list may still hold its last job.
    for (const auto& slot : m_finished) {
        if (isRunning(slot)) return true;
    }
    return false;
}

void TwThreadPool::ResetConnections(int server) {
    Guard guard(GetLock());
    for (const auto& slot : m_workers) {
        if (server != -1 && slot->GetServerId() != server) continue;
        auto reset = std::make_unique<TwTransferJob>(0, nullptr, OPT_PASSIVE);
        reset->taskType = TASK_RESET_CONNECTION;
        reset->confirm = CONFIRM_NONE;
        reset->autoDelete = true;
        slot->AddJob(reset.release(), false, true);
    }
    for (size_t i = 0; i < m_workers.size(); ++i) m_semaphore.Post();
}

void TwThreadPool::ScheduleThread() {
    Guard guard(GetLock());
    if (!m_ready || m_shuttingDown) return;
    if (GetJobQueueCount(true, -1) <= 0) return;
    if (m_workers.empty()) {
        AddThread(-1);
        return;
    }
    // Jobs queued in a burst while a worker waits get workers of their own:
    // one waiting worker takes only one of them.
    size_t paused = 0;
    int waiting = 0;
    for (const auto& slot : m_workers) {
        if (slot->isWaiting()) ++waiting;
        if (slot->GetThread() && slot->GetThread()->isPaused()) ++paused;
    }
    if (waiting >= GetJobQueueCount(true, -1)) return;
    int server = -1;
    if (m_workers.size() < paused + m_maxThreads && JobsAvailable(server)) AddThread(server);
}

bool TwThreadPool::JobsAvailable(int& server) {
    Guard guard(GetLock());
    std::vector<int> servers;
    for (TwJobDatabaseCursor cursor = m_db->ExecQuery(SQL_SERVERS, nullptr); !cursor.Eof(); cursor.Next()) {
        servers.push_back(static_cast<int>(cursor.GetInt(0)));
    }
    for (const int candidate : servers) {
        if (HasSpareThreadPerServer(candidate) > 0) {
            server = candidate;
            TRANSFER_LOG(TS_MESSAGE, wxString::Format("Server %d can use more threads.", candidate));
            return true;
        }
    }
    TRANSFER_LOG(TS_MESSAGE, "No servers found that have jobs waiting AND can use more threads.");
    return false;
}

std::list<std::unique_ptr<TwWorkerSlot>>::iterator TwThreadPool::FindSlot(size_t threadNumber) {
    for (auto it = m_workers.begin(); it != m_workers.end(); ++it) {
        if ((*it)->getId() == threadNumber) return it;
    }
    return m_workers.end();
}

TwWorkerSlot* TwThreadPool::GetSlot(size_t threadNumber) {
    Guard guard(GetLock());
    const auto it = FindSlot(threadNumber);
    return it == m_workers.end() ? nullptr : it->get();
}

void TwThreadPool::OnThreadExit(size_t threadNumber, void* data) {
    auto* pool = static_cast<TwThreadPool*>(data);
    TRANSFER_LOG(TS_MESSAGE, wxString::Format("Thread %d has invoked the end callback.", static_cast<int>(threadNumber)));
    Guard guard(pool->GetLock());
    const auto it = pool->FindSlot(threadNumber);
    if (it == pool->m_workers.end()) return;
    const bool askedToEnd = (*it)->mustEnd();
    pool->RemoveThread(threadNumber);
    if (!askedToEnd) pool->ScheduleThread();
}

bool TwThreadPool::RetireIdleWorker(TwWorkerSlot& slot) {
    Guard guard(GetLock());
    if (!m_shuttingDown && (slot.HasPrivateJobs() || GetJobQueueCount(true, -1) > 0)) return false;
    slot.setMustEnd();
    if (FindSlot(slot.getId()) != m_workers.end()) RemoveThread(slot.getId());
    return true;
}

void TwThreadPool::ReapFinishedThreads() {
    for (auto it = m_finished.begin(); it != m_finished.end();) {
        TwPoolWorker* thread = (*it)->GetThread();
        if (thread && !thread->HasEnded()) {
            ++it;
            continue;
        }
        // Past its end callback the thread no longer needs the lock.
        if (thread) thread->Join();
        it = m_finished.erase(it);
    }
}

TwWorkerSlot* TwThreadPool::AddThread(int server) {
    Guard guard(GetLock());
    if (m_shuttingDown) return nullptr;
    ReapFinishedThreads();
    const size_t number = m_nextThreadNumber++;
    auto slot = std::make_unique<TwWorkerSlot>(this, number, server);
    TwWorkerSlot* added = slot.get();
    m_workers.push_back(std::move(slot));
    TRANSFER_LOG(TS_MESSAGE, wxString::Format("Added thread %d for server %d to the pool", static_cast<int>(number), server));
    if (!added->CreateThread(&TwThreadPool::OnThreadExit, this)) {
        m_workers.pop_back();
        return nullptr;
    }
    return added;
}

void TwThreadPool::RemoveThread(size_t threadNumber) {
    Guard guard(GetLock());
    const auto it = FindSlot(threadNumber);
    if (it == m_workers.end()) return;
    TRANSFER_LOG(TS_MESSAGE, wxString::Format("Finished thread %d removed from pool", static_cast<int>(threadNumber)));
    // The thread may still be running its last steps: it is joined later.
    m_finished.push_back(std::move(*it));
    m_workers.erase(it);
}
