/*
 * Writes a file by creating a uniquely named hidden temporary file beside the target, flushing it,
 * setting its mode and renaming it over the target, then flushing the folder.
 * TwWriteFileAtomically does this from a byte buffer. TwAtomicFileSlot lends the temporary path to
 * an outside writer, runs the same finishing steps on commit, and deletes the temporary file if it
 * was never committed. Whole-file reading and numbered copies of unreadable files complete the
 * set.
 */
#include "TwAtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Shared by all threads; together with the process id it keeps temporary names distinct across
// threads and processes.
std::atomic<unsigned> g_tempCounter{0};

fs::path tempNameFor(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // Example: target "/a/site.xml" in process 4242 on the first call gives
    // "/a/.site.xml.tmp-4242-0". The temporary file stays in the target's folder so the rename
    // never crosses file systems.
    return folder / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                     std::to_string(g_tempCounter.fetch_add(1)));
}

std::string errnoText(const char* what, const fs::path& path) {
    return std::string(what) + " \"" + path.string() + "\": " + std::strerror(errno);
}

bool syncFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void syncFolder(const fs::path& folder) {
    // An empty parent means a bare file name in the current folder. Errors are ignored because the
    // rename has already happened.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

TwWriteResult finish(const fs::path& temp, const fs::path& target, unsigned mode) {
    // The temporary file was created 0600, so the requested mode appears only here, just before it
    // becomes visible under the target name.
    if (::chmod(temp.c_str(), mode) != 0) return {false, errnoText("Cannot set the mode of", temp)};
    if (!syncFile(temp)) return {false, errnoText("Cannot flush", temp)};
    if (::rename(temp.c_str(), target.c_str()) != 0) return {false, errnoText("Cannot replace", target)};
    syncFolder(target.parent_path());
    return {true, {}};
}

}  // namespace

TwWriteResult TwWriteFileAtomically(const fs::path& target, std::string_view bytes, unsigned mode) {
    const fs::path temp = tempNameFor(target);
    // O_EXCL fails if the name already exists rather than writing into someone else's file.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return {false, errnoText("Cannot write", target)};
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // write may accept fewer bytes than asked, so the loop advances by n; EINTR retries the
        // same chunk.
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            TwWriteResult failed{false, errnoText("Cannot write", target)};
            ::close(fd);
            ::unlink(temp.c_str());
            return failed;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // close is checked too because a write error can surface there; the descriptor is not closed
    // again afterwards.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        TwWriteResult failed{false, errnoText("Cannot write", target)};
        ::unlink(temp.c_str());
        return failed;
    }
    TwWriteResult result = finish(temp, target, mode);
    // On any failure after the write, only the temporary file is removed, and the target keeps its
    // old contents.
    if (!result) ::unlink(temp.c_str());
    return result;
}

TwAtomicFileSlot::TwAtomicFileSlot(fs::path target) : m_target(std::move(target)), m_temp(tempNameFor(m_target)) {
    // Keep the encoder's file extension so it picks the right format.
    m_temp += m_target.extension();
}

TwAtomicFileSlot::~TwAtomicFileSlot() {
    if (!m_committed) ::unlink(m_temp.c_str());
}

TwWriteResult TwAtomicFileSlot::commit(unsigned mode) {
    std::error_code ec;
    // Fails when the outside writer never created the file.
    if (!fs::is_regular_file(m_temp, ec)) return {false, "Nothing was written to \"" + m_target.string() + "\""};
    TwWriteResult result = finish(m_temp, m_target, mode);
    // Set only on success, so the destructor removes the temporary file after a failed commit.
    m_committed = result.ok;
    return result;
}

bool TwReadFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    out = buffer.str();
    return true;
}

fs::path TwKeepUnreadableCopy(const fs::path& file, std::string* error) {
    std::error_code ec;
    // With copy_options::none an existing copy fails with file_exists and the next number is
    // tried; any other error ends the search. Example: if "x.unreadable" exists, "x.unreadable-2"
    // is tried.
    for (int number = 1; number < 1000; ++number) {
        const std::string suffix = number == 1 ? ".unreadable" : ".unreadable-" + std::to_string(number);
        const fs::path copy = file.parent_path() / (file.filename().string() + suffix);
        if (fs::copy_file(file, copy, fs::copy_options::none, ec)) return copy;
        if (ec != std::errc::file_exists) break;
    }
    if (error) *error = ec ? ec.message() : "too many kept copies";
    return {};
}
