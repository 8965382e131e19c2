/*
 * Benchmarks publishing to local test servers with TwServerUpload against rsync and lftp.
 * runServerRows starts an sshd with a client key and writes a known_hosts file. Each round it
 * times our upload with the default connection count and with one connection, then rsync and lftp
 * mirror, each side twice (first and unchanged) into its own new folder. runSessionLimitedRows
 * starts a vsftpd allowing two sessions per address and times only first publishes, ours against
 * lftp held to two transfers. Both keep best-of-rounds times and return false at the first failed
 * run.
 */
#include "ServerPublishBench.h"

#include "BenchSite.h"
#include "FileServers.h"
#include "TwDataFolder.h"
#include "TwMainLoop.h"
#include "TwServerUpload.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

namespace bench {

namespace {

// Smallest first and unchanged times across rounds; 1e9 is only the starting value.
struct Times {
    double first = 1e9;
    double again = 1e9;
    void take(double firstRun, double againRun) {
        first = std::min(first, firstRun);
        again = std::min(again, againRun);
    }
};

// login is taken by value, so setting connections here leaves the caller's login unchanged; the
// upload is built inside the timed part.
double ourPublish(TwServerLogin login, const TwServerAddress& target, const fs::path& site,
                  const fs::path& knownHosts, int connections) {
    TwServerUpload::Options options;
    options.knownHostsFile = TwPathToString(knownHosts);
    login.connections = connections;
    bool ok = false;
    const double time = seconds([&] {
        TwServerUpload upload(login, target, TwPathToString(site), options);
        upload.start();
        // The upload's engine reports reach it through the main loop, so the bench pumps the loop,
        // giving up after five minutes.
        TwRunMainLoopUntil([&] { return upload.isAttemptOver(); }, std::chrono::minutes(5));
        // Both checks must pass; on failure the status lines go to stderr while the upload still
        // exists.
        ok = upload.isDone() && !upload.errorOccurred();
        if (!ok)
            for (const wxString& line : upload.statusLines()) std::fprintf(stderr, "%s\n", line.utf8_str().data());
    });
    return ok ? time : -1;
}

// Wall time of the shell line, or -1 after printing it when the exit status is non-zero.
double command(const std::string& line) {
    int status = 0;
    const double time = seconds([&] { status = std::system(line.c_str()); });
    if (status != 0) std::fprintf(stderr, "failed: %s\n", line.c_str());
    return status == 0 ? time : -1;
}

}  // namespace

bool runServerRows(const fs::path& site, const fs::path& work, int rounds) {
    testing_support::SftpServer server(true, true);
    if (!server.Started()) {
        std::fprintf(stderr, "sshd did not start\n%s\n", server.Log().c_str());
        return false;
    }
    const fs::path knownHosts = work / "known_hosts";
    // The server's host key line lets every side check the host strictly.
    testing_support::writeFile(knownHosts, server.KnownHostsLine() + "\n");
    const std::string port = std::to_string(server.port());
    const std::string key = server.clientKey().string();
    // Shared by rsync and lftp: strict host checking against that file, batch mode so a prompt
    // fails instead of waiting, and only the server's client key.
    const std::string ssh = "ssh -p " + port + " -i '" + key + "' -o UserKnownHostsFile='" + knownHosts.string() +
                            "' -o StrictHostKeyChecking=yes -o BatchMode=yes -o IdentitiesOnly=yes";
    const std::string account = server.user() + "@127.0.0.1";

    TwServerLogin login;
    login.keyFile = TwPathToString(key);
    Times ours, single, rsync, lftp;
    for (int round = 0; round < rounds; ++round) {
        const std::string suffix = std::to_string(round);
        // A fresh folder per side and round: every first run sends everything.
        auto folder = [&](const std::string& name) {
            return TwServerAddress::parse(
                wxString::FromUTF8("sftp://" + account + ":" + port + server.root().string() + "/" + name + "/"));
        };
        const auto target = folder("ours" + suffix);
        const auto singleTarget = folder("single" + suffix);
        // A parse failure returns false without a message.
        if (!target || !singleTarget) return false;
        // login keeps the default-count address; the one-connection runs pass their own target
        // separately.
        login.address = *target;
        const double oursFirst = ourPublish(login, *target, site, knownHosts, TwServerLogin::kDefaultConnections);
        const double oursAgain = ourPublish(login, *target, site, knownHosts, TwServerLogin::kDefaultConnections);
        const double singleFirst = ourPublish(login, *singleTarget, site, knownHosts, 1);
        const double singleAgain = ourPublish(login, *singleTarget, site, knownHosts, 1);

        // -rt keeps modification times, so the unchanged rerun can skip files; --delete removes
        // files no longer in the site.
        const std::string rsyncLine = "rsync -rt --delete -e \"" + ssh + "\" '" + site.string() + "/' '" + account +
                                      ":" + server.root().string() + "/rsync" + suffix + "/'";
        const double rsyncFirst = command(rsyncLine);
        const double rsyncAgain = command(rsyncLine);

        // lftp connects through the same ssh with agent (-a) and X11 (-x) forwarding off, logs in
        // with an empty password after the comma, and mirror -R uploads.
        const std::string lftpLine = "lftp -e \"set sftp:connect-program '" + ssh +
                                     " -a -x'; mirror -R --delete '" + site.string() + "/' '" +
                                     server.root().string() + "/lftp" + suffix + "/'; quit\" -u '" +
                                     server.user() + ",' sftp://127.0.0.1:" + port + " >/dev/null";
        const double lftpFirst = command(lftpLine);
        const double lftpAgain = command(lftpLine);
        // Any failed run ends all rows with false, before that round's times are kept.
        if (std::min({oursFirst, oursAgain, singleFirst, singleAgain, rsyncFirst, rsyncAgain, lftpFirst, lftpAgain}) <
            0)
            return false;
        ours.take(oursFirst, oursAgain);
        single.take(singleFirst, singleAgain);
        rsync.take(rsyncFirst, rsyncAgain);
        lftp.take(lftpFirst, lftpAgain);
        std::printf("sftp round %d: ours %.3f s / %.3f s, one connection %.3f s / %.3f s, rsync %.3f s / %.3f s, "
                    "lftp %.3f s / %.3f s (first / unchanged)\n",
                    round + 1, oursFirst, oursAgain, singleFirst, singleAgain, rsyncFirst, rsyncAgain, lftpFirst,
                    lftpAgain);
    }
    std::printf("sftp first publish: ours %.3f s (one connection %.3f s), rsync %.3f s, lftp mirror -R %.3f s "
                "(best of %d)\n",
                ours.first, single.first, rsync.first, lftp.first, rounds);
    std::printf("sftp unchanged republish: ours %.3f s (one connection %.3f s), rsync %.3f s, lftp mirror -R %.3f s\n",
                ours.again, single.again, rsync.again, lftp.again);
    // Ratios divide our best by the tool's best for the same column: ours 3.0 s against rsync 2.0
    // s prints 1.50.
    std::printf("ratio sftp-publish/rsync: %.2f\n", ours.first / rsync.first);
    std::printf("ratio sftp-republish/rsync: %.2f\n", ours.again / rsync.again);
    // On loopback each further login costs more than parallel transfers
    // save; over a real network the parallel connections pay.
    std::printf("ratio sftp-publish-one-connection/rsync: %.2f\n", single.first / rsync.first);
    std::printf("ratio sftp-publish/lftp: %.2f\n", ours.first / lftp.first);
    std::printf("ratio sftp-republish/lftp: %.2f\n", ours.again / lftp.again);
    return true;
}

bool runSessionLimitedRows(const fs::path& site, const fs::path& work, int rounds) {
    // The extra config caps sessions per client address at two.
    testing_support::VsftpdServer server(testing_support::FtpSecurity::Plain, "max_per_ip=2\n");
    if (!server.Started()) {
        std::fprintf(stderr, "vsftpd did not start\n%s\n", server.Log().c_str());
        return false;
    }
    const std::string port = std::to_string(server.port());
    TwServerLogin login;
    // The FTP login uses the server's password, not a key.
    login.password = wxString::FromUTF8(server.password());
    double ours = 1e9, lftp = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const std::string suffix = std::to_string(round);
        // Both sides upload into folders the server side created first.
        server.MakeFolder("ours" + suffix);
        server.MakeFolder("lftp" + suffix);
        const auto target = TwServerAddress::parse(
            wxString::FromUTF8("ftp://" + server.user() + "@127.0.0.1:" + port + "/ours" + suffix + "/"));
        if (!target) return false;
        login.address = *target;
        // Asks for the default number of connections and learns the limit on the way.
        const double oursFirst =
            ourPublish(login, *target, site, work / "known_hosts", TwServerLogin::kDefaultConnections);
        // lftp is held to two connections, plain FTP without TLS and two parallel transfers,
        // within the server's cap.
        const std::string lftpLine = "lftp -e \"set net:connection-limit 2; set ftp:ssl-allow no; mirror -R "
                                     "--parallel=2 '" + site.string() + "/' '/lftp" + suffix + "/'; quit\" -u '" +
                                     server.user() + "," + server.password() + "' ftp://127.0.0.1:" + port +
                                     " >/dev/null";
        const double lftpFirst = command(lftpLine);
        // Only first publishes are timed in these rows; there is no unchanged run.
        if (std::min(oursFirst, lftpFirst) < 0) return false;
        ours = std::min(ours, oursFirst);
        lftp = std::min(lftp, lftpFirst);
        std::printf("ftp max_per_ip=2 round %d: ours %.3f s, lftp mirror -R --parallel=2 %.3f s\n", round + 1,
                    oursFirst, lftpFirst);
    }
    // One ratio, from the best of each side across rounds.
    std::printf("ratio ftp-publish-two-sessions/lftp: %.2f\n", ours / lftp);
    return true;
}

}  // namespace bench
