/*
 * Shell helpers for the web checks. Every command runs through popen with its output captured, and
 * paths are single-quoted for the shell. The Node packages and the check script are copied into a
 * work folder in the build tree. prepare must succeed before checkSite, since prepare is what puts
 * check-site.mjs and node_modules into that folder.
 */
#include "WebCheckSupport.h"

#include "TestSupport.h"

#include <cstdio>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace web_check {

namespace {

fs::path workFolder() { return testing_support::binaryDir() / "tests/web/node"; }

}  // namespace

std::string quoted(const std::string& text) {
    std::string out = "'";
    // Each single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::pair<int, std::string> run(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return {-1, "cannot start: " + command};
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    // A failed popen or a command ended by a signal yields -1. A command cut off by timeout exits
    // through the shell with timeout's own code, 124.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string prepare() {
    for (const char* tool : {"node", "npm", "flock"})
        if (run(std::string("command -v ") + tool).first != 0) return std::string(tool) + " is not installed";
    if (!fs::exists("/usr/bin/chromium")) return "Debian's chromium is not installed";
    const fs::path work = workFolder();
    fs::create_directories(work);
    const fs::path source = testing_support::sourceDir() / "tests/web";
    // One installer at a time: the web tests may run side by side.
    const std::string install =
        "cd " + quoted(work.string()) + " && flock .lock sh -c " +
        quoted("cp " + quoted((source / "package.json").string()) + " " + quoted((source / "package-lock.json").string()) +
               " " + quoted((source / "check-site.mjs").string()) + " . && "
               "{ cmp -s package-lock.json node_modules/.package-lock.copy || "
               "{ timeout 240 npm ci --no-audit --no-fund --loglevel=error && "
               "cp package-lock.json node_modules/.package-lock.copy; }; }");
    // npm ci runs only when package-lock.json differs from the copy in node_modules. That copy is
    // made only after a successful install, so an interrupted install is retried on the next run.
    const auto [code, output] = run(install);
    if (code != 0) return "npm cannot install the web-check packages (is the registry reachable?):\n" + output;
    return {};
}

std::pair<int, std::string> checkSite(const std::string& arguments, int seconds) {
    return run("cd " + quoted(workFolder().string()) + " && timeout " + std::to_string(seconds) +
               " node check-site.mjs " + arguments);
}

fs::path reportFolder(const std::string& name) {
    const fs::path folder = testing_support::binaryDir() / "tests/web/reports" / name;
    std::error_code ec;
    // remove_all with an error code tolerates a folder that isn't there, so each run starts with
    // an empty report folder.
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    return folder;
}

}  // namespace web_check
