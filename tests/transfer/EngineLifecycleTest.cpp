// The engine's control operations against running workers: pause and
// resume, reports made without the engine's lock, the quiet point of a
// cancel, releasing the workers, idle workers, protocol pinning, and the
// end of the engine itself.
#include "JobWatcher.h"
#include "LoopbackHttp.h"
#include "RawServer.h"
#include "TraceCapture.h"
#include "TwPostFields.h"
#include "TwTransferEngine.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <clocale>

namespace {

constexpr int kStreamChunks = 60;
constexpr size_t kChunk = 1024;

class EngineLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        auto& http = server.server();
        http.Get("/hello", [this](const httplib::Request& request, httplib::Response& response) {
            ++hits;
            {
                std::lock_guard<std::mutex> guard(lock);
                lastPort = request.remote_port;
                authorization = request.get_header_value("Authorization");
            }
            response.set_content("hello", "text/plain");
        });
        // A download that takes a while: 60 chunks, 15 ms apart.
        http.Get("/stream", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
                if (offset >= kStreamChunks * kChunk || server.stopping) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
                const std::string chunk(kChunk, 's');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        http.Post("/slow", [](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            response.set_content("ok", "text/plain");
        });
        http.Get("/toftp", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("ftp://127.0.0.1:9/file");
        });
        http.set_keep_alive_max_count(1000);
        ASSERT_TRUE(server.Start());
        engine = std::make_unique<TwTransferEngine>();
        engine->SetJobPause(std::chrono::milliseconds(0));
    }
    void TearDown() override {
        engine.reset();
        server.Stop();
    }
    TwTransferJob* Get(const std::string& path) { return watcher.NewJob(TASK_HTTPGET, PROTO_HTTP, server.url(path)); }

    TraceCapture trace;
    LoopbackServer server;
    std::atomic<int> hits{0};
    std::mutex lock;
    int lastPort = 0;
    std::string authorization;
    std::unique_ptr<TwTransferEngine> engine;
    JobWatcher watcher;
};

size_t FinalReports(const std::vector<TwJobState>& states) {
    return static_cast<size_t>(std::count_if(states.begin(), states.end(), [](TwJobState s) { return IsFinalState(s); }));
}

TEST_F(EngineLifecycle, APausedTransferResumesAndAnEndedJobIsNeverRevived) {
    TwTransferJob* job = Get("/stream");
    const unsigned long number = job->jobNumber;
    engine->AddJob(job);
    ASSERT_TRUE(watcher.WaitFor(job, STATE_STARTED));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // part-way through
    ASSERT_TRUE(engine->PauseJob(number));
    // The worker lets go of the paused job without reporting an end.
    ASSERT_TRUE(testing_support::runUntil([&] { return !engine->GetPool()->IsActiveJob(number); },
                                          std::chrono::seconds(10)));
    EXPECT_EQ(job->getState(), STATE_PAUSED);
    EXPECT_EQ(FinalReports(watcher.States(job)), 0u);
    ASSERT_TRUE(engine->ResumeJob(number));
    ASSERT_TRUE(watcher.WaitEnd(job));
    EXPECT_EQ(job->getState(), STATE_DONE) << job->resultText;
    EXPECT_EQ(job->resultText.length(), kStreamChunks * kChunk);

    // Done is done: neither a resume nor a resume-all runs it again.
    TwTransferJob* once = Get("/hello");
    engine->AddJob(once);
    ASSERT_TRUE(watcher.WaitEnd(once));
    ASSERT_TRUE(testing_support::runUntil([&] { return engine->GetActiveJobCount() == 0; }, std::chrono::seconds(5)));
    const int before = hits;
    EXPECT_FALSE(engine->ResumeJob(once->jobNumber));
    EXPECT_EQ(engine->PauseAllJobs(false), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(hits, before);
    EXPECT_EQ(once->getState(), STATE_DONE);
    EXPECT_EQ(FinalReports(watcher.States(once)), 1u);
}

// A callback checks from another thread whether the engine's lock is free,
// i.e. not held by the reporting thread.
struct LockProbe {
    TwTransferEngine* engine = nullptr;
    std::atomic<int> reports{0};
    std::atomic<int> underLock{0};
    std::atomic<bool> done{false};  // reports made while the engine goes are not probed
    static void OnReport(unsigned long, void* data) {
        auto* probe = static_cast<LockProbe*>(data);
        if (probe->done) return;
        ++probe->reports;
        bool free = false;
        for (int attempt = 0; attempt < 200 && !free; ++attempt) {
            std::thread([&] {
                free = probe->engine->GetLock().try_lock();
                if (free) probe->engine->GetLock().unlock();
            }).join();
            if (!free) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!free) ++probe->underLock;
    }
};

TEST_F(EngineLifecycle, NoReportIsMadeWhileTheEngineLockIsHeld) {
    LockProbe probe;
    probe.engine = engine.get();
    auto make = [&](const std::string& path) {
        auto* job = new TwTransferJob(engine->TakeJobNumber(), nullptr, OPT_NONE);
        job->taskType = TASK_HTTPGET;
        job->protocol = PROTO_HTTP;
        job->confirm = CONFIRM_NONE;
        job->remoteUrl = server.url(path);
        job->callback = &LockProbe::OnReport;
        job->callbackData = &probe;
        return job;
    };
    TwTransferJob* running = make("/stream");
    engine->AddJob(running);  // queued
    ASSERT_TRUE(testing_support::runUntil([&] { return running->getState() == STATE_STARTED; },
                                          std::chrono::seconds(10)));
    TwTransferJob* waiting = make("/hello");
    engine->AddJob(waiting);
    EXPECT_TRUE(engine->PauseJob(waiting->jobNumber));   // paused
    EXPECT_TRUE(engine->ResumeJob(waiting->jobNumber));  // queued
    engine->CancelAllJobs();                             // killed
    EXPECT_GE(probe.reports, 6);
    EXPECT_EQ(probe.underLock, 0);
    // A worker may still be inside a report of the running job: the engine
    // (which joins its workers) goes while the probe is still there.
    probe.done = true;
    engine.reset();
}

TEST_F(EngineLifecycle, NoCallbackRunsOnceCancelHasReturned) {
    struct Slow {
        std::atomic<bool> armed{false};
        std::atomic<bool> inside{false};
        std::atomic<bool> left{false};
        static void OnReport(unsigned long, void* data) {
            auto* slow = static_cast<Slow*>(data);
            if (!slow->armed || slow->inside.exchange(true)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            slow->left = true;
        }
    } slow;
    auto* job = new TwTransferJob(engine->TakeJobNumber(), nullptr, OPT_NONE);
    job->taskType = TASK_HTTPGET;
    job->protocol = PROTO_HTTP;
    job->confirm = CONFIRM_NONE;
    job->remoteUrl = server.url("/stream");
    job->callbackData = &slow;
    const unsigned long number = job->jobNumber;
    job->callback = &Slow::OnReport;
    engine->AddJob(job);
    slow.armed = true;  // from the worker's next report on
    ASSERT_TRUE(testing_support::runUntil([&] { return slow.inside.load() && engine->GetPool()->IsActiveJob(number); },
                                          std::chrono::seconds(10)));
    engine->CancelJob(number, true);
    EXPECT_TRUE(slow.left);
}

TEST_F(EngineLifecycle, ReleasingTheWorkersFailsWhatRanAndRequeuesWhatWaited) {
    engine->SetMaxThreadNumber(1);
    std::vector<TwTransferJob*> jobs;
    for (int i = 0; i < 4; ++i) {
        TwTransferJob* job = watcher.NewJob(TASK_POST, PROTO_HTTP, server.url("/slow"));
        job->postParameters = std::make_unique<TwPostFields>();
        job->postParameters->AddParameter("message", std::string("x"));
        jobs.push_back(job);
        engine->AddJob(job);
    }
    ASSERT_TRUE(watcher.WaitFor(jobs[0], STATE_STARTED));
    engine->ReleaseThreads(true);
    for (TwTransferJob* job : jobs) {
        ASSERT_TRUE(watcher.WaitEnd(job)) << job->jobNumber;
        EXPECT_EQ(FinalReports(watcher.States(job)), 1u) << job->jobNumber;
    }
    // The waiting jobs ran on the new workers.
    EXPECT_EQ(jobs.back()->getState(), STATE_DONE) << jobs.back()->resultText;

    // Without new workers, what waits fails and the engine takes no more.
    TwTransferJob* blocker = Get("/stream");
    TwTransferJob* queued = Get("/hello");
    engine->AddJob(blocker);
    ASSERT_TRUE(watcher.WaitFor(blocker, STATE_STARTED));
    engine->AddJob(queued);
    engine->ReleaseThreads(false);
    for (TwTransferJob* job : {blocker, queued}) {
        ASSERT_TRUE(watcher.WaitEnd(job));
        EXPECT_EQ(job->getState(), STATE_FAILED);
    }
    TwTransferJob* late = Get("/hello");
    EXPECT_FALSE(engine->AddJob(late));
    ASSERT_TRUE(watcher.WaitEnd(late));
    EXPECT_EQ(late->getState(), STATE_FAILED);
}

TEST_F(EngineLifecycle, AWorkerOutlivesTheBurstItRanAndKeepsItsConnection) {
    std::vector<TwTransferJob*> burst;
    for (int i = 0; i < 30; ++i) {
        burst.push_back(Get("/hello"));
        engine->AddJob(burst.back());
    }
    for (TwTransferJob* job : burst) ASSERT_TRUE(watcher.WaitEnd(job));
    int burstPort = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        burstPort = lastPort;
    }
    // Well within the idle time of a worker (20 waits of 75 ms).
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    TwTransferJob* next = Get("/hello");
    engine->AddJob(next);
    ASSERT_TRUE(watcher.WaitEnd(next));
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(lastPort, burstPort) << "the next job opened a new connection";
}

TEST_F(EngineLifecycle, AJobKeepsToItsProtocolAcrossRedirects) {
    TwTransferJob* job = Get("/toftp");
    engine->AddJob(job);
    ASSERT_TRUE(watcher.WaitEnd(job));
    EXPECT_EQ(job->getState(), STATE_FAILED);
    EXPECT_EQ(job->lastError, CURLE_UNSUPPORTED_PROTOCOL) << job->resultText;
}

TEST_F(EngineLifecycle, CredentialsGoOutAsUtf8WhateverTheLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    TwTransferJob* job = Get("/hello");
    job->credentials = wxString::FromUTF8("j\xc3\xb6rg:p\xc3\xa4sswort");
    engine->AddJob(job);
    ASSERT_TRUE(watcher.WaitEnd(job));
    std::setlocale(LC_ALL, previous.c_str());
    std::lock_guard<std::mutex> guard(lock);
    // Base64 of the UTF-8 bytes of "jörg:pässwort".
    EXPECT_EQ(authorization, "Basic asO2cmc6cMOkc3N3b3J0");
}

TEST_F(EngineLifecycle, InfoSnapshotAndErasingAClientsJobs) {
    TwQueueInfo info;
    EXPECT_TRUE(engine->GetInfoQ(&info, false));
    EXPECT_FALSE(info.jobsExist);
    std::vector<TwTransferJob*> jobs;
    for (int i = 0; i < 3; ++i) {
        jobs.push_back(Get("/hello"));
        jobs.back()->clientId = i < 2 ? 7 : 8;
        engine->AddJob(jobs.back(), true, true);
    }
    jobs[1]->state.store(STATE_DONE);
    jobs[2]->state.store(STATE_PAUSED);
    ASSERT_TRUE(engine->GetInfoQ(&info, false));
    EXPECT_TRUE(info.jobsExist);
    EXPECT_EQ(info.total, 3);
    EXPECT_EQ(info.queued, 1);
    EXPECT_EQ(info.finished, 1);
    EXPECT_EQ(info.pausedOrWaiting, 1);
    EXPECT_FALSE(engine->GetInfoQ(&info, true));  // fresh enough
    // Client 7's jobs go, client 8's stays; the running one is silenced.
    EXPECT_EQ(engine->EraseClientJobs(7, -1), 2);
    EXPECT_EQ(engine->GetJobsCount(), 1u);
    EXPECT_EQ(engine->SearchJobQonClientId(8), 1);
}

TEST(EngineEnd, DestroyingTheEngineEndsEveryReportBeforeItReturns) {
    TraceCapture trace;
    LoopbackServer server;
    server.server().Post("/slow", [&](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        response.set_content("ok", "text/plain");
    });
    ASSERT_TRUE(server.Start());
    struct Counter {
        std::atomic<int> reports{0};
        std::atomic<bool> engineGone{false};
        std::atomic<int> late{0};
        static void OnReport(unsigned long, void* data) {
            auto* counter = static_cast<Counter*>(data);
            ++counter->reports;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (counter->engineGone) ++counter->late;
        }
    };
    for (int round = 0; round < 6; ++round) {
        Counter counter;
        {
            TwTransferEngine engine;
            engine.SetJobPause(std::chrono::milliseconds(0));
            engine.SetMaxThreadNumber(3);
            for (int i = 0; i < 6; ++i) {
                auto* job = new TwTransferJob(engine.TakeJobNumber(), nullptr, OPT_NONE);
                job->protocol = PROTO_HTTP;
                job->confirm = CONFIRM_NONE;
                job->taskType = TASK_POST;
                job->remoteUrl = server.url("/slow");
                job->postParameters = std::make_unique<TwPostFields>();
                job->postParameters->AddParameter("message", std::string("x"));
                job->callback = &Counter::OnReport;
                job->callbackData = &counter;
                engine.AddJob(job);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10 + 5 * round));
        }
        counter.engineGone = true;
        const int reports = counter.reports;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(counter.reports, reports) << "round " << round;
        EXPECT_EQ(counter.late, 0) << "round " << round;
        EXPECT_GT(reports, 0) << "round " << round;
    }
}

}  // namespace
