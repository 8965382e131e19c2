/*
 * Benchmarks S3 publishing against s3cmd and rclone, all sending to one gateway started by a
 * script. runObjectStoreRows reads the gateway's endpoint and keys from an env file, writes an
 * s3cmd config and builds an rclone command that carries its settings in environment variables.
 * Each round makes three new buckets and times a first and an unchanged run of each side. Times
 * keeps each column's best across rounds, and any failed step ends the loop. Once started, the
 * gateway is stopped on every path, and the ratios compare our best times with the tools'.
 */
#include "ObjectStorePublishBench.h"

#include "BenchSite.h"
#include "TwDataFolder.h"
#include "TwObjectStorePublish.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace bench {

namespace {

// Smallest time per column across rounds; 1e9 is only the starting value, so the first take
// replaces it.
struct Times {
    double first = 1e9;
    double again = 1e9;
    void take(double firstRun, double againRun) {
        first = std::min(first, firstRun);
        again = std::min(again, againRun);
    }
};

// Returns the shell line's wall time, or -1 with the line on stderr when its exit status is
// non-zero; callers test results with < 0.
double command(const std::string& line) {
    int status = 0;
    const double time = seconds([&] { status = std::system(line.c_str()); });
    if (status != 0) std::fprintf(stderr, "failed: %s\n", line.c_str());
    return status == 0 ? time : -1;
}

// Splits at the first '=', so values may contain '='; lines without '=' are skipped, a later
// duplicate key overwrites an earlier one, and an unreadable file gives an empty map.
std::map<std::string, std::string> readEnv(const fs::path& file) {
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// Construction of the publisher is inside the timed part; progress text is ignored, and a failure
// prints the error and returns -1.
double ourPublish(const TwObjectStoreLogin& login, const fs::path& site) {
    bool ok = false;
    const double time = seconds([&] {
        TwObjectStorePublish publish(login, TwPathToString(site), {});
        const TwObjectStorePublish::Result result = publish.run([](const wxString&) {});
        ok = result.ok;
        if (!ok) std::fprintf(stderr, "%s\n", result.error.utf8_str().data());
    });
    return ok ? time : -1;
}

}  // namespace

bool runObjectStoreRows(const fs::path& site, const fs::path& work, int rounds) {
    const fs::path gateway = work / "s3";
    const std::string script = FOLIOSET_S3_GATEWAY_SCRIPT;
    // The script's start must exit 0; S3_WATCH_PID hands it this process's id, and its stdout is
    // discarded.
    if (std::system(("S3_WATCH_PID=" + std::to_string(getpid()) + " '" + script + "' start '" + gateway.string() +
                     "' >/dev/null")
                        .c_str()) != 0) {
        std::fprintf(stderr, "the Ceph gateway did not start (see %s/log)\n", gateway.string().c_str());
        return false;
    }
    auto env = readEnv(gateway / "s3.env");
    // Missing keys read as empty strings, because operator[] inserts them.
    const std::string endpoint = env["S3_ENDPOINT"], key = env["S3_ACCESS_KEY"], secret = env["S3_SECRET_KEY"];
    const std::string hostPort = endpoint.substr(endpoint.find("//") + 2);
    const fs::path s3cfg = work / "s3cmd.cfg";
    // host_bucket equal to host_base keeps s3cmd on path-style addressing, as pathStyle does for
    // our login.
    std::ofstream(s3cfg) << "[default]\naccess_key = " << key << "\nsecret_key = " << secret
                         << "\nhost_base = " << hostPort << "\nhost_bucket = " << hostPort
                         << "\nuse_https = False\nsignature_v2 = False\n";
    const std::string s3cmd = "s3cmd -c '" + s3cfg.string() + "' ";
    // rclone 1.60 refuses to start with AWS_CA_BUNDLE set.
    const std::string rclone = "env -u AWS_CA_BUNDLE RCLONE_CONFIG_GW_TYPE=s3 RCLONE_CONFIG_GW_PROVIDER=Ceph "
                               "RCLONE_CONFIG_GW_ACCESS_KEY_ID=" + key + " RCLONE_CONFIG_GW_SECRET_ACCESS_KEY=" + secret +
                               " RCLONE_CONFIG_GW_ENDPOINT=" + endpoint + " rclone ";

    Times ours, s3cmdSync, rcloneSync;
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        const std::string suffix = std::to_string(round);
        // Buckets ours<N>, s3cmd<N> and rclone<N>; once one mb fails, && skips the rest.
        for (const char* side : {"ours", "s3cmd", "rclone"})
            ok = ok && command(s3cmd + "mb s3://" + side + suffix + " >/dev/null") >= 0;
        TwObjectStoreLogin login;
        login.address.bucket = wxString::FromUTF8("ours" + suffix);
        login.address.endpoint = wxString::FromUTF8(endpoint);
        login.address.region = "us-east-1";
        login.address.pathStyle = true;
        login.accessKeyId = wxString::FromUTF8(key);
        login.secret = wxString::FromUTF8(secret);
        // Same bucket twice: the first run fills the new bucket, the second times the unchanged
        // republish.
        const double oursFirst = ourPublish(login, site);
        const double oursAgain = ourPublish(login, site);
        // The trailing slash on the source makes s3cmd sync the folder's contents rather than the
        // folder itself.
        const std::string s3cmdLine = s3cmd + "sync --delete-removed --no-progress '" + site.string() + "/' s3://s3cmd" +
                                      suffix + "/ >/dev/null";
        const double s3cmdFirst = command(s3cmdLine);
        const double s3cmdAgain = command(s3cmdLine);
        const std::string rcloneLine = rclone + "sync -q '" + site.string() + "' gw:rclone" + suffix + " >/dev/null";
        const double rcloneFirst = command(rcloneLine);
        const double rcloneAgain = command(rcloneLine);
        // Any -1 marks a failed run; the round is dropped before its times reach the best values.
        if (std::min({oursFirst, oursAgain, s3cmdFirst, s3cmdAgain, rcloneFirst, rcloneAgain}) < 0) {
            ok = false;
            break;
        }
        ours.take(oursFirst, oursAgain);
        s3cmdSync.take(s3cmdFirst, s3cmdAgain);
        rcloneSync.take(rcloneFirst, rcloneAgain);
        std::printf("s3 round %d: ours %.3f s / %.3f s, s3cmd sync %.3f s / %.3f s, rclone sync %.3f s / %.3f s "
                    "(first / unchanged)\n",
                    round + 1, oursFirst, oursAgain, s3cmdFirst, s3cmdAgain, rcloneFirst, rcloneAgain);
    }
    // Runs after a failure too; its exit status is ignored.
    std::system(("'" + script + "' stop '" + gateway.string() + "' 2>/dev/null").c_str());
    if (!ok) return false;
    // Ratios use the faster tool per column: with s3cmd 2.0 s and rclone 1.6 s, fasterFirst is
    // 1.6, and ours at 2.4 s prints 1.50.
    const double fasterFirst = std::min(s3cmdSync.first, rcloneSync.first);
    const double fasterAgain = std::min(s3cmdSync.again, rcloneSync.again);
    std::printf("s3 first publish: ours %.3f s, s3cmd sync %.3f s, rclone sync %.3f s (best of %d)\n", ours.first,
                s3cmdSync.first, rcloneSync.first, rounds);
    std::printf("s3 unchanged republish: ours %.3f s, s3cmd sync %.3f s, rclone sync %.3f s\n", ours.again,
                s3cmdSync.again, rcloneSync.again);
    std::printf("ratio s3-publish/faster-sync: %.2f\n", ours.first / fasterFirst);
    std::printf("ratio s3-republish/faster-sync: %.2f\n", ours.again / fasterAgain);
    std::printf("ratio s3-publish/s3cmd: %.2f\n", ours.first / s3cmdSync.first);
    std::printf("ratio s3-publish/rclone: %.2f\n", ours.first / rcloneSync.first);
    return true;
}

}  // namespace bench
