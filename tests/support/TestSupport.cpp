/*
 * Implements the shared test helpers. Three RAII guards create a uniquely named temporary folder,
 * override an environment variable, or point the data folder at a fresh temporary folder, and each
 * undoes its change in its destructor. Plain functions read and write whole files and pick the
 * last non-empty line. Source and build tree lookups let environment variables override the
 * compiled-in paths.
 */
#include "TestSupport.h"

#include "TwDataFolder.h"
#include "TwMainLoop.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir(const std::string& prefix) {
    std::random_device rd;
    // create_directory returns false when the name already exists, so a clash just draws another
    // random suffix; after 100 clashes the constructor throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / (prefix + "-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Owner permissions are added back first, so folders that a test made read-only can still be
    // removed; errors go to ec so the destructor never throws.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : m_name(std::move(name)) {
    // Remembers whether the variable existed at all, so the destructor can tell "unset" apart from
    // "set to empty".
    if (const char* old = std::getenv(m_name.c_str())) m_old = old;
    if (value)
        ::setenv(m_name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (m_old)
        ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

ScopedDataFolder::ScopedDataFolder() : m_dir("folioset-data") { TwDataFolder::setLocation(m_dir.path()); }

ScopedDataFolder::~ScopedDataFolder() { TwDataFolder::setLocation({}); }

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return TwRunMainLoopUntil(done, timeout);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A missing or unreadable file gives an empty string.
    out << in.rdbuf();
    return out.str();
}

std::string lastLine(const std::string& text) {
    std::istringstream in(text);
    std::string line, last;
    // Empty lines are skipped: "a\nb\n\n" gives "b", and text with no content gives "".
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    // Missing parent folders are created, and trunc replaces any earlier content.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

fs::path sourceDir() {
    const char* dir = std::getenv("FOLIOSET_SOURCE_DIR");
    // An empty variable counts as unset and falls back to the compiled-in path.
    return dir && *dir ? fs::path(dir) : fs::path(FOLIOSET_TEST_SOURCE_DIR);
}

fs::path binaryDir() {
    const char* dir = std::getenv("FOLIOSET_BINARY_DIR");
    return dir && *dir ? fs::path(dir) : fs::path(FOLIOSET_TEST_BINARY_DIR);
}

}  // namespace testing_support
