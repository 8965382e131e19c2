/*
 * Keeps one program per data folder through a Unix stream socket whose name holds the user id and
 * a hash of the folder. raiseRunningInstance connects and writes "raise\n". listen binds the
 * socket and starts a thread that polls for clients and calls the handler for each raise message.
 * The destructor stops and joins that thread first, then closes the socket and removes its file,
 * but only when listen had opened it.
 */
#include "TwInstanceChannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char kRaise[] = "raise\n";

// XDG_RUNTIME_DIR is used when it is set, non-empty and a directory; otherwise the system temp
// folder is used.
fs::path runtimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code ec;
        if (fs::is_directory(runtime, ec)) return runtime;
    }
    return fs::temp_directory_path();
}

bool fillAddress(sockaddr_un& address, const std::string& path) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path and its terminating null must fit the fixed sun_path array; a longer path makes
    // both connecting and listening fail.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

TwInstanceChannel::TwInstanceChannel(const fs::path& dataFolder) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(dataFolder, ec);
    // Canonicalising first maps different spellings of the same folder to one socket. If
    // canonicalising fails, the path as given is hashed.
    const std::size_t hash = std::hash<std::string>()((ec ? dataFolder : canonical).string());
    char name[64];
    // The user id keeps different users' sockets apart in a shared temp folder. The hash is
    // printed as at least 16 zero-padded hex digits.
    std::snprintf(name, sizeof name, "folioset-%u-%016zx.sock", static_cast<unsigned>(getuid()), hash);
    m_path = (runtimeFolder() / name).string();
}

TwInstanceChannel::~TwInstanceChannel() {
    // run checks the flag each time poll returns, at most 200 ms apart while idle, so the join
    // does not wait on an idle socket.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) {
        close(m_fd);
        unlink(m_path.c_str());
    }
}

bool TwInstanceChannel::raiseRunningInstance() {
    sockaddr_un address;
    if (!fillAddress(address, m_path)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool running = false;
    // Only a live listener accepts the connection. A socket file left without a listener refuses
    // it, so it is not mistaken for a running program.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        running = true;
        // Sends the six characters of "raise\n" without the terminating null.
        const ssize_t written = write(fd, kRaise, sizeof kRaise - 1);
        (void)written;  // the other program runs either way
    }
    close(fd);
    return running;
}

bool TwInstanceChannel::listen(std::function<void()> onRaise) {
    sockaddr_un address;
    if (!fillAddress(address, m_path)) return false;
    m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0) return false;
    // bind fails on an existing path, so the old file is removed first. The app calls this method
    // only after raiseRunningInstance found no listener.
    unlink(m_path.c_str());  // left behind by a program that ended without tidying up
    // A umask of 077 during bind leaves the socket file usable by its owner only; the previous
    // mask is restored straight away.
    const mode_t old = umask(077);
    const bool bound = bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    umask(old);
    // A backlog of 4 lets a few later starts queue while the thread deals with one client.
    if (!bound || ::listen(m_fd, 4) != 0) {
        close(m_fd);
        m_fd = -1;
        return false;
    }
    m_onRaise = std::move(onRaise);
    m_thread = std::thread([this] { run(); });
    return true;
}

void TwInstanceChannel::run() {
    while (!m_stop) {
        pollfd waiting{m_fd, POLLIN, 0};
        // A timeout, an interruption or an error simply loops back to check m_stop.
        if (poll(&waiting, 1, 200) <= 0) continue;
        const int client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Only the owner of the socket (same user) can connect; what it
        // says beyond "raise" is ignored.
        pollfd reading{client, POLLIN, 0};
        // The buffer is zeroed and at most 15 bytes are read. A partial message such as "rai"
        // therefore fails the comparison, and nothing arriving within 500 ms is dropped.
        char buffer[16] = {};
        if (poll(&reading, 1, 500) > 0) {
            const ssize_t got = read(client, buffer, sizeof buffer - 1);
            // The handler runs on this listening thread, not the main loop.
            if (got > 0 && std::strncmp(buffer, kRaise, sizeof kRaise - 1) == 0 && m_onRaise) m_onRaise();
        }
        close(client);
    }
}
