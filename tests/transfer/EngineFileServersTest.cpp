// The engine's FTP, FTPS and SFTP commands against real servers on loopback.
#include "FileServerJobs.h"
#include "TraceCapture.h"
#include "TwSftpHostKeys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using testing_support::FileServer;
using testing_support::FtpSecurity;
using testing_support::readFile;
using testing_support::SftpServer;
using testing_support::TempDir;
using testing_support::VsftpdServer;
using testing_support::writeFile;

namespace {

// One parameter row: the name becomes the test's suffix, through the lambda given to
// INSTANTIATE_TEST_SUITE_P, and the security setting is passed only to the FTP server.
struct ProtocolCase {
    const char* name;
    TwProtocol protocol;
    FtpSecurity security;
};

// Starts one server per test for the row's protocol and points a fresh engine at it, so every job
// sees an empty server root apart from what the test puts there.
class RemoteFiles : public ::testing::TestWithParam<ProtocolCase> {
protected:
    void SetUp() override {
        const ProtocolCase& row = GetParam();
        // For SFTP the server's key goes into known_hosts before the engine is told to use that
        // file, so the host key check passes; the folder URL is the server root's absolute path
        // with a trailing slash.
        if (row.protocol == PROTO_SFTP) {
            auto sftp = std::make_unique<SftpServer>();
            writeFile(local / "known_hosts", sftp->KnownHostsLine() + "\n");
            folderUrl = sftp->url(sftp->root().string() + "/");
            server = std::move(sftp);
        } else {
            auto ftp = std::make_unique<VsftpdServer>(row.security);
            folderUrl = ftp->url();
            server = std::move(ftp);
        }
        // A failed start stops SetUp here, before the engine exists, which is why TearDown checks
        // engine before cleaning up.
        ASSERT_TRUE(server->Started()) << server->Log();
        engine = std::make_unique<TwTransferEngine>();
        // No pause between jobs, so each queued job starts at once and the waits stay short.
        engine->SetJobPause(std::chrono::milliseconds(0));
        engine->SetCaFile(Str(testing_support::SharedCertificates().ca()));
        engine->SetKnownHostsFile(Str(local / "known_hosts"));
        engine->SetConnectTimeout(5);
        engine->SetLowSpeedLimit(1, 10);
        log = std::make_unique<ReportLog>(*engine);
    }
    void TearDown() override {
        // Jobs are cleaned up while the engine still exists; the engine is reset only afterwards.
        if (engine) CleanUpJobs(*engine, *log);
        engine.reset();
    }

    // Allocates with new and hands back a raw pointer; the job is given to the engine by Run or
    // AddJob and freed by CleanUpJobs in TearDown. CONFIRM_NONE means no job ever stops to ask
    // about an existing target.
    TwTransferJob* NewJob(int task, const std::string& name, TwJobOptions flags = OPT_PASSIVE) {
        auto* job = new TwTransferJob(engine->TakeJobNumber(), nullptr, flags);
        job->taskType = task;
        job->protocol = GetParam().protocol;
        job->setRemoteUrl(wxString::FromUTF8(folderUrl));
        job->remoteName = wxString::FromUTF8(name);
        job->credentials = wxString::FromUTF8(server->user() + ":" + server->password());
        job->confirm = CONFIRM_NONE;
        job->callback = &ReportLog::OnReport;
        job->callbackData = log.get();
        return job;
    }
    // Runs one job to its end; its final state.
    TwJobState Run(TwTransferJob* job) {
        // The log keeps every finished job of a task type for the whole test, so the wait is for
        // one more than were finished before, not for a count of one. If the wait times out, the
        // failure is recorded and whatever state the job has then is returned.
        const size_t before = log->Finished(job->taskType).size();
        engine->AddJob(job);
        EXPECT_TRUE(log->WaitFinished(job->taskType, before + 1)) << "job " << job->jobNumber << " did not end";
        return job->getState();
    }
    // SFTP renames are given absolute paths under the server root; FTP renames use names relative
    // to the login folder.
    std::string SftpPath(const std::string& name) const { return server->root().string() + "/" + name; }

    // Constructed before SetUp runs, so the SFTP branch can write known_hosts into it.
    TempDir local{"remote-files"};
    std::unique_ptr<FileServer> server;
    std::string folderUrl;
    std::unique_ptr<TwTransferEngine> engine;
    std::unique_ptr<ReportLog> log;
};

// The steps share server state: "up load.bin" holds the second upload's bytes when the rename
// runs, and "remote.bin" is reused by the download resume, so reordering steps changes what later
// checks see.
TEST_P(RemoteFiles, FilesFoldersAndResumes) {
    TraceCapture trace;
    const bool sftp = GetParam().protocol == PROTO_SFTP;
    // 300 KiB of bytes from seed 1; the resume figures below are fractions of this size.
    const std::string payload = RandomBytes(300 * 1024, 1);
    writeFile(local / "payload.bin", payload);

    // Upload, then upload over it under a temporary name.
    TwTransferJob* put = NewJob(TASK_PUT, "up load.bin");
    put->localPath = Str(local / "payload.bin");
    ASSERT_EQ(Run(put), STATE_DONE) << put->resultText << trace.All();
    EXPECT_EQ(readFile(server->root() / "up load.bin"), payload);
    const std::string second = RandomBytes(1000, 2);
    writeFile(local / "second.bin", second);
    TwTransferJob* replace = NewJob(TASK_PUT, "up load.bin", OPT_PASSIVE | OPT_TEMP_NAME);
    replace->localPath = Str(local / "second.bin");
    ASSERT_EQ(Run(replace), STATE_DONE) << replace->resultText;
    EXPECT_EQ(readFile(server->root() / "up load.bin"), second);
    // The temporary name must be gone once the upload has taken its final name.
    EXPECT_FALSE(fs::exists(server->root() / ".#tw#up load.bin"));

    // Download keeps the server's modification time.
    server->Put("remote.bin", payload);
    struct utimbuf old {1577880000, 1577880000};  // 2020-01-01 12:00 UTC
    ::utime((server->root() / "remote.bin").c_str(), &old);
    TwTransferJob* get = NewJob(TASK_GET, "remote.bin", OPT_PASSIVE | OPT_KEEP_MODTIME);
    get->localPath = Str(local / "got.bin");
    ASSERT_EQ(Run(get), STATE_DONE) << get->resultText;
    EXPECT_EQ(readFile(local / "got.bin"), payload);
    struct stat info {};
    ::stat((local / "got.bin").c_str(), &info);
    EXPECT_EQ(info.st_mtime, 1577880000);

    // Resumes continue behind what the other side already has.
    server->Put("resume.bin", payload.substr(0, 100 * 1024));
    TwTransferJob* resumeUp = NewJob(TASK_PUT, "resume.bin");
    resumeUp->localPath = Str(local / "payload.bin");
    // -1 asks for a resume from what the server already has: it holds 100 KiB of the 300 KiB, so
    // 200 KiB are sent, as the check two lines down expects.
    resumeUp->resumePos = -1;
    ASSERT_EQ(Run(resumeUp), STATE_DONE) << resumeUp->resultText;
    EXPECT_EQ(readFile(server->root() / "resume.bin"), payload);
    EXPECT_EQ(resumeUp->bytesTransferred, 200.0 * 1024);
    writeFile(local / "partial.bin", payload.substr(0, 50 * 1024));
    // "remote.bin" holds the full payload and the local file has 50 KiB, so 300 − 50 = 250 KiB are
    // fetched.
    TwTransferJob* resumeDown = NewJob(TASK_GET, "remote.bin");
    resumeDown->localPath = Str(local / "partial.bin");
    resumeDown->resumePos = -1;
    ASSERT_EQ(Run(resumeDown), STATE_DONE) << resumeDown->resultText;
    EXPECT_EQ(readFile(local / "partial.bin"), payload);
    EXPECT_EQ(resumeDown->bytesTransferred, 250.0 * 1024);

    // Information, rename and delete.
    TwTransferJob* info1 = NewJob(TASK_INFO, "remote.bin");
    ASSERT_EQ(Run(info1), STATE_DONE) << info1->resultText;
    // 4 is the status this test expects for a file that exists, and 2, below, for one that does
    // not.
    EXPECT_EQ(info1->targetStatus, 4);
    EXPECT_EQ(info1->fileSize, static_cast<int64_t>(payload.size()));
    TwTransferJob* missing = NewJob(TASK_INFO, "nothing.bin");
    ASSERT_EQ(Run(missing), STATE_DONE) << missing->resultText;
    EXPECT_EQ(missing->targetStatus, 2);
    // A rename replaces what has the new name (an SFTP server refuses that
    // on its own), and leaves nothing set aside.
    server->Put("renamed.bin", "old");
    // The remote name is the new name and localPath holds the old name; after the rename
    // "renamed.bin" must hold the replaced upload's bytes, not "old".
    TwTransferJob* rename = NewJob(TASK_RN, sftp ? SftpPath("renamed.bin") : "renamed.bin");
    rename->localPath = wxString::FromUTF8(sftp ? SftpPath("up load.bin") : "up load.bin");
    ASSERT_EQ(Run(rename), STATE_DONE) << rename->resultText;
    EXPECT_EQ(readFile(server->root() / "renamed.bin"), second);
    EXPECT_FALSE(fs::exists(server->root() / "up load.bin"));
    EXPECT_FALSE(fs::exists(server->root() / ".#tw-old#renamed.bin"));
    // A name is deleted exactly as given: blanks around it, '#' and '%' in it.
    server->Put(" a #1 100%.bin ", "spaced");
    server->Put("a #1 100%.bin", "plain");
    for (const char* name : {"renamed.bin", " a #1 100%.bin "}) {
        TwTransferJob* dele = NewJob(TASK_DELE, name);
        ASSERT_EQ(Run(dele), STATE_DONE) << name << ": " << dele->resultText;
        EXPECT_FALSE(fs::exists(server->root() / name)) << name;
    }
    EXPECT_EQ(readFile(server->root() / "a #1 100%.bin"), "plain");

    // Folders: made, seen when made again, removed.
    TwTransferJob* mkd = NewJob(TASK_MKD, "new dir");
    ASSERT_EQ(Run(mkd), STATE_DONE) << mkd->resultText << trace.All();
    EXPECT_TRUE(fs::is_directory(server->root() / "new dir"));
    TwTransferJob* again = NewJob(TASK_MKD, "new dir");
    ASSERT_EQ(Run(again), STATE_DONE);
    // Making an existing folder again still ends in STATE_DONE, with the result text reporting
    // that it already exists.
    EXPECT_TRUE(again->resultText.Contains("already exists")) << again->resultText;
    TwTransferJob* rmd = NewJob(TASK_RMD, "new dir");
    ASSERT_EQ(Run(rmd), STATE_DONE) << rmd->resultText;
    EXPECT_FALSE(fs::exists(server->root() / "new dir"));

    // A folder tree up and down; links are neither followed nor removed
    // through.
    writeFile(local / "tree" / "a.txt", "a");
    writeFile(local / "tree" / "sub" / "b.txt", "bb");
    writeFile(local / "tree" / "no #2 at 100%" / "c #3.txt", "ccc");
    writeFile(local / "tree" / ".hidden", "h");
    // The link points outside the tree; the folder upload must skip it, just as it skips the
    // hidden file.
    fs::create_directory_symlink("/etc", local / "tree" / "etc-link");
    TwTransferJob* putFolder = NewJob(TASK_PUTFOLDER, "tree");
    putFolder->localPath = Str(local / "tree");
    ASSERT_EQ(Run(putFolder), STATE_DONE) << putFolder->resultText;
    // The folder job can end before its file uploads do: three earlier single uploads (put,
    // replace, resumeUp) plus one per visible file in the tree (a, b, c) make six.
    ASSERT_TRUE(log->WaitFinished(TASK_PUT, 3 + 3));
    EXPECT_EQ(readFile(server->root() / "tree" / "a.txt"), "a");
    EXPECT_EQ(readFile(server->root() / "tree" / "sub" / "b.txt"), "bb");
    EXPECT_EQ(readFile(server->root() / "tree" / "no #2 at 100%" / "c #3.txt"), "ccc");
    EXPECT_FALSE(fs::exists(server->root() / "tree" / ".hidden"));
    EXPECT_FALSE(fs::exists(server->root() / "tree" / "etc-link"));

    server->MakeFolder("keep");
    server->Put("keep/precious.txt", "keep me");
    // A link inside the remote tree to a folder outside it: the download must not copy it and the
    // recursive removal must not delete through it.
    fs::create_directory_symlink(server->root() / "keep", server->root() / "tree" / "keep-link");
    TwTransferJob* getFolder = NewJob(TASK_GETFOLDER, "tree");
    getFolder->localPath = Str(local / "down");
    ASSERT_EQ(Run(getFolder), STATE_DONE) << getFolder->resultText;
    // Two earlier downloads (get, resumeDown) plus the tree's three files.
    ASSERT_TRUE(log->WaitFinished(TASK_GET, 2 + 3));
    EXPECT_EQ(readFile(local / "down" / "a.txt"), "a");
    EXPECT_EQ(readFile(local / "down" / "sub" / "b.txt"), "bb");
    EXPECT_EQ(readFile(local / "down" / "no #2 at 100%" / "c #3.txt"), "ccc");
    EXPECT_FALSE(fs::exists(local / "down" / "keep-link"));

    TwTransferJob* remove = NewJob(TASK_RMD_RECURSIVE, "tree");
    ASSERT_EQ(Run(remove), STATE_DONE) << remove->resultText;
    EXPECT_FALSE(fs::exists(server->root() / "tree"));
    EXPECT_EQ(readFile(server->root() / "keep" / "precious.txt"), "keep me");
    // The recursive removal reports its progress as complete when it ends.
    EXPECT_EQ(remove->bytesDone, remove->bytesTotal);
}

// Four rows; the SFTP row's FtpSecurity is never used, since SetUp starts an SftpServer for it.
INSTANTIATE_TEST_SUITE_P(Servers, RemoteFiles,
                         ::testing::Values(ProtocolCase{"Ftp", PROTO_FTP, FtpSecurity::Plain},
                                           ProtocolCase{"FtpsExplicit", PROTO_FTPS_EXPLICIT_TLS,
                                                        FtpSecurity::ExplicitTls},
                                           ProtocolCase{"FtpsImplicit", PROTO_FTPS_IMPLICIT, FtpSecurity::ImplicitTls},
                                           ProtocolCase{"Sftp", PROTO_SFTP, FtpSecurity::Plain}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Reports every job as needing confirmation, so any job that finds an existing target has to wait
// for an answer.
class AskingEngine : public TwTransferEngine {
public:
    bool NeedsConfirmation(TwTransferJob*) override { return true; }
};

TEST(RemoteConflicts, AnExistingTargetWaitsForTheOwner) {
    TraceCapture trace;
    VsftpdServer server;
    ASSERT_TRUE(server.Started()) << server.Log();
    server.Put("there.txt", "old");
    TempDir local("remote-conflicts");
    writeFile(local / "new.txt", "new");
    AskingEngine engine;
    engine.SetJobPause(std::chrono::milliseconds(0));
    ReportLog log(engine);
    auto job = [&](const std::string& name) {
        auto* record = new TwTransferJob(engine.TakeJobNumber(), nullptr, OPT_PASSIVE);
        record->taskType = TASK_PUT;
        record->protocol = PROTO_FTP;
        record->setRemoteUrl(wxString::FromUTF8(server.url()));
        record->remoteName = wxString::FromUTF8(name);
        record->localPath = Str(local / "new.txt");
        record->credentials = wxString::FromUTF8(server.user() + ":" + server.password());
        // CONFIRM_CHECK makes the engine look at the target first; only the job whose target
        // exists is then set to wait.
        record->confirm = CONFIRM_CHECK;
        record->callback = &ReportLog::OnReport;
        record->callbackData = &log;
        return record;
    };
    TwTransferJob* existing = job("there.txt");
    TwTransferJob* fresh = job("fresh.txt");
    engine.AddJob(existing);
    engine.AddJob(fresh);
    // Only the upload to the new name can finish; the other stays waiting for an answer.
    ASSERT_TRUE(log.WaitFinished(TASK_PUT, 1));
    EXPECT_EQ(fresh->getState(), STATE_DONE);
    EXPECT_EQ(readFile(server.root() / "fresh.txt"), "new");
    // Polls for up to ten seconds until the existing target's job has been switched to asking.
    EXPECT_TRUE(testing_support::runUntil([&] { return existing->confirm == CONFIRM_ASK; }, std::chrono::seconds(10)));
    EXPECT_EQ(existing->targetStatus, 4);
    // 3 is the length of "old", the size of the file already on the server.
    EXPECT_EQ(existing->fileSize, 3);
    EXPECT_EQ(readFile(server.root() / "there.txt"), "old") << "nothing is sent before the owner answers";
    unsigned long waiting = 0;
    // The waiting job is found in the queue by its CONFIRM_ASK state.
    EXPECT_TRUE(engine.GetFromQ(&waiting, CONFIRM_ASK));
    EXPECT_EQ(waiting, existing->jobNumber);
    // Cancelled without an answer, so "there.txt" is never overwritten.
    engine.CancelJob(existing->jobNumber, false);
    CleanUpJobs(engine, log);  // the waiting job reported its queueing: it is freed too
}

}  // namespace
