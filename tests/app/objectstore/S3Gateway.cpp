/*
 * Test helper for a running S3-compatible gateway that it drives through s3cmd and curl
 * subprocesses and reads back through the gateway's access log. fromFixture must come first: it
 * reads the fixture's KEY=VALUE file, fills the endpoint, keys, region, port and log path, and
 * writes a per-process s3cmd config that s3cmd() uses. The other methods create buckets, build
 * logins and parse the command output into key-to-ETag maps, lowercased header maps and request
 * lines.
 */
#include "S3Gateway.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Shared by all tests in the process, so every bucket name gets its own number.
std::atomic<int> g_buckets{0};

}  // namespace

// Reads all of the command's stdout until end of file, then pclose waits for it. The status is the
// exit code, or -1 when the command did not exit normally. If popen fails, it returns an empty
// string and leaves the status untouched.
std::string runCommand(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    std::array<char, 4096> buffer{};
    size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), got);
    const int rc = pclose(pipe);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return output;
}

std::optional<S3Gateway> S3Gateway::fromFixture() {
    std::ifstream env(testing_support::binaryDir() / "s3-gateway" / "s3.env");
    // A missing env file means no gateway, and the fixture then skips the test.
    if (!env) return std::nullopt;
    S3Gateway gateway;
    std::string line, dir;
    // Lines without '=' are ignored and the value is everything after the first '='. A repeated
    // name keeps its last value.
    while (std::getline(env, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals), value = line.substr(equals + 1);
        if (name == "S3_ENDPOINT") gateway.endpoint = value;
        if (name == "S3_ACCESS_KEY") gateway.accessKey = value;
        if (name == "S3_SECRET_KEY") gateway.secret = value;
        if (name == "S3_REGION") gateway.region = value;
        if (name == "S3_DIR") dir = value;
    }
    if (gateway.endpoint.empty() || dir.empty()) return std::nullopt;
    gateway.port = std::stoi(gateway.endpoint.substr(gateway.endpoint.rfind(':') + 1));
    gateway.logFile = dir + "/log/client.rgw.s3.log";
    // The process ID in the file name keeps concurrent test processes from sharing a config.
    gateway.m_config = dir + "/tmp/s3cmd-" + std::to_string(getpid()) + ".cfg";
    std::ofstream config(gateway.m_config);
    config << "[default]\naccess_key = " << gateway.accessKey << "\nsecret_key = " << gateway.secret
           << "\nhost_base = 127.0.0.1:" << gateway.port << "\nhost_bucket = 127.0.0.1:" << gateway.port
           << "\nuse_https = False\nsignature_v2 = False\nbucket_location = " << gateway.region << "\n";
    return gateway;
}

std::string S3Gateway::s3cmd(const std::string& arguments, bool* ok) const {
    int status = 0;
    // stderr is merged into the output so a failed command's message can be reported.
    const std::string output = runCommand("s3cmd -c '" + m_config + "' " + arguments + " 2>&1", &status);
    if (ok) *ok = status == 0;
    return output;
}

std::string S3Gateway::newBucket(const std::string& stem) {
    // Stem "website" in process 4242 as the third bucket gives "website-4242-3". A failed create
    // is recorded as a test failure, but the name is still returned.
    const std::string name = stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++g_buckets);
    bool ok = false;
    const std::string output = s3cmd("mb s3://" + name, &ok);
    if (!ok) ADD_FAILURE() << "s3cmd mb failed: " << output;
    return name;
}

// Path style matches how the gateway is addressed at 127.0.0.1.
TwObjectStoreLogin S3Gateway::login(const std::string& bucket, const std::string& prefix) const {
    TwObjectStoreLogin login;
    login.address.bucket = wxString::FromUTF8(bucket);
    login.address.prefix = wxString::FromUTF8(prefix);
    login.address.endpoint = wxString::FromUTF8(endpoint);
    login.address.region = wxString::FromUTF8(region);
    login.address.pathStyle = true;
    login.accessKeyId = wxString::FromUTF8(accessKey);
    login.secret = wxString::FromUTF8(secret);
    return login;
}

std::map<std::string, std::string> S3Gateway::objects(const std::string& bucket) const {
    std::map<std::string, std::string> found;
    std::istringstream lines(s3cmd("ls --recursive --list-md5 s3://" + bucket + "/"));
    std::string line;
    const std::string marker = "s3://" + bucket + "/";
    // Lines without the bucket marker, such as headers or blank lines, are skipped.
    while (std::getline(lines, line)) {
        // DATE TIME SIZE ETAG s3://bucket/key
        const size_t at = line.find(marker);
        if (at == std::string::npos) continue;
        std::istringstream fields(line.substr(0, at));
        std::string date, time, size, etag;
        fields >> date >> time >> size >> etag;
        // The key is everything after the marker, so keys with spaces stay whole. The ETag is the
        // fourth field before it.
        found[line.substr(at + marker.size())] = etag;
    }
    return found;
}

std::map<std::string, std::string> S3Gateway::headersOf(const std::string& bucket, const std::string& key) const {
    // Sends a HEAD request signed with SigV4 that does not sign a payload.
    const std::string output =
        runCommand("curl -s -I --aws-sigv4 'aws:amz:" + region + ":s3' --user '" + accessKey + ":" + secret +
                   "' -H 'x-amz-content-sha256: UNSIGNED-PAYLOAD' '" + endpoint + "/" + bucket + "/" + key + "'");
    std::map<std::string, std::string> headers;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // The status line has no colon and is skipped. Values containing colons, such as dates,
        // stay whole because only the first colon splits.
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        // Names are lowercased so lookups like "content-type" work whatever case the server sends.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
        headers[name] = value;
    }
    return headers;
}

std::vector<std::string> S3Gateway::requestsTo(const std::string& bucket) const {
    // The gateway writes its access log a moment after each reply.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<std::string> requests;
    std::ifstream log(logFile);
    std::string line;
    const std::string path = " /" + bucket + "/";
    while (std::getline(log, line)) {
        const size_t quote = line.find('"');
        // Only gateway request lines containing "beast:" and a quote are used. The request text
        // runs from the quote to " HTTP/", so "PUT /b/k HTTP/1.1" becomes "PUT /b/k".
        if (quote == std::string::npos || line.find("beast:") == std::string::npos) continue;
        const std::string request = line.substr(quote + 1, line.find(" HTTP/", quote) - quote - 1);
        // Matches " /bucket/" anywhere in the request, so only requests to this bucket are kept,
        // in log order.
        if (request.find(path) != std::string::npos) requests.push_back(request);
    }
    return requests;
}
