// The data folder's advisory lock: every process that changes the data
// folder holds it for as long as it may change it (the window for its whole
// run, a changing command for its run), so two processes never interleave
// their read-change-write of library.xml, sites.xml and the photo folders.
// The lock is flock(2) on a lock file in the data folder; it goes with the
// process, so a crashed holder never leaves it stuck.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>

class TwDataFolderLock {
public:
    static constexpr const char* kFileName = ".folioset.lock";
    static constexpr std::chrono::seconds kDefaultWait{10};

    enum class Status {
        Held,    // this object holds the lock
        Busy,    // another holder kept it for the whole wait
        Failed,  // the lock file cannot be opened
    };

    // Takes the lock on folder (created when missing), waiting up to wait
    // while another process holds it.
    explicit TwDataFolderLock(const std::filesystem::path& folder, std::chrono::milliseconds wait = kDefaultWait);
    ~TwDataFolderLock();
    TwDataFolderLock(const TwDataFolderLock&) = delete;
    TwDataFolderLock& operator=(const TwDataFolderLock&) = delete;

    Status status() const { return m_status; }
    bool held() const { return m_status == Status::Held; }
    // Busy: the holder's process id as it wrote it (0 when unknown).
    pid_t holder() const { return m_holder; }
    // Busy or Failed: one sentence for the user.
    std::string message() const;

private:
    int m_fd = -1;
    Status m_status = Status::Failed;
    pid_t m_holder = 0;
    std::string m_error;
};
