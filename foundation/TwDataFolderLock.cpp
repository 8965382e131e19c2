/*
 * Takes an exclusive flock on a lock file in the data folder, polling without blocking every 50 ms
 * until a deadline so the wait is bounded. On success it writes its own process id for other
 * processes' messages; on time-out it reads the holder's id. The descriptor stays open for the
 * object's life, and closing it in the destructor releases the lock. message() turns the status
 * into a sentence for the user.
 */
#include "TwDataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds kRetryEvery{50};

pid_t readHolder(int fd) {
    char text[32] = {};
    // Reads at most 31 bytes, so the zeroed buffer stays terminated. pread at offset 0 leaves the
    // file position alone.
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    // Example: "4242\n" gives 4242, while an empty or non-numeric file gives 0, meaning unknown.
    return pid > 0 && end != text ? static_cast<pid_t>(pid) : 0;
}

// Written over the old id, then cut to length, so a reader never sees an
// empty file. The id only serves another process's message: the lock holds
// without it.
void writeHolder(int fd) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) return;
    if (::ftruncate(fd, static_cast<off_t>(pid.size())) != 0) return;
}

}  // namespace

TwDataFolderLock::TwDataFolderLock(const fs::path& folder, std::chrono::milliseconds wait) {
    std::error_code ec;
    // Errors here are ignored; the open below reports any problem with the folder.
    fs::create_directories(folder, ec);
    const fs::path file = folder / kFileName;
    // O_NOFOLLOW makes the open fail when the lock file is a symbolic link.
    m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_error = "cannot open the lock file " + file.string() + ": " + std::strerror(errno);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        // LOCK_NB returns at once with EWOULDBLOCK when another descriptor holds the lock.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_status = Status::Held;
            writeHolder(m_fd);
            return;
        }
        // EINTR is treated like a busy lock and retried.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_error = "cannot lock " + file.string() + ": " + std::strerror(errno);
            return;
        }
        // The deadline is checked after an attempt, so a zero wait still tries once.
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kRetryEvery);
    }
    m_status = Status::Busy;
    m_holder = readHolder(m_fd);
}

TwDataFolderLock::~TwDataFolderLock() {
    if (m_fd < 0) return;
    // Closing releases the lock; the file stays, so the next holder locks the same inode.
    ::close(m_fd);
}

std::string TwDataFolderLock::message() const {
    switch (m_status) {
        case Status::Held:
            return {};
        case Status::Busy:
            return "The data folder is in use by another Folioset (process " +
                   (m_holder > 0 ? std::to_string(m_holder) : std::string("unknown")) + ").";
        case Status::Failed:
            return "The data folder cannot be locked: " + m_error + ".";
    }
    return {};
}
