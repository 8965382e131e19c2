// Starts the real skybin-local on port 0 for a test, learns its port from
// the "listening on" line, and stops it; plus a small libcurl client that
// talks to it the way the client's jobs do (form POST with "message", PUT).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace skybin_test {

struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr
};

// Runs skybin-local to its end (for --help and bad usage); bounded in time.
RunResult RunSkybinLocal(const std::vector<std::string>& args, std::chrono::seconds limit = std::chrono::seconds(20));

class SkybinLocal {
public:
    // `args` come after "--port 0".
    explicit SkybinLocal(std::vector<std::string> args);
    ~SkybinLocal();
    SkybinLocal(const SkybinLocal&) = delete;
    SkybinLocal& operator=(const SkybinLocal&) = delete;

    bool Started() const { return m_port > 0; }
    int Port() const { return m_port; }
    // "http://127.0.0.1:PORT" (or https).
    const std::string& BaseUrl() const { return m_baseUrl; }
    // Stops the server (SIGTERM, then SIGKILL after a bound) and returns its
    // log (stderr).
    std::string Stop();

private:
    pid_t m_pid = -1;
    int m_stdout = -1;
    int m_stderr = -1;
    int m_port = 0;
    std::string m_baseUrl;
    std::string m_log;
    std::string m_logFile;
};

struct HttpReply {
    long status = 0;
    int curlCode = 0;  // 0 when the transfer worked
    std::string body;
    std::string headers;
};

struct HttpOptions {
    std::string user;
    std::string password;
    std::string caFile;  // for https
    long timeoutMs = 20000;
};

// POST with the body "message=" and the escaped text (as the engine's jobs do).
HttpReply PostMessage(const std::string& url, const std::string& message, const HttpOptions& options = {});
// POST of a prepared body with an Authorization header (as the account module does).
HttpReply PostRaw(const std::string& url, const std::string& body, const std::string& authorization);
// `chunked`: no size announced, as an upload of a text held in memory.
HttpReply Put(const std::string& url, const std::string& bytes, const HttpOptions& options = {}, bool chunked = false);
HttpReply Get(const std::string& url, const HttpOptions& options = {});

// Sends `request` as it stands over a fresh connection to 127.0.0.1:`port`
// and returns what comes back until the peer closes or `limit` passes.
std::string Exchange(int port, const std::string& request, std::chrono::milliseconds limit);

// The path of the skybin-local executable.
std::string SkybinLocalPath();

}  // namespace skybin_test
