// Uploads through the transfer engine over FTP (vsftpd) and SFTP (OpenSSH)
// against the same uploads made by one curl process with a reused
// connection, to the same loopback servers in the same run: 200 files of
// 64 KB and 5 files of 50 MB. Prints "ratio engine/curl ...". Needs root
// (the servers log in a throwaway system user); build in Release.
#include "FileServers.h"
#include "FtpWorkerEngine.h"
#include "TraceSystem.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace testing_support;

namespace {

struct Tally {
    std::mutex lock;
    std::condition_variable ended;
    int expected = 0;
    int finished = 0;
    int failed = 0;
};

void OnReport(unsigned long, void* data) {
    auto* job = static_cast<ftpWorkerMsg*>(data);
    const StateType state = job->getState();
    if (!IsFinalState(state)) return;
    auto* tally = reinterpret_cast<Tally*>(job->clientValue);
    bool last = false;
    {
        std::lock_guard<std::mutex> guard(tally->lock);
        tally->failed += state != STATE_DONE;
        last = ++tally->finished == tally->expected;
    }
    if (last) tally->ended.notify_all();
}

double RunEngine(const std::vector<fs::path>& files, EFtpWorkerProtocols protocol, const std::string& folderUrl,
                 const std::string& credentials, const fs::path& knownHosts) {
    FtpWorkerEngine engine;
    engine.SetJobPause(std::chrono::milliseconds(0));
    engine.SetKnownHostsFile(wxString::FromUTF8(knownHosts.string()));
    Tally tally;
    tally.expected = static_cast<int>(files.size());
    const auto start = Clock::now();
    for (const fs::path& file : files) {
        auto* job = new ftpWorkerMsg(engine.TakeJobNumber(), nullptr, OPT_PASSIVE);
        job->taskType = TASK_PUT;
        job->protocol = protocol;
        job->confirm = CONFIRM_NONE;
        job->serverId = 1;
        job->setRemoteUrl(wxString::FromUTF8(folderUrl));
        job->remoteName = wxString::FromUTF8(file.filename().string());
        job->localPath = wxString::FromUTF8(file.string());
        job->credentials = wxString::FromUTF8(credentials);
        job->clientValue = reinterpret_cast<long>(&tally);
        job->callbackData = job;
        job->callback = &OnReport;
        engine.AddJob(job);
    }
    std::unique_lock<std::mutex> guard(tally.lock);
    tally.ended.wait(guard, [&] { return tally.finished == tally.expected; });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (tally.failed) std::fprintf(stderr, "engine: %d uploads failed\n", tally.failed);
    return seconds;
}

// One curl process for all files; the password stays in a 0600 config file.
double RunCurl(const std::vector<fs::path>& files, const std::string& folderUrl, const std::string& credentials,
               const fs::path& dir, const fs::path& knownHosts) {
    const fs::path config = dir / "curl.cfg";
    {
        std::ofstream out(config);
        out << "user = \"" << credentials << "\"\n";
        for (const fs::path& file : files) {
            out << "upload-file = \"" << file.string() << "\"\n";
            out << "url = \"" << folderUrl << file.filename().string() << "\"\n";
        }
    }
    fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write);
    std::string command = "curl -s -S --ftp-pasv --disable-epsv -K '" + config.string() + "'";
    if (!knownHosts.empty()) command = "HOME='" + dir.string() + "' " + command;
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "curl failed\n");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<fs::path> MakeFiles(const fs::path& dir, const std::string& prefix, int count, size_t size) {
    std::vector<fs::path> files;
    const std::string content(size, 'z');
    for (int i = 0; i < count; ++i) {
        files.push_back(dir / (prefix + std::to_string(i) + ".bin"));
        std::ofstream(files.back(), std::ios::binary) << content;
    }
    return files;
}

void Compare(const char* label, const std::vector<fs::path>& files, EFtpWorkerProtocols protocol,
             const std::string& folderUrl, const std::string& credentials, const fs::path& dir,
             const fs::path& knownHosts, bool curlKnowsHosts) {
    double engine = 1e9, curl = 1e9;
    // Best of three, alternating, so that a busy machine hurts both alike.
    for (int round = 0; round < 3; ++round) {
        engine = std::min(engine, RunEngine(files, protocol, folderUrl, credentials, knownHosts));
        curl = std::min(curl, RunCurl(files, folderUrl, credentials, dir, curlKnowsHosts ? knownHosts : fs::path()));
    }
    std::printf("%s: engine %.3fs, curl %.3fs\n", label, engine, curl);
    std::printf("ratio engine/curl %s: %.2f\n", label, engine / curl);
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx(argc, argv);
    TraceSystem::GetInstance()->Init(false, nullptr, "bench", "", true, false, false);
    TempDir dir("engine-file-bench");
    const auto small = MakeFiles(dir.path(), "s", 200, 64 * 1024);
    const auto large = MakeFiles(dir.path(), "l", 5, 50 * 1024 * 1024);

    // A fresh server for each comparison: the fixtures end by themselves
    // after two minutes.
    for (const auto& [label, files] : {std::pair{"ftp small", &small}, std::pair{"ftp large", &large}}) {
        VsftpdServer ftp;
        if (!ftp.Started()) return std::fprintf(stderr, "vsftpd did not start\n"), 1;
        Compare(label, *files, PROTO_FTP, ftp.url(), ftp.user() + ":" + ftp.password(), dir.path(), {}, false);
    }
    for (const auto& [label, files] : {std::pair{"sftp small", &small}, std::pair{"sftp large", &large}}) {
        SftpServer sftp;
        if (!sftp.Started()) return std::fprintf(stderr, "sshd did not start\n"), 1;
        const fs::path knownHosts = dir / "known_hosts";
        writeFile(knownHosts, sftp.KnownHostsLine() + "\n");
        // curl reads ~/.ssh/known_hosts: HOME points at the bench folder.
        writeFile(dir / ".ssh" / "known_hosts", sftp.KnownHostsLine() + "\n");
        Compare(label, *files, PROTO_SFTP, sftp.url(sftp.root().string() + "/"), sftp.user() + ":" + sftp.password(),
                dir.path(), knownHosts, true);
    }
    TraceSystem::ReleaseInstance();
    return 0;
}
