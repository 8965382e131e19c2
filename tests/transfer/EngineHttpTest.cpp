#include "JobWatcher.h"
#include "LoopbackHttp.h"
#include "RawServer.h"
#include "TraceCapture.h"
#include "TwPostFields.h"
#include "TwTransferEngine.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TempDir;

TestCertificates& Certificates() {
    static TestCertificates certificates;
    return certificates;
}

struct Received {
    std::mutex lock;
    std::map<std::string, std::string> bodies;
    std::string userAgent;
    std::string authorization;
};

void AddRoutes(httplib::Server& server, Received& received, std::atomic<bool>& stopping) {
    server.Get("/hello", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard<std::mutex> guard(received.lock);
        received.userAgent = request.get_header_value("User-Agent");
        received.authorization = request.get_header_value("Authorization");
        response.set_content(std::string("h\xc3\xa9llo"), "text/plain; charset=utf-8");
    });
    server.Put(R"(/up/(.*))", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard<std::mutex> guard(received.lock);
        received.bodies[request.matches[1]] = request.body;
        response.set_content("stored " + std::to_string(request.body.size()), "text/plain");
    });
    server.Post("/form", [&](const httplib::Request& request, httplib::Response& response) {
        response.set_content("message=" + request.get_param_value("message") + ";id=" + request.get_param_value("id"),
                             "text/plain");
    });
    server.Post("/attach", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Disposition", "attachment; filename=\"r\xc3\xa9sum\xc3\xa9.zip\"");
        response.set_content(std::string("PK\x03\x04zip", 7), "application/zip");
    });
    server.Post("/inline", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Disposition", "inline");
        response.set_content("just text", "text/plain");
    });
    server.Post("/refused", [](const httplib::Request&, httplib::Response& response) {
        response.status = 403;
        response.set_content("{\"error\":\"quota\"}", "application/json");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("not here", "text/plain");
    });
    server.Put(R"(/broken/(.*))", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("oops", "text/plain");
    });
    server.Get("/loop", [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/loop"); });
    server.Get("/stall", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!stopping && std::chrono::steady_clock::now() < end && sink.is_writable()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            sink.done();
            return true;
        });
    });
}

class EngineHttp : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(Certificates().ok());
        server = GetParam() ? std::make_unique<LoopbackServer>(Certificates().cert("good"), Certificates().key("good"))
                            : std::make_unique<LoopbackServer>();
        AddRoutes(server->server(), received, server->stopping);
        ASSERT_TRUE(server->Start());
        engine = std::make_unique<TwTransferEngine>();
        engine->SetJobPause(std::chrono::milliseconds(0));
        engine->SetCaFile(Certificates().ca());
        engine->SetLowSpeedLimit(1, 2);
        engine->SetConnectTimeout(5);
    }
    void TearDown() override {
        engine.reset();
        server.reset();
    }
    TwProtocol protocol() const { return GetParam() ? PROTO_HTTPS : PROTO_HTTP; }
    TwTransferJob* Run(TwTransferJob* job) {
        engine->AddJob(job);
        EXPECT_TRUE(watcher.WaitEnd(job)) << "job " << job->jobNumber << " did not end";
        return job;
    }

    TraceCapture trace;
    Received received;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<TwTransferEngine> engine;
    JobWatcher watcher;
    TempDir dir{"engine-http"};
};

TEST_P(EngineHttp, GetIntoMemoryWithAgentAndCredentials) {
    TwTransferJob* job = watcher.NewJob(TASK_HTTPGET, protocol(), server->url("/hello"));
    job->credentials = "me@example.org:s3cr:et";
    Run(job);
    EXPECT_EQ(job->getState(), STATE_DONE);
    EXPECT_EQ(job->resultText, wxString::FromUTF8("h\xc3\xa9llo"));
    EXPECT_TRUE(job->hasFlag(OPT_UTF8));
    EXPECT_EQ(job->httpStatus, 200);
    EXPECT_EQ(WithoutRepeats(watcher.States(job)),
              (std::vector<TwJobState>{STATE_QUEUED, STATE_STARTED, STATE_DONE}));
    std::lock_guard<std::mutex> guard(received.lock);
    EXPECT_EQ(received.userAgent, "Tarnwick-Agent/1.0");
    EXPECT_EQ(received.authorization, "Basic bWVAZXhhbXBsZS5vcmc6czNjcjpldA==");
    EXPECT_FALSE(trace.Contains("s3cr:et"));
}

TEST_P(EngineHttp, PutFileWithAwkwardNameAndProgress) {
    const std::string content(3 * 1024 * 1024 + 17, 'x');
    const auto path = dir / "local file.bin";
    testing_support::writeFile(path, content);
    engine->userAgent = "Custom/2";
    TwTransferJob* job = watcher.NewJob(TASK_PUT, protocol(), "");
    job->setRemoteUrl(wxString::FromUTF8(server->url("/up/a dir")));
    job->remoteName = wxString::FromUTF8("caf\xc3\xa9 menu.jpg");
    job->localPath = path.string();
    Run(job);
    EXPECT_EQ(job->getState(), STATE_DONE) << job->resultText;
    EXPECT_EQ(job->resultText, "stored " + std::to_string(content.size()));
    EXPECT_EQ(job->bytesTransferred, static_cast<double>(content.size()));
    const auto states = WithoutRepeats(watcher.States(job));
    EXPECT_EQ(states, (std::vector<TwJobState>{STATE_QUEUED, STATE_STARTED, STATE_PROGRESS, STATE_DONE}));
    std::lock_guard<std::mutex> guard(received.lock);
    ASSERT_EQ(received.bodies.count("a dir/caf\xc3\xa9 menu.jpg"), 1u);
    EXPECT_EQ(received.bodies["a dir/caf\xc3\xa9 menu.jpg"], content);
}

TEST_P(EngineHttp, PutBufferSendsTheText) {
    TwTransferJob* job = watcher.NewJob(TASK_PUTBUF, protocol(), "");
    job->setRemoteUrl(wxString::FromUTF8(server->url("/up")));
    job->remoteName = "note.txt";
    job->setFlag(OPT_UTF8, true);
    job->resultText = wxString::FromUTF8("gr\xc3\xbc\xc3\x9f");
    Run(job);
    EXPECT_EQ(job->getState(), STATE_DONE) << job->resultText;
    EXPECT_EQ(job->resultText, "stored 6");
    std::lock_guard<std::mutex> guard(received.lock);
    EXPECT_EQ(received.bodies["note.txt"], "gr\xc3\xbc\xc3\x9f");
}

TEST_P(EngineHttp, PostRepliesTextAttachmentFileAndMemory) {
    auto post = [&](const std::string& path, const wxString& localPath, TwJobOptions extra) {
        TwTransferJob* job = watcher.NewJob(TASK_POST, protocol(), server->url(path));
        job->postParameters = std::make_unique<TwPostFields>();
        job->postParameters->AddParameter("message", std::string("{\"a\": \"b&c d\"}"));
        job->postParameters->AddParameter("id", std::string("7"));
        job->localPath = localPath;
        job->setFlag(extra, true);
        return Run(job);
    };
    TwTransferJob* text = post("/form", "", OPT_NONE);
    EXPECT_EQ(text->getState(), STATE_DONE);
    EXPECT_EQ(text->resultText, "message={\"a\": \"b&c d\"};id=7");

    const auto zip = dir / "out" / "deeper" / "reply.zip";
    TwTransferJob* file = post("/attach", zip.string(), OPT_NONE);
    EXPECT_EQ(file->getState(), STATE_DONE);
    EXPECT_EQ(testing_support::readFile(zip), std::string("PK\x03\x04zip", 7));
    EXPECT_TRUE(file->hasFlag(OPT_ATTACHMENT_FILE));
    EXPECT_TRUE(file->resultText.StartsWith("{\"headers\":{"));
    EXPECT_EQ(file->remoteName, wxString::FromUTF8("r\xc3\xa9sum\xc3\xa9.zip"));

    TwTransferJob* memory = post("/attach", "", OPT_RAW_RESPONSE);
    EXPECT_TRUE(memory->hasFlag(OPT_ATTACHMENT_MEMORY));
    ASSERT_NE(memory->responseBuffer, nullptr);
    EXPECT_EQ(memory->responseBuffer->Bytes(), std::string("PK\x03\x04zip", 7));
    EXPECT_EQ(memory->bytesTransferred, 7);
    EXPECT_EQ(memory->remoteName, wxString::FromUTF8("r\xc3\xa9sum\xc3\xa9.zip"));

    const auto untouched = dir / "untouched.txt";
    TwTransferJob* inlined = post("/inline", untouched.string(), OPT_NONE);
    EXPECT_EQ(inlined->resultText, "just text");
    EXPECT_FALSE(inlined->hasFlag(OPT_ATTACHMENT_FILE));
    EXPECT_FALSE(std::filesystem::exists(untouched));

    // An error status is no plain success, but the body stays readable.
    TwTransferJob* refused = post("/refused", "", OPT_NONE);
    EXPECT_EQ(refused->getState(), STATE_FAILED);
    EXPECT_EQ(refused->httpStatus, 403);
    EXPECT_EQ(refused->resultText, "{\"error\":\"quota\"}");
}

INSTANTIATE_TEST_SUITE_P(HttpAndHttps, EngineHttp, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "https" : "http"; });

class EngineFaults : public EngineHttp {};

TEST_P(EngineFaults, BadInputsEndTheJobOnceWithItsText) {
    RawServer closing([](int) { return RawServer::Action::CloseAfterSomeBytes; });
    int refusedPort = 0;
    {
        RawServer gone([](int) { return RawServer::Action::CloseAtOnce; });
        refusedPort = gone.port();
    }
    LoopbackServer wrongHost(Certificates().cert("wrong"), Certificates().key("wrong"));
    ASSERT_TRUE(wrongHost.Start());
    const std::string big((2 << 20), 'b');
    const auto bigFile = dir / "big.bin";
    testing_support::writeFile(bigFile, big);

    struct Row {
        const char* name;
        int task;
        TwProtocol protocol;
        std::string url;
        std::string localPath;
        int lastError;
        const char* textPart;
    } rows[] = {
        {"404", TASK_HTTPGET, PROTO_HTTP, server->url("/missing"), "", 22, "HTTP status 404"},
        {"500", TASK_PUT, PROTO_HTTP, server->url("/broken/"), bigFile.string(), 22, "HTTP status 500"},
        {"redirect loop", TASK_HTTPGET, PROTO_HTTP, server->url("/loop"), "", 47, "Too many redirects."},
        {"stall", TASK_HTTPGET, PROTO_HTTP, server->url("/stall"), "", 28, "timed out"},
        {"refused", TASK_HTTPGET, PROTO_HTTP, "http://127.0.0.1:" + std::to_string(refusedPort) + "/", "", 7,
         "problem connecting"},
        {"unknown host", TASK_HTTPGET, PROTO_HTTP, "http://no-such-host.invalid/", "", 6, "could not find"},
        {"certificate for another host", TASK_HTTPGET, PROTO_HTTPS, wrongHost.url("/hello"), "", 60,
         "Peer certificate"},
        {"closed mid-upload", TASK_PUT, PROTO_HTTP, "http://127.0.0.1:" + std::to_string(closing.port()) + "/",
         bigFile.string(), -2, ""},
        {"vanished local file", TASK_PUT, PROTO_HTTP, server->url("/up/"), (dir / "gone.bin").string(), 26,
         "read a local file"},
    };
    for (const Row& row : rows) {
        TwTransferJob* job = watcher.NewJob(row.task, row.protocol, "");
        job->setRemoteUrl(wxString::FromUTF8(row.url));
        if (row.task == TASK_HTTPGET) job->remoteUrl = wxString::FromUTF8(row.url);
        job->remoteName = "f.bin";
        job->localPath = row.localPath;
        Run(job);
        const auto states = watcher.States(job);
        EXPECT_EQ(job->getState(), STATE_FAILED) << row.name;
        EXPECT_EQ(std::count_if(states.begin(), states.end(), [](TwJobState s) { return IsFinalState(s); }), 1)
            << row.name;
        if (row.lastError != -2) {
            EXPECT_EQ(job->lastError, row.lastError) << row.name;
        }
        EXPECT_TRUE(job->resultText.Contains(row.textPart)) << row.name << ": " << job->resultText;
        EXPECT_TRUE(job->resultText.EndsWith(wxString::Format("[%d].", job->lastError)) ||
                    job->resultText.Contains(wxString::Format("[%d]", job->lastError)))
            << row.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Http, EngineFaults, ::testing::Values(false));

class EngineControl : public EngineHttp {};

TEST_P(EngineControl, ConnectionErrorIsRetriedOnceThenFails) {
    int port = 0;
    {
        RawServer gone([](int) { return RawServer::Action::CloseAtOnce; });
        port = gone.port();
    }
    TwTransferJob* job = watcher.NewJob(TASK_HTTPGET, PROTO_HTTP, "http://127.0.0.1:" + std::to_string(port) + "/", 3);
    Run(job);
    EXPECT_EQ(watcher.States(job), (std::vector<TwJobState>{STATE_QUEUED, STATE_STARTED, STATE_QUEUED, STATE_STARTED,
                                                           STATE_FAILED}));
    // The server is now limited to one connection, locked.
    EXPECT_EQ(engine->GetPool()->SetMaxThreadNumber(3, 4, false), -1);
}

TEST_P(EngineControl, APostIsSentAgainOnlyWhenItNeverLeft) {
    // Received, then no answer: the service may have acted on it.
    RawServer silent([](int) { return RawServer::Action::CloseAfterRequest; });
    TwTransferJob* lost =
        watcher.NewJob(TASK_POST, PROTO_HTTP, "http://127.0.0.1:" + std::to_string(silent.port()) + "/", 6);
    lost->postParameters = std::make_unique<TwPostFields>();
    lost->postParameters->AddParameter("message", std::string("close"));
    Run(lost);
    EXPECT_EQ(lost->getState(), STATE_FAILED);
    EXPECT_EQ(silent.bodies().size(), 1u);
    EXPECT_EQ(silent.connections(), 1);

    // Nobody listened: nothing left, so it is tried once more.
    int port = 0;
    {
        RawServer gone([](int) { return RawServer::Action::CloseAtOnce; });
        port = gone.port();
    }
    TwTransferJob* refused =
        watcher.NewJob(TASK_POST, PROTO_HTTP, "http://127.0.0.1:" + std::to_string(port) + "/", 7);
    refused->postParameters = std::make_unique<TwPostFields>();
    refused->postParameters->AddParameter("message", std::string("close"));
    Run(refused);
    const auto states = watcher.States(refused);
    EXPECT_EQ(std::count(states.begin(), states.end(), STATE_STARTED), 2);
    EXPECT_EQ(states.back(), STATE_FAILED);
}

TEST_P(EngineControl, RetriedBufferUploadSendsThePayloadAgain) {
    RawServer flaky([](int n) { return n == 0 ? RawServer::Action::CloseAtOnce : RawServer::Action::Answer200; });
    TwTransferJob* job = watcher.NewJob(TASK_PUTBUF, PROTO_HTTP, "", 4);
    job->setRemoteUrl("http://127.0.0.1:" + std::to_string(flaky.port()) + "/");
    job->remoteName = "payload.txt";
    job->resultText = "the payload";
    Run(job);
    EXPECT_EQ(job->getState(), STATE_DONE) << job->resultText;
    EXPECT_EQ(job->resultText, "ok");
    ASSERT_EQ(flaky.bodies().size(), 1u);
    EXPECT_EQ(flaky.bodies()[0], "the payload");

    // An empty payload stays empty on the retry, never the error text.
    RawServer flakyAgain([](int n) { return n == 0 ? RawServer::Action::CloseAtOnce : RawServer::Action::Answer200; });
    TwTransferJob* empty = watcher.NewJob(TASK_PUTBUF, PROTO_HTTP, "", 5);
    empty->setRemoteUrl("http://127.0.0.1:" + std::to_string(flakyAgain.port()) + "/");
    empty->remoteName = "empty.txt";
    Run(empty);
    EXPECT_EQ(empty->getState(), STATE_DONE) << empty->resultText;
    ASSERT_EQ(flakyAgain.bodies().size(), 1u);
    EXPECT_EQ(flakyAgain.bodies()[0], "");
}

TEST_P(EngineControl, CancelStopsARunningJobSilently) {
    TwTransferJob* job = watcher.NewJob(TASK_HTTPGET, PROTO_HTTP, server->url("/stall"));
    engine->SetLowSpeedLimit(1, 20);
    const unsigned long number = job->jobNumber;
    engine->AddJob(job);
    ASSERT_TRUE(watcher.WaitFor(job, STATE_STARTED));
    engine->CancelJob(number, false);
    EXPECT_EQ(job->getState(), STATE_KILLED);
    // The worker lets go of it promptly, and the owner heard nothing more.
    ASSERT_TRUE(testing_support::runUntil([&] { return !engine->GetPool()->IsActiveJob(number); },
                                          std::chrono::seconds(10)));
    EXPECT_EQ(watcher.States(job), (std::vector<TwJobState>{STATE_QUEUED, STATE_STARTED}));
    EXPECT_TRUE(engine->SafeCleanUp(number, false, false));
    EXPECT_EQ(engine->GetMsgByNumber(number), nullptr);
    engine->CancelJob(number, false);
    EXPECT_TRUE(trace.Contains("could not be found in the jobs_map"));
}

TEST_P(EngineControl, PauseAndResumeAQueuedJob) {
    TwTransferJob* blocker = watcher.NewJob(TASK_HTTPGET, PROTO_HTTP, server->url("/stall"));
    engine->SetLowSpeedLimit(1, 20);
    engine->AddJob(blocker);
    ASSERT_TRUE(watcher.WaitFor(blocker, STATE_STARTED));
    TwTransferJob* job = watcher.NewJob(TASK_HTTPGET, PROTO_HTTP, server->url("/hello"));
    engine->AddJob(job);
    EXPECT_TRUE(engine->PauseJob(job->jobNumber));
    EXPECT_EQ(engine->GetJobQueueCount(false), 0);
    engine->CancelJob(blocker->jobNumber, true);
    EXPECT_TRUE(engine->ResumeJob(job->jobNumber));
    ASSERT_TRUE(watcher.WaitEnd(job));
    EXPECT_EQ(watcher.States(job), (std::vector<TwJobState>{STATE_QUEUED, STATE_PAUSED, STATE_QUEUED, STATE_STARTED,
                                                           STATE_DONE}));
    // The hosting protocol's jobs cannot be paused, nor can ended ones.
    TwTransferJob* hosting = watcher.NewJob(TASK_POST, PROTO_HOSTING, server->url("/form"));
    engine->AddJob(hosting, true, true);
    EXPECT_FALSE(engine->PauseJob(hosting->jobNumber));
    EXPECT_FALSE(engine->PauseJob(job->jobNumber));
    EXPECT_FALSE(engine->PauseJob(999999));
}

TEST_P(EngineControl, SkippedUnknownAndOwnerlessJobs) {
    TwTransferJob* skipped = watcher.NewJob(TASK_HTTPGET, PROTO_HTTP, server->url("/hello"));
    skipped->confirm = CONFIRM_SKIP;
    Run(skipped);
    EXPECT_EQ(watcher.States(skipped), (std::vector<TwJobState>{STATE_QUEUED, STATE_SKIPPED}));

    TwTransferJob* unknown = watcher.NewJob(11, PROTO_HTTP, server->url("/hello"));
    Run(unknown);
    EXPECT_EQ(unknown->getState(), STATE_FAILED);
    EXPECT_EQ(unknown->resultText, "Unregnized FTP job type.");
    EXPECT_EQ(unknown->lastError, -1);

    // Nobody listens: the engine frees the record when it has run.
    auto* ownerless = new TwTransferJob(0, nullptr, OPT_NONE);
    ownerless->taskType = TASK_HTTPGET;
    ownerless->protocol = PROTO_HTTP;
    ownerless->remoteUrl = server->url("/hello");
    ownerless->confirm = CONFIRM_NONE;
    const size_t before = engine->GetJobsCount();
    engine->AddJob(ownerless);
    EXPECT_TRUE(testing_support::runUntil([&] { return engine->GetJobsCount() == before; }, std::chrono::seconds(10)));
}

TEST_P(EngineControl, NumbersAreNeverReused) {
    auto* a = new TwTransferJob(0, nullptr, OPT_NONE);
    auto* b = new TwTransferJob(0, nullptr, OPT_NONE);
    auto* c = new TwTransferJob(0, nullptr, OPT_NONE);
    engine->AddJob(a, true, true);
    engine->AddJob(b, true, true);
    engine->AddJob(c, true, true);
    EXPECT_EQ(a->jobNumber, 0u);
    EXPECT_NE(b->jobNumber, 0u);
    EXPECT_NE(c->jobNumber, b->jobNumber);
    EXPECT_NE(c->jobNumber, 0u);
    EXPECT_EQ(engine->GetJobsCount(), 3u);
    // Finished jobs are all removed by a cancel of everything.
    for (TwTransferJob* job : {a, b, c}) job->state.store(STATE_DONE);
    engine->CancelAllJobs();
    EXPECT_EQ(engine->GetJobsCount(), 0u);
    EXPECT_TRUE(engine->IsCancelled());
    EXPECT_FALSE(engine->IsCancelled());
}

INSTANTIATE_TEST_SUITE_P(Http, EngineControl, ::testing::Values(false));

}  // namespace
