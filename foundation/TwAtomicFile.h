// Atomic file writes: a temporary file in the target's folder, fsync, then
// rename over the target. A failed write leaves the old file intact.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

struct TwWriteResult {
    bool ok = false;
    std::string error;  // why it failed, for the user or the log
    explicit operator bool() const { return ok; }
};

// Writes bytes to target atomically; mode applies to the new file.
TwWriteResult TwWriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, unsigned mode = 0644);

// For writers that produce the file themselves (an image encoder): a
// temporary path in the same folder that commit() renames over the target.
class TwAtomicFileSlot {
public:
    explicit TwAtomicFileSlot(std::filesystem::path target);
    ~TwAtomicFileSlot();  // removes the temporary file unless committed
    TwAtomicFileSlot(const TwAtomicFileSlot&) = delete;
    TwAtomicFileSlot& operator=(const TwAtomicFileSlot&) = delete;

    const std::filesystem::path& tempPath() const { return m_temp; }
    const std::filesystem::path& target() const { return m_target; }
    TwWriteResult commit(unsigned mode = 0644);

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    bool m_committed = false;
};

// Reads a whole file; false when it cannot be read.
bool TwReadFile(const std::filesystem::path& path, std::string& out);

// Keeps a per-user file that could not be read before a clean one is
// written over it: copies it to "<name>.unreadable", or "<name>.unreadable-2",
// -3, ... so that a copy kept earlier is never replaced. The copy's path;
// empty with the reason in error when no copy could be made.
std::filesystem::path TwKeepUnreadableCopy(const std::filesystem::path& file, std::string* error = nullptr);
