/*
 * Stress tests of the transfer engine against a local HTTP server that LoopbackServer runs. Every
 * job reports to OnReport through its own Owner, and each Owner points at one shared Ledger.
 * OnReport counts the job's final reports and then asks the engine to clean the job up. The first
 * test queues 240 mixed GET, POST and PUT jobs and cancels some at random, then checks each job's
 * count after the engine is gone. The second test destroys an engine again and again while slow
 * POST jobs are still ending.
 */
#include "LoopbackHttp.h"
#include "TraceCapture.h"
#include "TwPostFields.h"
#include "TwTransferEngine.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

// Counts every report; the owner cleans a job up when it ends, as an owner
// in a callback does (the engine defers that while a worker holds the job).
struct Ledger {
    // OnReport dereferences this pointer, so it must be set before the first AddJob and stay valid
    // as long as any report can arrive.
    TwTransferEngine* engine = nullptr;
    std::mutex lock;
    // Filled from the report callback on worker threads, so it is read and written only while lock
    // is held.
    std::map<unsigned long, int> finalReports;
    // Holds the state of the most recent counted report; the first test requires STATE_DONE for
    // every job it did not cancel.
    std::map<unsigned long, TwJobState> lastFinal;
    std::atomic<int> ended{0};
};

// Passed as callbackData, so it must stay at a fixed address until its job can no longer report.
struct Owner {
    Ledger* ledger;
    unsigned long number;
};

// Looks the job up by number and returns early if the record is gone or its state is not final, so
// progress reports never reach the ledger.
void OnReport(unsigned long number, void* data) {
    auto* owner = static_cast<Owner*>(data);
    Ledger& ledger = *owner->ledger;
    TwTransferJob* job = ledger.engine->GetValidMsgByNumber(number);
    if (!job || !IsFinalState(job->getState())) return;
    {
        std::lock_guard<std::mutex> guard(ledger.lock);
        ++ledger.finalReports[number];
        ledger.lastFinal[number] = job->getState();
    }
    ++ledger.ended;
    // Runs after the guarded block ends, so the ledger lock is not held during the engine call.
    ledger.engine->SafeCleanUp(number, false, false);
}

TEST(EngineStress, ManyJobsWithCancelsAreEachReportedAtMostOnce) {
    TraceCapture trace;
    LoopbackServer server;
    std::atomic<int> requests{0};
    // Every handler increments requests, which the end of the test uses to show real traffic. GET
    // replies with 2000 bytes.
    server.server().Get("/g", [&](const httplib::Request&, httplib::Response& response) {
        ++requests;
        response.set_content(std::string(2000, 'g'), "text/plain");
    });
    server.server().Post("/p", [&](const httplib::Request& request, httplib::Response& response) {
        ++requests;
        // Echoes the job's "message" parameter, so the reply of job i is the text of i.
        response.set_content(request.get_param_value("message"), "text/plain");
    });
    // The regex accepts any name under /u/, and the reply is the received body's length.
    server.server().Put(R"(/u/(.*))", [&](const httplib::Request& request, httplib::Response& response) {
        ++requests;
        response.set_content(std::to_string(request.body.size()), "text/plain");
    });
    ASSERT_TRUE(server.Start());

    constexpr int kJobs = 240;
    Ledger ledger;
    // Sized once before any job is added and never resized, so each &owners[i] given to the engine
    // stays valid.
    std::vector<Owner> owners(kJobs);
    std::set<unsigned long> cancelled;
    {
        // The engine lives in an inner scope so its destructor runs before the final checks read
        // the ledger.
        TwTransferEngine engine;
        ledger.engine = &engine;
        engine.SetJobPause(std::chrono::milliseconds(0));
        engine.SetMaxThreadNumber(3);
        engine.SetThreadNumber(1, 2);
        // A fixed seed picks the same victims on every run.
        std::mt19937 random(7);
        for (int i = 0; i < kJobs; ++i) {
            auto* job = new TwTransferJob(engine.TakeJobNumber(), nullptr, OPT_NONE);
            job->protocol = PROTO_HTTP;
            job->confirm = CONFIRM_NONE;
            // Alternates between server ids 0 and 1.
            job->serverId = i % 2;
            // i % 3 picks the task. For example, i = 4 gives a POST with message "4", and i = 5
            // gives a PUTBUF of "payload 5" named f5.txt.
            switch (i % 3) {
                case 0:
                    job->taskType = TASK_HTTPGET;
                    job->remoteUrl = server.url("/g");
                    break;
                case 1:
                    job->taskType = TASK_POST;
                    job->remoteUrl = server.url("/p");
                    job->postParameters = std::make_unique<TwPostFields>();
                    job->postParameters->AddParameter("message", std::to_string(i));
                    break;
                default:
                    job->taskType = TASK_PUTBUF;
                    // setRemoteUrl appends the trailing slash that the JobRecord tests check.
                    job->setRemoteUrl(server.url("/u"));
                    job->remoteName = wxString::Format("f%d.txt", i);
                    job->resultText = wxString::Format("payload %d", i);
                    break;
            }
            owners[i] = {&ledger, job->jobNumber};
            job->callback = &OnReport;
            job->callbackData = &owners[i];
            engine.AddJob(job);
            // About one iteration in six cancels a job. The victim is drawn from owners[0..i], so
            // it can be the job just added, one already ended, or one already cancelled; the set
            // keeps each number once.
            if (random() % 6 == 0) {
                // Cancel a recent job: queued, running or already ended.
                const unsigned long victim = owners[random() % (i + 1)].number;
                engine.CancelJob(victim, true);
                cancelled.insert(victim);
            }
        }
        // Polls every 10 ms for up to 60 s. A job counts as settled once it has a final report or
        // was cancelled, because a cancelled job may end without a counted report.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> guard(ledger.lock);
                size_t settled = 0;
                for (const Owner& owner : owners) {
                    if (ledger.finalReports.count(owner.number) || cancelled.count(owner.number)) ++settled;
                }
                if (settled == owners.size()) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Every job that ended was cleaned up: nothing is left behind.
        EXPECT_TRUE(testing_support::runUntil([&] { return engine.GetJobsCount() == 0; }, std::chrono::seconds(10)))
            << engine.GetJobsCount() << " jobs left";
    }
    std::lock_guard<std::mutex> guard(ledger.lock);
    for (const Owner& owner : owners) {
        // The count() check leaves reports at 0 for a job that never reported, without inserting a
        // map entry.
        const int reports = ledger.finalReports.count(owner.number) ? ledger.finalReports[owner.number] : 0;
        if (cancelled.count(owner.number)) {
            EXPECT_LE(reports, 1) << "job " << owner.number;
        } else {
            EXPECT_EQ(reports, 1) << "job " << owner.number;
            EXPECT_EQ(ledger.lastFinal[owner.number], STATE_DONE) << "job " << owner.number;
        }
    }
    // kJobs / 2 is 120, so more than 120 requests must have reached the server.
    EXPECT_GT(requests.load(), kJobs / 2);
}

// Eight rounds wait 10 to 45 ms (10 + 5 * round) before the engine goes out of scope, while each
// POST takes at least 15 ms on the server. The test passes when this neither crashes nor hangs.
TEST(EngineStress, DestroyingTheEngineWhileWorkersEndJobsIsSafe) {
    TraceCapture trace;
    LoopbackServer server;
    server.server().Post("/slow", [&](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        response.set_content("ok", "text/plain");
    });
    ASSERT_TRUE(server.Start());
    for (int round = 0; round < 8; ++round) {
        // Declared before the engine, so the ledger and owners are destroyed after it and stay
        // valid for reports made while it is being destroyed.
        Ledger ledger;
        std::vector<Owner> owners(6);
        {
            TwTransferEngine engine;
            ledger.engine = &engine;
            engine.SetJobPause(std::chrono::milliseconds(0));
            engine.SetMaxThreadNumber(3);
            for (int i = 0; i < 6; ++i) {
                auto* job = new TwTransferJob(engine.TakeJobNumber(), nullptr, OPT_NONE);
                job->protocol = PROTO_HTTP;
                job->confirm = CONFIRM_NONE;
                job->taskType = TASK_POST;
                job->remoteUrl = server.url("/slow");
                job->postParameters = std::make_unique<TwPostFields>();
                job->postParameters->AddParameter("message", "x");
                owners[i] = {&ledger, job->jobNumber};
                job->callback = &OnReport;
                job->callbackData = &owners[i];
                engine.AddJob(job);
            }
            // Some jobs end (and are cleaned up by their owners, deferred while
            // a worker holds them) as the engine goes away.
            std::this_thread::sleep_for(std::chrono::milliseconds(10 + 5 * round));
        }
    }
}

}  // namespace
