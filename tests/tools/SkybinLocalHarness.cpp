#include "SkybinLocalHarness.h"

#include <curl/curl.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace skybin_test {

namespace {

using Clock = std::chrono::steady_clock;

// Standard error goes to a pipe, or to `errFile` when one is given (a
// long-running server must never block on a full pipe).
pid_t Spawn(const std::vector<std::string>& args, int& out, int& err, const std::string& errFile = {}) {
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) return -1;
    if (pipe2(errPipe, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    if (errFile.empty())
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<std::string> all = {SkybinLocalPath()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    out = outPipe[0];
    err = errPipe[0];
    fcntl(out, F_SETFL, O_NONBLOCK);
    fcntl(err, F_SETFL, O_NONBLOCK);
    return pid;
}

// Reads what is there without blocking; false at end of file.
bool Drain(int fd, std::string& into) {
    char buffer[4096];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<size_t>(n));
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EINTR);
    }
}

// Waits for the process with a bound; kills it when the bound passes.
int WaitBounded(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    int status = 0;
    while (Clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

size_t Collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

struct ReadState {
    const std::string* bytes;
    size_t offset;
};

size_t Supply(char* buffer, size_t size, size_t count, void* state) {
    auto* s = static_cast<ReadState*>(state);
    const size_t n = std::min(size * count, s->bytes->size() - s->offset);
    std::memcpy(buffer, s->bytes->data() + s->offset, n);
    s->offset += n;
    return n;
}

// True once `text` holds a response's headers and the body they announce.
bool ResponseComplete(const std::string& text) {
    const size_t end = text.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    std::string headers = text.substr(0, end);
    for (char& c : headers) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = headers.find("\r\ncontent-length:");
    if (at == std::string::npos) return false;
    return text.size() >= end + 4 + std::strtoull(headers.c_str() + at + 17, nullptr, 10);
}

HttpReply Perform(CURL* curl, const std::string& url, const HttpOptions& options, curl_slist* headers) {
    HttpReply reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!options.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(curl, CURLOPT_USERNAME, options.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, options.password.c_str());
    }
    if (!options.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile.c_str());
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    reply.curlCode = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    if (headers) curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

}  // namespace

std::string SkybinLocalPath() { return SKYBIN_LOCAL_PATH; }

RunResult RunSkybinLocal(const std::vector<std::string>& args, std::chrono::seconds limit) {
    RunResult result;
    int out = -1;
    int err = -1;
    const pid_t pid = Spawn(args, out, err);
    if (pid < 0) return result;
    const auto deadline = Clock::now() + limit;
    bool outOpen = true;
    bool errOpen = true;
    while ((outOpen || errOpen) && Clock::now() < deadline) {
        pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
        poll(fds, 2, 100);
        if (outOpen) outOpen = Drain(out, result.output);
        if (errOpen) errOpen = Drain(err, result.output);
    }
    close(out);
    close(err);
    result.exitCode = WaitBounded(pid, std::chrono::seconds(5));
    return result;
}

SkybinLocal::SkybinLocal(std::vector<std::string> args) {
    args.insert(args.begin(), {"--port", "0"});
    char logName[] = "/tmp/skybin-local-log-XXXXXX";
    const int logFd = mkstemp(logName);
    if (logFd >= 0) close(logFd);
    m_logFile = logName;
    m_pid = Spawn(args, m_stdout, m_stderr, m_logFile);
    if (m_pid < 0) return;
    std::string out;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        pollfd fds[2] = {{m_stdout, POLLIN, 0}, {m_stderr, POLLIN, 0}};
        poll(fds, 2, 100);
        const bool open = Drain(m_stdout, out);
        const auto at = out.find("listening on ");
        if (at != std::string::npos && out.find('\n', at) != std::string::npos) {
            m_baseUrl = out.substr(at + 13, out.find('\n', at) - at - 13);
            m_port = std::stoi(m_baseUrl.substr(m_baseUrl.rfind(':') + 1));
            return;
        }
        if (!open) break;
    }
}

std::string SkybinLocal::Stop() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        WaitBounded(m_pid, std::chrono::seconds(10));
        m_pid = -1;
    }
    if (m_stderr >= 0) {
        close(m_stderr);
        m_stderr = -1;
    }
    if (!m_logFile.empty()) {
        if (FILE* f = fopen(m_logFile.c_str(), "rb")) {
            char buffer[4096];
            size_t n = 0;
            while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) m_log.append(buffer, n);
            fclose(f);
        }
        unlink(m_logFile.c_str());
        m_logFile.clear();
    }
    if (m_stdout >= 0) {
        close(m_stdout);
        m_stdout = -1;
    }
    return m_log;
}

SkybinLocal::~SkybinLocal() { Stop(); }

HttpReply PostMessage(const std::string& url, const std::string& message, const HttpOptions& options) {
    CURL* curl = curl_easy_init();
    char* escaped = curl_easy_escape(curl, message.data(), static_cast<int>(message.size()));
    const std::string body = std::string("message=") + escaped;
    curl_free(escaped);
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    return Perform(curl, url, options, nullptr);
}

HttpReply PostRaw(const std::string& url, const std::string& body, const std::string& authorization) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    curl_slist* headers = curl_slist_append(nullptr, ("Authorization: " + authorization).c_str());
    headers = curl_slist_append(headers, "Content-Type:");
    return Perform(curl, url, {}, headers);
}

HttpReply Put(const std::string& url, const std::string& bytes, const HttpOptions& options, bool chunked) {
    CURL* curl = curl_easy_init();
    ReadState state{&bytes, 0};
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, Supply);
    curl_easy_setopt(curl, CURLOPT_READDATA, &state);
    if (!chunked) curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    return Perform(curl, url, options, nullptr);
}

std::string Exchange(int port, const std::string& request, std::chrono::milliseconds limit) {
    std::string reply;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return reply;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        const auto deadline = Clock::now() + limit;
        char buffer[4096];
        while (Clock::now() < deadline) {
            pollfd pfd{fd, POLLIN, 0};
            if (poll(&pfd, 1, 50) <= 0) continue;
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reply.append(buffer, static_cast<size_t>(n));
            if (ResponseComplete(reply)) break;
        }
    }
    close(fd);
    return reply;
}

HttpReply Get(const std::string& url, const HttpOptions& options) {
    return Perform(curl_easy_init(), url, options, nullptr);
}

}  // namespace skybin_test
