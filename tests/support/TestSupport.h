// Helpers shared by the tests: temporary folders, environment overrides and
// running the main thread's event processing.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace testing_support {

// A fresh folder under the system temp folder, removed at the end.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "folioset-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& rel) const { return m_path / rel; }

private:
    std::filesystem::path m_path;
};

// Sets (or unsets, with nullopt) an environment variable for a scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Points the data folder at a fresh temporary folder for one test.
class ScopedDataFolder {
public:
    ScopedDataFolder();
    ~ScopedDataFolder();
    const std::filesystem::path& path() const { return m_dir.path(); }

private:
    TempDir m_dir;
};

// Processes events and notifications until done() or the time-out.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20));

std::string readFile(const std::filesystem::path& path);
// The last line of `text` that is not empty (a command's final output line).
std::string lastLine(const std::string& text);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// The source tree (for committed fixtures and resources) and the build tree
// (for executables such as folioset-cli).
std::filesystem::path sourceDir();
std::filesystem::path binaryDir();

}  // namespace testing_support
