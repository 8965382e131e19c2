#include "TraceCapture.h"
#include "TwThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace {

// A worker that never runs: the test sets what the pool may ask it.
class IdleWorker : public TwPoolWorker {
public:
    bool Start() override { return startable; }
    long GetActiveJobNumber() const override { return activeJob; }
    bool isPaused() const override { return paused; }
    void RequestDelete() override {}
    bool IsCurrentThread() const override { return false; }
    bool HasEnded() const override { return true; }
    void Join() override {}
    bool startable = true;
    long activeJob = -1;
    bool paused = false;
};

// Holds the records like the engine's jobs map does.
class FakeHost : public TwThreadPoolHost {
public:
    std::recursive_mutex& GetLock() override { return lock; }
    TwTransferJob* GetMsgByNumber(unsigned long number, bool* toBeDeleted) override {
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (toBeDeleted) *toBeDeleted = false;
        const auto found = jobs.find(number);
        return found == jobs.end() ? nullptr : found->second.get();
    }
    std::unique_ptr<TwPoolWorker> CreateWorker(TwWorkerSlot&, TwWorkerEndCallback, void*) override {
        auto worker = std::make_unique<IdleWorker>();
        worker->startable = workersStart;
        return worker;
    }
    TwTransferJob* Add(unsigned long number, int server, TwConfirmType confirm = CONFIRM_NONE) {
        std::lock_guard<std::recursive_mutex> guard(lock);
        auto job = std::make_unique<TwTransferJob>(number, nullptr, OPT_NONE);
        job->serverId = server;
        job->confirm = confirm;
        TwTransferJob* raw = job.get();
        jobs[number] = std::move(job);
        return raw;
    }
    std::recursive_mutex lock;
    std::map<unsigned long, std::unique_ptr<TwTransferJob>> jobs;
    bool workersStart = true;
};

IdleWorker* WorkerOf(TwWorkerSlot* slot) { return static_cast<IdleWorker*>(slot->GetThread()); }

class ThreadPoolTest : public ::testing::Test {
protected:
    TraceCapture trace;
    FakeHost host;
};

TEST_F(ThreadPoolTest, QueueOrderWithinConnectionLimits) {
    // Jobs 1..6 queued in this order; server 10 allows one connection and
    // already has a busy worker, server 20 allows two.
    TwThreadPool pool(host);
    ASSERT_TRUE(pool.IsReady());
    pool.SetMaxThreadNumber(10, 1, false);
    pool.SetMaxThreadNumber(20, 2, false);
    TwWorkerSlot* busy = pool.AddThread(10);
    busy->setBuzy(true);
    busy->SetServerId(10);
    struct Queued {
        unsigned long number;
        int server;
    } queued[] = {{1, 10}, {2, 20}, {3, 10}, {4, 30}, {5, 20}, {6, 20}};
    for (const Queued& q : queued) ASSERT_TRUE(pool.AddJobToQueue(host.Add(q.number, q.server), false));

    struct Pick {
        int preferred;
        long expected;  // -1: nothing
        int workerServer;  // the server the picked job keeps busy
    } picks[] = {
        {-1, 2, 20},   // job 1's server is full: the first job of a server with room
        {20, 5, 20},   // preferred server still has a connection
        {20, 4, 30},   // server 20 is full now: another server's job
    };
    for (size_t i = 0; i < std::size(picks); ++i) {
        TwTransferJob* job = nullptr;
        pool.GetJobFromQueue(&job, picks[i].preferred, CONFIRM_NONE, false);
        ASSERT_NE(job, nullptr) << "pick " << i;
        EXPECT_EQ(static_cast<long>(job->jobNumber), picks[i].expected) << "pick " << i;
        TwWorkerSlot* slot = pool.AddThread(picks[i].workerServer);
        slot->setBuzy(true);
        slot->SetServerId(picks[i].workerServer);
    }
    // Both limited servers are full and server 30 has no jobs left.
    TwTransferJob* job = nullptr;
    EXPECT_EQ(pool.GetJobFromQueue(&job, 10, CONFIRM_NONE, false), 3);
    EXPECT_EQ(job, nullptr);
    EXPECT_TRUE(trace.Contains("because too many connections open."));

    // A paused job does not hold its connection: server 20 gets one back.
    WorkerOf(pool.GetSlot(1))->paused = true;
    pool.GetJobFromQueue(&job, -1, CONFIRM_NONE, false);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->jobNumber, 6u);

    // Ending the busy worker of server 10 frees it: jobs 1 and 3 in order.
    busy->setBuzy(false);
    pool.GetJobFromQueue(&job, 10, CONFIRM_NONE, false);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->jobNumber, 1u);
    EXPECT_EQ(pool.GetJobQueueCount(false, -1), 1);
}

TEST_F(ThreadPoolTest, JobsWithoutAServerAreFoundWhenTheOldestJobsServerIsFull) {
    TwThreadPool pool(host);
    pool.SetMaxThreadNumber(10, 1, false);
    TwWorkerSlot* busy = pool.AddThread(10);
    busy->setBuzy(true);
    busy->SetServerId(10);
    ASSERT_TRUE(pool.AddJobToQueue(host.Add(1, 10), false));
    ASSERT_TRUE(pool.AddJobToQueue(host.Add(2, -1), false));
    TwTransferJob* job = nullptr;
    pool.GetJobFromQueue(&job, -1, CONFIRM_NONE, false);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->jobNumber, 2u);
}

TEST_F(ThreadPoolTest, ConfirmAskRowsStayAndAreNeverHandedOut) {
    TwThreadPool pool(host);
    pool.AddJobToQueue(host.Add(1, 5, CONFIRM_ASK), false);
    EXPECT_EQ(pool.GetJobQueueCount(true, -1), 0);
    EXPECT_EQ(pool.GetJobQueueCount(false, -1), 1);
    EXPECT_EQ(pool.GetJobQueueCount(false, 5), 1);
    EXPECT_EQ(pool.GetJobQueueCount(true, 5), 0);
    TwTransferJob* job = nullptr;
    EXPECT_EQ(pool.GetJobFromQueue(&job, -1, CONFIRM_NONE, false), 1);
    EXPECT_EQ(job, nullptr);
    unsigned long number = 0;
    ASSERT_TRUE(pool.GetJobFromQueue(&number, CONFIRM_ASK));
    EXPECT_EQ(number, 1u);
    // No worker is started for it.
    EXPECT_EQ(pool.WorkerCount(), 0u);

    // Re-queueing replaces the row: the owner's answer makes it schedulable.
    host.jobs[1]->confirm = CONFIRM_NONE;
    pool.AddJobToQueue(host.jobs[1].get(), false);
    EXPECT_EQ(pool.GetJobQueueCount(false, -1), 1);
    EXPECT_EQ(pool.GetJobQueueCount(true, -1), 1);
}

TEST_F(ThreadPoolTest, RowsOfVanishedJobsAreRemoved) {
    TwThreadPool pool(host);
    pool.AddJobToQueue(host.Add(1, 1), false);
    pool.AddJobToQueue(host.Add(2, 1, CONFIRM_ASK), false);
    host.jobs.clear();
    TwTransferJob* job = nullptr;
    EXPECT_EQ(pool.GetJobFromQueue(&job, -1, CONFIRM_NONE, false), 2);
    EXPECT_EQ(job, nullptr);
    EXPECT_TRUE(trace.Contains("has disappeared from the jobs map."));
    unsigned long number = 0;
    EXPECT_FALSE(pool.GetJobFromQueue(&number, CONFIRM_ASK));
    EXPECT_EQ(pool.GetJobQueueCount(false, -1), 0);
}

TEST_F(ThreadPoolTest, ThreadsPerServerList) {
    TwThreadPool pool(host);
    struct Row {
        int server, allowed;
        bool lock;
        int result;
    } rows[] = {
        {4, 2, false, 0},   // new entry
        {4, 3, false, 2},   // returns the previous count
        {4, 1, true, 3},    // now locked
        {4, 5, false, -1},  // locked: unchanged
        {-1, 2, false, -1}, // no server
        {-7, 2, false, -1}, // negative server numbers are refused too
    };
    for (const Row& row : rows) EXPECT_EQ(pool.SetMaxThreadNumber(row.server, row.allowed, row.lock), row.result);
    EXPECT_EQ(pool.HasSpareThreadPerServer(4), 1);
    EXPECT_TRUE(trace.Contains("Prevented update to locked entry in Threads-per-server list: server 4, allow "
                               "connections 1"));
    // Unknown servers are not managed.
    EXPECT_EQ(pool.HasSpareThreadPerServer(99), 1);
    EXPECT_EQ(pool.HasSpareThreadPerServer(-1), 1);

    // Two busy workers on a server that allows two: no spare, not named.
    pool.SetMaxThreadNumber(8, 2, false);
    for (int i = 0; i < 2; ++i) {
        TwWorkerSlot* slot = pool.AddThread(8);
        slot->setBuzy(true);
        slot->SetServerId(8);
    }
    EXPECT_EQ(pool.HasSpareThreadPerServer(8), 0);
    pool.AddJobToQueue(host.Add(1, 8), false);
    int server = -1;
    EXPECT_FALSE(pool.JobsAvailable(server));
}

TEST_F(ThreadPoolTest, WorkersAreStartedOnDemandUpToTheMaximum) {
    TwThreadPool pool(host);
    pool.AddJobToQueue(host.Add(1, 1), true);
    ASSERT_EQ(pool.WorkerCount(), 1u);
    EXPECT_EQ(host.jobs[1]->getState(), STATE_QUEUED);
    TwWorkerSlot* first = pool.GetSlot(0);
    first->setBuzy(true);
    first->SetServerId(1);
    // Maximum 1 and one busy worker: a second job starts no second worker.
    pool.AddJobToQueue(host.Add(2, 1), true);
    EXPECT_EQ(pool.WorkerCount(), 1u);
    // A worker whose job is paused does not count.
    WorkerOf(first)->paused = true;
    pool.ScheduleThread();
    EXPECT_EQ(pool.WorkerCount(), 2u);
    // A maximum of 0 is taken as 1.
    pool.SetMaxThreads(0);
    EXPECT_EQ(pool.GetMaxThreads(), 1u);
    EXPECT_TRUE(trace.Contains("Maximum number of concurrent threads set to: 1"));
}

TEST_F(ThreadPoolTest, AThreadThatCannotStartIsReportedAndTheJobStays) {
    TwThreadPool pool(host);
    host.workersStart = false;
    EXPECT_TRUE(pool.AddJobToQueue(host.Add(1, 1), true));
    EXPECT_EQ(pool.WorkerCount(), 0u);
    EXPECT_EQ(trace.Count(TS_ERROR, "Can't create thread!"), 1u);
    EXPECT_EQ(pool.GetJobQueueCount(true, -1), 1);
}

TEST_F(ThreadPoolTest, JobNumbersBeyond32Bits) {
    TwThreadPool pool(host);
    const unsigned long big = (1ul << 40) + 5;
    pool.AddJobToQueue(host.Add(big, 1), false);
    TwTransferJob* job = nullptr;
    pool.GetJobFromQueue(&job, -1, CONFIRM_NONE, false);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->jobNumber, big);
}

TEST_F(ThreadPoolTest, ResetConnectionsQueuesPrivateResetJobs) {
    TwThreadPool pool(host);
    TwWorkerSlot* a = pool.AddThread(1);
    TwWorkerSlot* b = pool.AddThread(2);
    a->SetServerId(1);
    b->SetServerId(2);
    pool.ResetConnections(2);
    EXPECT_FALSE(a->HasPrivateJobs());
    ASSERT_TRUE(b->HasPrivateJobs());
    TwTransferJob* reset = b->GetPrivateJob();
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->taskType, TASK_RESET_CONNECTION);
    EXPECT_EQ(reset->confirm, CONFIRM_NONE);
    EXPECT_TRUE(reset->autoDelete);
    delete reset;
    // Records left in a private queue are freed with the slot.
    pool.ResetConnections(-1);
    EXPECT_TRUE(a->HasPrivateJobs());
}

// --- stress: real threads taking jobs while others queue them ---

class CountingHost;

class TakingWorker : public TwPoolWorker {
public:
    TakingWorker(CountingHost& host, TwWorkerSlot& slot, TwWorkerEndCallback onFinish, void* data)
        : m_host(host), m_slot(slot), m_onFinish(onFinish), m_data(data) {}
    bool Start() override {
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    long GetActiveJobNumber() const override { return -1; }
    bool isPaused() const override { return false; }
    void RequestDelete() override { m_delete = true; }
    bool IsCurrentThread() const override { return std::this_thread::get_id() == m_thread.get_id(); }
    bool HasEnded() const override { return m_ended; }
    void Join() override {
        if (m_thread.joinable()) m_thread.join();
    }

private:
    void Run();
    CountingHost& m_host;
    TwWorkerSlot& m_slot;
    TwWorkerEndCallback m_onFinish;
    void* m_data;
    std::thread m_thread;
    std::atomic<bool> m_delete{false};
    std::atomic<bool> m_ended{false};
};

class CountingHost : public FakeHost {
public:
    std::unique_ptr<TwPoolWorker> CreateWorker(TwWorkerSlot& slot, TwWorkerEndCallback onFinish,
                                               void* data) override {
        return std::make_unique<TakingWorker>(*this, slot, onFinish, data);
    }
    std::map<unsigned long, std::atomic<int>> taken;
    std::atomic<int> total{0};
    std::atomic<int> threadsStarted{0};
};

void TakingWorker::Run() {
    ++m_host.threadsStarted;
    TwThreadPool& pool = *m_slot.GetPool();
    int idle = 0;
    while (!m_delete) {
        TwTransferJob* job = nullptr;
        {
            std::lock_guard<std::recursive_mutex> guard(pool.GetLock());
            const int previous = m_slot.GetServerId();
            m_slot.SetServerId(-1);
            pool.GetJobFromQueue(&job, previous, CONFIRM_NONE, false);
            if (job) {
                m_slot.setBuzy(true);
                m_slot.SetServerId(job->serverId);
            }
        }
        if (job) {
            idle = 0;
            ++m_host.taken[job->jobNumber];
            ++m_host.total;
            std::this_thread::yield();
            continue;
        }
        m_slot.setBuzy(false);
        if (++idle > 3 && pool.RetireIdleWorker(m_slot)) break;
        pool.WaitForWork(std::chrono::milliseconds(2));
    }
    m_onFinish(m_slot.getId(), m_data);
    m_ended = true;
}

TEST(ThreadPoolStress, EveryJobIsTakenExactlyOnce) {
    TraceCapture trace;
    CountingHost host;
    constexpr int kProducers = 3;
    constexpr int kJobsEach = 1000;
    for (unsigned long n = 0; n < kProducers * kJobsEach; ++n) {
        host.taken[n] = 0;
        host.Add(n, static_cast<int>(n % 4));
    }
    {
        TwThreadPool pool(host);
        pool.SetMaxThreads(4);
        pool.SetMaxThreadNumber(1, 1, false);
        pool.SetMaxThreadNumber(2, 2, false);
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p) {
            producers.emplace_back([&, p] {
                for (int i = 0; i < kJobsEach; ++i) {
                    const unsigned long number = static_cast<unsigned long>(p * kJobsEach + i);
                    pool.AddJobToQueue(host.GetMsgByNumber(number, nullptr), false);
                    // Pauses let workers run dry and end while jobs still come.
                    if (i % 250 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
        }
        for (auto& producer : producers) producer.join();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (host.total < kProducers * kJobsEach && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_EQ(host.total.load(), kProducers * kJobsEach);
    for (auto& [number, count] : host.taken) ASSERT_EQ(count.load(), 1) << "job " << number;
    EXPECT_GT(host.threadsStarted.load(), 1);
}

}  // namespace
