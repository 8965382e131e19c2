// The engine against FTP servers that misbehave (pyftpdlib with fault
// switches) and SFTP servers with unknown or changed host keys. Each row
// ends within the bound of its wait.
#include "FileServerJobs.h"
#include "ScopedLocale.h"
#include "TraceCapture.h"
#include "TwSftpHostKeys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <thread>

namespace fs = std::filesystem;
using testing_support::FaultFtpServer;
using testing_support::readFile;
using testing_support::SftpServer;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Engine, report log and local folder for one test, without a gtest fixture, so parameterised
// tests and other fixtures can hold one. Members are built in the order they are declared: the log
// takes a reference to the engine made just above it.
class EngineFixture {
public:
    EngineFixture() {
        engine->SetJobPause(std::chrono::milliseconds(0));
        engine->SetConnectTimeout(5);
        engine->SetLowSpeedLimit(1, 10);
    }
    // Frees every job still known to the engine or the log when the test leaves its scope.
    ~EngineFixture() { CleanUpJobs(*engine, log); }
    TwTransferJob* NewJob(TwProtocol protocol, int task, const std::string& url, const std::string& name,
                          const std::string& credentials, TwJobOptions flags) {
        auto* job = new TwTransferJob(engine->TakeJobNumber(), nullptr, flags);
        job->taskType = task;
        job->protocol = protocol;
        job->setRemoteUrl(wxString::FromUTF8(url));
        job->remoteName = wxString::FromUTF8(name);
        job->credentials = wxString::FromUTF8(credentials);
        job->confirm = CONFIRM_NONE;
        job->callback = &ReportLog::OnReport;
        job->callbackData = &log;
        job->serverId = 1;  // connection errors are retried per server
        return job;
    }
    // Waits for one more finished job of this task type than there were before it was added; a
    // timeout records a failure and returns the state the job has at that moment.
    TwJobState Run(TwTransferJob* job) {
        const size_t before = log.Finished(job->taskType).size();
        engine->AddJob(job);
        EXPECT_TRUE(log.WaitFinished(job->taskType, before + 1)) << "job " << job->jobNumber << " did not end";
        return job->getState();
    }

    std::unique_ptr<TwTransferEngine> engine = std::make_unique<TwTransferEngine>();
    ReportLog log{*engine};
    TempDir local{"ftp-faults"};
};

// Takes a copy of the commands the server has received and reports whether any of them starts with
// the prefix (rfind at position 0 can only match at the start).
bool Sent(const FaultFtpServer& server, const std::string& prefix) {
    const std::vector<std::string> commands = server.Commands();
    return std::any_of(commands.begin(), commands.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

// Counts, in the same copy, the commands that start with the prefix, so "STOR a" also matches
// "STOR ab".
size_t Count(const FaultFtpServer& server, const std::string& prefix) {
    const std::vector<std::string> commands = server.Commands();
    return static_cast<size_t>(
        std::count_if(commands.begin(), commands.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

// One fault scenario: the server's fault switches, the job's task and options, the state the job
// must end in, and a check of its side effects.
struct FaultRow {
    const char* name;
    std::vector<std::string> faults;
    int task;
    TwJobOptions flags;
    TwJobState expected;
    // Checks what the row is about once the job has ended.
    std::function<void(FaultFtpServer&, EngineFixture&, TwTransferJob*)> check;
};

const std::string& Payload() {
    // Built once on first use (seed 7, 512 KiB), so the job's data and every row's check compare
    // the same bytes.
    static const std::string payload = RandomBytes(512 * 1024, 7);
    return payload;
}

// Rows run against a server started with their faults; for uploads the local "file.bin" holds the
// payload, for downloads the server's does.
const FaultRow kRows[] = {
    {"DroppedUploadResumesFromTheServersSize", {"drop-data-once"}, TASK_PUT, OPT_PASSIVE, STATE_DONE,
     [](FaultFtpServer& server, EngineFixture& f, TwTransferJob* job) {
         EXPECT_TRUE(readFile(server.root() / "file.bin") == Payload());
         EXPECT_TRUE(Sent(server, "SIZE file.bin")) << "the resume asks the server what it has";
         EXPECT_TRUE(Sent(server, "APPE file.bin"));
         // After the drop the upload appends from the size the server reports, so fewer bytes than
         // the whole payload go over the wire.
         EXPECT_LT(job->bytesTransferred, static_cast<double>(Payload().size()));
         // The job must report STATE_QUEUED at least once in its state history.
         EXPECT_NE(std::find(f.log.States(job->jobNumber).begin(), f.log.States(job->jobNumber).end(), STATE_QUEUED),
                   f.log.States(job->jobNumber).end());
     }},
    {"DroppedDownloadResumesBehindTheLocalBytes", {"drop-data-once"}, TASK_GET, OPT_PASSIVE, STATE_DONE,
     [](FaultFtpServer& server, EngineFixture& f, TwTransferJob*) {
         EXPECT_TRUE(readFile(f.local / "file.bin") == Payload());
         EXPECT_TRUE(Sent(server, "REST ")) << "the second try continues";
         // The retry must start behind the bytes already saved locally, never back at zero.
         EXPECT_FALSE(Sent(server, "REST 0"));
     }},
    {"RefusedRenameUploadsDirectly", {"rename-550"}, TASK_PUT, OPT_PASSIVE | OPT_TEMP_NAME, STATE_DONE,
     [](FaultFtpServer& server, EngineFixture&, TwTransferJob*) {
         EXPECT_TRUE(readFile(server.root() / "file.bin") == Payload());
         EXPECT_FALSE(fs::exists(server.root() / ".#tw#file.bin"));
         // With a refused rename the temporary upload is followed by a direct STOR to the final
         // name, and no DELE is ever sent for it.
         EXPECT_TRUE(Sent(server, "STOR .#tw#file.bin"));
         EXPECT_TRUE(Sent(server, "STOR file.bin"));
         EXPECT_FALSE(Sent(server, "DELE file.bin")) << "nothing is deleted before an upload";
     }},
    {"RefusedActiveModeDownloadsPassively", {"refuse-active"}, TASK_GET, OPT_MODE_FALLBACK, STATE_DONE,
     [](FaultFtpServer& server, EngineFixture& f, TwTransferJob*) {
         EXPECT_TRUE(readFile(f.local / "file.bin") == Payload());
         // With OPT_MODE_FALLBACK the download first tries an active-mode command and then
         // switches to PASV.
         EXPECT_TRUE(Sent(server, "PORT") || Sent(server, "EPRT"));
         EXPECT_TRUE(Sent(server, "PASV"));
     }},
    {"RefusedActiveModeUploadsPassivelyFromTheStart", {"refuse-active"}, TASK_PUT, OPT_MODE_FALLBACK, STATE_DONE,
     [](FaultFtpServer& server, EngineFixture&, TwTransferJob*) {
         EXPECT_TRUE(readFile(server.root() / "file.bin") == Payload());
         EXPECT_TRUE(Sent(server, "PASV"));
     }},
    {"RefusedLoginIsNotRetried", {"login-530"}, TASK_GET, OPT_PASSIVE, STATE_FAILED,
     [](FaultFtpServer& server, EngineFixture& f, TwTransferJob* job) {
         // The refused login must be sent exactly once, end with libcurl's login-denied code, and
         // leave no local file behind.
         EXPECT_EQ(Count(server, "USER"), 1u);
         EXPECT_EQ(job->lastError, CURLE_LOGIN_DENIED);
         EXPECT_TRUE(job->resultText.Contains("login")) << job->resultText;
         EXPECT_FALSE(fs::exists(f.local / "file.bin"));
     }},
    {"ModificationTimeIsSetAfterUpload", {}, TASK_PUT, OPT_PASSIVE | OPT_SET_MODTIME, STATE_DONE,
     [](FaultFtpServer& server, EngineFixture&, TwTransferJob*) {
         // The MFMT argument is, in YYYYMMDDHHMMSS form, the same modification time the test body
         // gives the local file with utime, and the server file must then carry that time.
         EXPECT_TRUE(Sent(server, "MFMT 20210304050607 file.bin"));
         struct stat info {};
         ::stat((server.root() / "file.bin").c_str(), &info);
         EXPECT_EQ(info.st_mtime, 1614834367);
     }},
};

// Holds no state of its own; each row builds its server and EngineFixture inside the test body.
class FtpFaults : public ::testing::TestWithParam<FaultRow> {};

TEST_P(FtpFaults, EndsAsStated) {
    TraceCapture trace;
    const FaultRow& row = GetParam();
    FaultFtpServer server(row.faults);
    ASSERT_TRUE(server.Started()) << server.Log();
    EngineFixture f;
    const bool upload = row.task == TASK_PUT;
    // Uploads read the local payload and have their modification time set; downloads fetch the
    // server's copy into the same local name.
    if (upload) {
        writeFile(f.local / "file.bin", Payload());
        struct utimbuf when {1614834367, 1614834367};  // 2021-03-04 05:06:07 UTC
        ::utime((f.local / "file.bin").c_str(), &when);
    } else {
        server.Put("file.bin", Payload());
    }
    TwTransferJob* job = f.NewJob(PROTO_FTP, row.task, server.url(), "file.bin",
                                  server.user() + ":" + server.password(), row.flags);
    job->localPath = Str(f.local / "file.bin");
    // EXPECT rather than ASSERT, so the row's check still runs and shows what the job left behind.
    EXPECT_EQ(f.Run(job), row.expected) << job->resultText << "\n" << trace.All() << server.Log();
    row.check(server, f, job);
}

INSTANTIATE_TEST_SUITE_P(Rows, FtpFaults, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FtpFaults, CancelledJobOnASlowServerStopsWithinItsBound) {
    TraceCapture trace;
    FaultFtpServer server({"slow"});
    ASSERT_TRUE(server.Started());
    server.Put("file.bin", "x");
    EngineFixture f;
    TwTransferJob* job = f.NewJob(PROTO_FTP, TASK_GET, server.url(), "file.bin", server.user() + ":" + server.password(),
                                  OPT_PASSIVE);
    job->localPath = Str(f.local / "file.bin");
    f.engine->AddJob(job);
    const auto started = std::chrono::steady_clock::now();
    // Polls every 20 ms, for at most ten seconds, until a worker has picked the job up.
    while (job->getState() == STATE_QUEUED && std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Cancelled while the server still dawdles over the login.
    f.engine->CancelJob(job->jobNumber, false);
    // Once cancelled, the engine must have no active job within four seconds, even though the slow
    // server has not yet answered.
    EXPECT_TRUE(testing_support::runUntil([&] { return f.engine->GetActiveJobCount() == 0; },
                                          std::chrono::seconds(4)));
    EXPECT_EQ(job->getState(), STATE_KILLED) << job->resultText << trace.All();
    EXPECT_FALSE(fs::exists(f.local / "file.bin"));
}

// A job that replaces the server's "page.html" ("old page") with "new page",
// sent under a temporary name.
TwTransferJob* PageReplacement(const FaultFtpServer& server, EngineFixture& f) {
    // Both files have the same name, so the upload replaces the server's copy.
    server.Put("page.html", "old page");
    writeFile(f.local / "page.html", "new page");
    TwTransferJob* job = f.NewJob(PROTO_FTP, TASK_PUT, server.url(), "page.html",
                                  server.user() + ":" + server.password(), OPT_PASSIVE | OPT_TEMP_NAME);
    job->localPath = Str(f.local / "page.html");
    return job;
}

TEST(FtpFaults, ACancelAfterTheLastByteLetsTheNewFileTakeItsName) {
    TraceCapture trace;
    FaultFtpServer server({"slow-rename"});
    ASSERT_TRUE(server.Started()) << server.Log();
    EngineFixture f;
    TwTransferJob* job = PageReplacement(server, f);
    f.engine->AddJob(job);
    // Waits until the first half of the rename has gone out, so the cancel lands between RNFR and
    // RNTO.
    ASSERT_TRUE(testing_support::runUntil([&] { return Sent(server, "RNFR"); }, std::chrono::seconds(10)));
    // Cancelled while the server dawdles between the two halves of the rename.
    f.engine->CancelJob(job->jobNumber, false);
    EXPECT_TRUE(testing_support::runUntil([&] { return f.engine->GetActiveJobCount() == 0; },
                                          std::chrono::seconds(10)));
    // The rename still completes after the cancel: the page has the new contents and the temporary
    // file is gone.
    EXPECT_EQ(readFile(server.root() / "page.html"), "new page") << trace.All();
    EXPECT_FALSE(fs::exists(server.root() / ".#tw#page.html"));
}

TEST(FtpFaults, WhereARenameDoesNotReplaceTheOldFileIsSetAsideNeverOverwritten) {
    TraceCapture trace;
    FaultFtpServer server({"rename-no-replace"});
    ASSERT_TRUE(server.Started()) << server.Log();
    EngineFixture f;
    TwTransferJob* job = PageReplacement(server, f);
    // The old page is first renamed aside, then the temporary file is renamed to the page's name,
    // and finally the set-aside copy is removed; both helper names must be gone afterwards.
    EXPECT_EQ(f.Run(job), STATE_DONE) << job->resultText << trace.All() << server.Log();
    EXPECT_EQ(readFile(server.root() / "page.html"), "new page");
    EXPECT_TRUE(Sent(server, "RNTO .#tw-old#page.html"));
    EXPECT_FALSE(Sent(server, "STOR page.html")) << "the page is never written in place";
    EXPECT_FALSE(fs::exists(server.root() / ".#tw-old#page.html"));
    EXPECT_FALSE(fs::exists(server.root() / ".#tw#page.html"));
}

TEST(FtpFaults, ARenameRefusedForANestedFolderIsRetriedOneFolderAtATime) {
    struct Row {
        const char* fault;
        TwJobState expected;
        const char* kept;  // the name the file has afterwards
    };
    // In the first row the server refuses a nested folder change and the rename still succeeds; in
    // the second it refuses the rename itself, so the old name stays.
    for (const Row& row : {Row{"no-nested-cwd", STATE_DONE, "a/b/new.txt"},
                           Row{"rename-550", STATE_FAILED, "a/b/old.txt"}}) {
        SCOPED_TRACE(row.fault);
        TraceCapture trace;
        FaultFtpServer server({row.fault});
        ASSERT_TRUE(server.Started()) << server.Log();
        server.Put("a/b/old.txt", "contents");
        EngineFixture f;
        // The URL points at the nested folder; localPath holds the old name, relative to that
        // folder.
        TwTransferJob* job = f.NewJob(PROTO_FTP, TASK_RN, server.url("a/b/"), "new.txt",
                                      server.user() + ":" + server.password(), OPT_PASSIVE);
        job->localPath = "old.txt";
        EXPECT_EQ(f.Run(job), row.expected) << job->resultText << trace.All() << server.Log();
        EXPECT_EQ(readFile(server.root() / row.kept), "contents");
        // In both rows the rename is sent only once.
        EXPECT_EQ(Count(server, "RNFR"), 1u) << "a refusal that names no path is not retried";
    }
}

TEST(FtpFaults, AnEmptyHiddenListingFromTnftpdFailsWithAHint) {
    TraceCapture trace;
    FaultFtpServer server({"tnftpd"});
    ASSERT_TRUE(server.Started()) << server.Log();
    server.Put("file.txt", "x");
    EngineFixture f;
    // For TASK_RDIR the listing text arrives in resultText; with hidden files requested this
    // server answers with an empty listing, which must fail with a hint instead of passing as an
    // empty folder.
    TwTransferJob* hidden = f.NewJob(PROTO_FTP, TASK_RDIR, server.url(), "", server.user() + ":" + server.password(),
                                     OPT_PASSIVE | OPT_HIDDEN_FILES);
    EXPECT_EQ(f.Run(hidden), STATE_FAILED) << trace.All();
    EXPECT_TRUE(hidden->resultText.Contains("Received an empty directory listing")) << hidden->resultText;
    TwTransferJob* plain = f.NewJob(PROTO_FTP, TASK_RDIR, server.url(), "", server.user() + ":" + server.password(),
                                    OPT_PASSIVE);
    EXPECT_EQ(f.Run(plain), STATE_DONE) << trace.All();
    EXPECT_TRUE(plain->resultText.Contains("file.txt")) << plain->resultText;
}

// Sets the known_hosts path without writing the file, so the server's key starts out unknown
// unless a test writes or accepts one. The server is declared before the fixture and so is started
// first.
class SftpHostKey : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Started()) << server.Log();
        f.engine->SetKnownHostsFile(Str(f.local / "known_hosts"));
        server.Put("a.txt", "hello");
    }
    TwTransferJob* Get() {
        // Downloads "a.txt" from the server root, given as an absolute path with a trailing slash.
        TwTransferJob* job = f.NewJob(PROTO_SFTP, TASK_GET, server.url(server.root().string() + "/"), "a.txt",
                                      server.user() + ":" + server.password(), OPT_NONE);
        job->localPath = Str(f.local / "a.txt");
        return job;
    }
    SftpServer server;
    EngineFixture f;
};

TEST_F(SftpHostKey, UnknownKeyFailsWithItsFingerprintUntilAccepted) {
    TraceCapture trace;
    TwTransferJob* first = Get();
    ASSERT_EQ(f.Run(first), STATE_FAILED);
    // The failure text carries the key's SHA256 fingerprint, and offeredHostKey holds the exact
    // known_hosts line that accepting it would add.
    EXPECT_TRUE(first->resultText.Contains("SHA256:")) << first->resultText;
    EXPECT_EQ(first->offeredHostKey, wxString::FromUTF8(server.KnownHostsLine()));
    EXPECT_FALSE(fs::exists(f.local / "a.txt"));

    wxString error;
    // A download into memory says the same.
    TwTransferJob* buffer = f.NewJob(PROTO_SFTP, TASK_GETBUF, server.url(server.root().string() + "/"), "a.txt",
                                     server.user() + ":" + server.password(), OPT_NONE);
    ASSERT_EQ(f.Run(buffer), STATE_FAILED);
    EXPECT_TRUE(buffer->resultText.Contains("SHA256:")) << buffer->resultText;
    EXPECT_EQ(buffer->offeredHostKey, first->offeredHostKey);

    // Accepting the offered line writes it to known_hosts; the next job with the same settings
    // must then succeed.
    ASSERT_TRUE(TwSftpHostKeys::Accept(Str(f.local / "known_hosts"), first->offeredHostKey, &error)) << error;
    TwTransferJob* second = Get();
    ASSERT_EQ(f.Run(second), STATE_DONE) << second->resultText;
    EXPECT_EQ(readFile(f.local / "a.txt"), "hello");
}

TEST_F(SftpHostKey, ChangedKeyAlwaysFailsAndIsNotRetried) {
    TraceCapture trace;
    // known_hosts names a different key for this server, so the key the server presents conflicts
    // with the stored one.
    writeFile(f.local / "known_hosts", server.OtherKnownHostsLine() + "\n");
    TwTransferJob* job = Get();
    ASSERT_EQ(f.Run(job), STATE_FAILED);
    EXPECT_TRUE(job->resultText.Contains("differs")) << job->resultText;
    // A changed key is not offered for acceptance, the job is queued only once, and known_hosts is
    // left as written.
    EXPECT_TRUE(job->offeredHostKey.empty()) << "a changed key is never offered for acceptance";
    const std::vector<TwJobState> states = f.log.States(job->jobNumber);
    EXPECT_EQ(std::count(states.begin(), states.end(), STATE_QUEUED), 1) << "queued once, never again";
    EXPECT_EQ(readFile(f.local / "known_hosts"), server.OtherKnownHostsLine() + "\n");
}

TEST(SftpKeyLogin, APrivateKeyFileLogsInAndIsNeverLogged) {
    TraceCapture trace(true);
    SftpServer server(true);
    ASSERT_TRUE(server.Started()) << server.Log();
    EngineFixture f;
    writeFile(f.local / "known_hosts", server.KnownHostsLine() + "\n");
    f.engine->SetKnownHostsFile(Str(f.local / "known_hosts"));
    server.Put("a.txt", "hello");
    // Empty password after the colon, so only the key file can log in.
    auto get = [&](const fs::path& key, int serverId) {
        TwTransferJob* job = f.NewJob(PROTO_SFTP, TASK_GETBUF, server.url(server.root().string() + "/"), "a.txt",
                                      server.user() + ":", OPT_NONE);
        job->sshKeyFile = Str(key);
        job->serverId = serverId;  // another server id: a login of its own, not the last job's connection
        f.Run(job);
        return job;
    };
    const TwTransferJob* good = get(server.clientKey(), 1);
    ASSERT_EQ(good->getState(), STATE_DONE) << good->resultText << server.Log();
    EXPECT_EQ(good->resultText, "hello");
    // The key file's path must never appear in the captured trace.
    EXPECT_FALSE(trace.Contains(server.clientKey().string()));

    // A fresh key the server does not know, generated without a passphrase; the login with it must
    // fail with libcurl's login-denied code.
    ASSERT_EQ(std::system(("ssh-keygen -q -t ed25519 -N '' -f '" + (f.local / "stranger").string() + "'").c_str()), 0);
    const TwTransferJob* stranger = get(f.local / "stranger", 2);
    EXPECT_EQ(stranger->getState(), STATE_FAILED);
    EXPECT_EQ(stranger->lastError, CURLE_LOGIN_DENIED) << stranger->resultText;
}

// Counts password logins in the server log; each search resumes one character past the last match,
// so every occurrence is counted once.
size_t Logins(const SftpServer& server) {
    const std::string log = server.Log();
    size_t count = 0;
    for (size_t at = log.find("Accepted password"); at != std::string::npos; at = log.find("Accepted password", at + 1))
        ++count;
    return count;
}

TEST(EngineWorkers, AnIdleWorkerKeepsItsConnectionAndABurstGetsMoreWorkers) {
    SftpServer server;
    ASSERT_TRUE(server.Started()) << server.Log();
    EngineFixture f;
    writeFile(f.local / "known_hosts", server.KnownHostsLine() + "\n");
    f.engine->SetKnownHostsFile(Str(f.local / "known_hosts"));
    // At most four workers, so the burst below can spread over more than one connection.
    f.engine->SetMaxThreadNumber(4);
    f.engine->SetThreadNumber(1, 4);
    server.Put("a.txt", "hello");
    auto job = [&] {
        return f.NewJob(PROTO_SFTP, TASK_GETBUF, server.url(server.root().string() + "/"), "a.txt",
                        server.user() + ":" + server.password(), OPT_NONE);
    };
    ASSERT_EQ(f.Run(job()), STATE_DONE);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the worker waits idle
    ASSERT_EQ(f.Run(job()), STATE_DONE);
    // Two jobs run one after another with a pause between them must share one login: the idle
    // worker kept its connection.
    EXPECT_EQ(Logins(server), 1u) << server.Log();

    for (int i = 0; i < 8; ++i) f.engine->AddJob(job());
    // Two earlier jobs plus the eight of the burst make ten finished GETBUF jobs.
    ASSERT_TRUE(f.log.WaitFinished(TASK_GETBUF, 10));
    EXPECT_GT(Logins(server), 1u) << "jobs queued at once while one worker waited ran on one connection";
}

}  // namespace

TEST(FtpFaults, RetriesAndFallbacksRepeatNothingTheFirstTryLeft) {
    TraceCapture trace;
    FaultFtpServer server({"drop-stor-once", "refuse-active"});
    ASSERT_TRUE(server.Started()) << server.Log();
    server.Put("listed.bin", "x");
    EngineFixture f;
    const std::string login = server.user() + ":" + server.password();

    // The dropped upload is retried with the same (empty) text, never with
    // the first try's error.
    TwTransferJob* empty = f.NewJob(PROTO_FTP, TASK_PUTBUF, server.url(), "empty.txt", login, OPT_PASSIVE);
    ASSERT_EQ(f.Run(empty), STATE_DONE) << empty->resultText << trace.All();
    EXPECT_EQ(Count(server, "STOR empty.txt"), 2u);
    EXPECT_EQ(readFile(server.root() / "empty.txt"), "");

    // A listing that falls back from active to passive mode is listed once.
    TwTransferJob* listing = f.NewJob(PROTO_FTP, TASK_RDIR, server.url(), "", login, OPT_MODE_FALLBACK);
    ASSERT_EQ(f.Run(listing), STATE_DONE) << listing->resultText;
    EXPECT_TRUE(Sent(server, "PASV"));
    const std::string text(listing->resultText.utf8_str());
    EXPECT_NE(text.find("listed.bin"), std::string::npos) << text;
    // The name's first and last positions must be equal, so the file is listed once and the failed
    // active try adds nothing to the text.
    EXPECT_EQ(text.find("listed.bin"), text.rfind("listed.bin")) << text;
}

TEST(FtpFaults, ANonAsciiLocalFileUploadsInTheCLocale) {
    FaultFtpServer server;
    ASSERT_TRUE(server.Started()) << server.Log();
    EngineFixture f;
    const std::string name = "\xC3\xA9t\xC3\xA9.bin";  // été.bin
    writeFile(f.local / name, "summer");
    // The C locale is in force while the job is created and run, so the non-ASCII name must
    // survive without the UTF-8 locale.
    ScopedLocale locale("C");
    TwTransferJob* put = f.NewJob(PROTO_FTP, TASK_PUT, server.url(), name, server.user() + ":" + server.password(),
                                  OPT_PASSIVE | OPT_SET_MODTIME | OPT_TEMP_NAME);
    put->localPath = Str(f.local / name);
    ASSERT_EQ(f.Run(put), STATE_DONE) << put->resultText;
    EXPECT_EQ(readFile(server.root() / name), "summer");
    EXPECT_TRUE(Sent(server, "MFMT "));
}

TEST(FtpFaults, ARefusedConnectionSaysSoInWords) {
    EngineFixture f;
    const int port = testing_support::FreeLoopbackPort();  // nobody listens
    TwTransferJob* put = f.NewJob(PROTO_FTP, TASK_PUTBUF, "ftp://127.0.0.1:" + std::to_string(port) + "/", "a.txt",
                                  "ann:pw", OPT_PASSIVE);
    // Preset text to send; after the failure resultText holds the error, which must read as words
    // mentioning the connection, with no hexadecimal code.
    put->resultText = "text";
    ASSERT_EQ(f.Run(put), STATE_FAILED);
    const std::string text(put->resultText.utf8_str());
    EXPECT_EQ(text.find("0x"), std::string::npos) << text;
    EXPECT_NE(text.find("connect"), std::string::npos) << text;
}
