// Uploads through the transfer engine over FTP (vsftpd) and SFTP (OpenSSH)
// against the same uploads made by one curl process with a reused
// connection, to the same loopback servers in the same run: 200 files of
// 64 KB and 5 files of 50 MB. Prints "ratio engine/curl ..." and, for SFTP,
// "ratio engine/sftp-b ..." against OpenSSH's sftp in batch mode. Needs root
// (the servers log in a throwaway system user); build in Release.
#include "FileServers.h"
#include "TwTraceLog.h"
#include "UploadTiming.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

double RunEngine(const std::vector<fs::path>& files, TwProtocol protocol, const std::string& folderUrl,
                 const std::string& credentials, const fs::path& knownHosts) {
    TwTransferEngine engine;
    engine.SetJobPause(std::chrono::milliseconds(0));
    engine.SetKnownHostsFile(wxString::FromUTF8(knownHosts.string()));
    return bench::TimeEngineUploads(engine, files, [&](TwTransferJob& job) {
        job.flags = OPT_PASSIVE;
        job.protocol = protocol;
        job.setRemoteUrl(wxString::FromUTF8(folderUrl));
        job.credentials = wxString::FromUTF8(credentials);
    });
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
    return bench::TimeCommand(command);
}

// A server for one round: the fixtures end by themselves after two minutes.
struct Target {
    std::unique_ptr<FileServer> server;
    TwProtocol protocol = PROTO_FTP;
    std::string folderUrl;
    fs::path knownHosts;  // SFTP only
};

Target MakeTarget(TwProtocol protocol, const fs::path& dir) {
    Target target;
    target.protocol = protocol;
    if (protocol == PROTO_SFTP) {
        auto sftp = std::make_unique<SftpServer>(/*clientKey=*/true);
        target.knownHosts = dir / "known_hosts";
        writeFile(target.knownHosts, sftp->KnownHostsLine() + "\n");
        // curl reads ~/.ssh/known_hosts: HOME points at the bench folder.
        writeFile(dir / ".ssh" / "known_hosts", sftp->KnownHostsLine() + "\n");
        target.folderUrl = sftp->url(sftp->root().string() + "/");
        target.server = std::move(sftp);
    } else {
        auto ftp = std::make_unique<VsftpdServer>();
        target.folderUrl = ftp->url();
        target.server = std::move(ftp);
    }
    return target;
}

// OpenSSH's sftp in batch mode: one connection, one "put" per file.
double RunSftpBatch(const std::vector<fs::path>& files, const Target& target, const fs::path& dir) {
    const auto& server = static_cast<const SftpServer&>(*target.server);
    const fs::path batch = dir / "sftp.batch";
    {
        std::ofstream out(batch);
        out << "cd \"" << server.root().string() << "\"\n";
        for (const fs::path& file : files) out << "put \"" << file.string() << "\"\n";
    }
    return bench::TimeCommand("sftp -q -b '" + batch.string() + "' -i '" + server.clientKey().string() + "' -P " +
                              std::to_string(server.port()) + " -o UserKnownHostsFile='" +
                              target.knownHosts.string() +
                              "' -o StrictHostKeyChecking=yes -o BatchMode=yes " + server.user() +
                              "@127.0.0.1 > /dev/null");
}

bool Compare(const char* label, const std::vector<fs::path>& files, TwProtocol protocol, const fs::path& dir) {
    double engine = 1e9, curl = 1e9, sftp = 1e9;
    // Best of three, alternating, so that a busy machine hurts all alike.
    for (int round = 0; round < 3; ++round) {
        Target target = MakeTarget(protocol, dir);
        if (!target.server->Started()) return false;
        const std::string credentials = target.server->user() + ":" + target.server->password();
        engine = std::min(engine, RunEngine(files, protocol, target.folderUrl, credentials, target.knownHosts));
        curl = std::min(curl, RunCurl(files, target.folderUrl, credentials, dir, target.knownHosts));
        if (protocol == PROTO_SFTP) sftp = std::min(sftp, RunSftpBatch(files, target, dir));
    }
    std::printf("%s: engine %.3fs, curl %.3fs\n", label, engine, curl);
    std::printf("ratio engine/curl %s: %.2f\n", label, engine / curl);
    if (protocol == PROTO_SFTP) {
        std::printf("%s: sftp -b %.3fs\n", label, sftp);
        std::printf("ratio engine/sftp-b %s: %.2f\n", label, engine / sftp);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx(argc, argv);
    TwTraceLog::GetInstance()->Init(false, nullptr, "bench", "", true, false, false);
    TempDir dir("engine-file-bench");
    const auto small = bench::MakeFiles(dir.path(), "s", 200, 64 * 1024);
    const auto large = bench::MakeFiles(dir.path(), "l", 5, 50 * 1024 * 1024);

    const bool ok = Compare("ftp small", small, PROTO_FTP, dir.path()) && Compare("ftp large", large, PROTO_FTP, dir.path()) &&
                    Compare("sftp small", small, PROTO_SFTP, dir.path()) &&
                    Compare("sftp large", large, PROTO_SFTP, dir.path());
    if (!ok) std::fprintf(stderr, "a server did not start\n");
    TwTraceLog::ReleaseInstance();
    return ok ? 0 : 1;
}
