// What the web checks share: running a command, the npm packages they need
// (installed into the build folder by `npm ci`, never into the product), and
// the check script itself.
#pragma once

#include <filesystem>
#include <string>
#include <utility>

namespace web_check {

// A text quoted for the shell.
std::string quoted(const std::string& text);

// Runs a shell command; its exit code and its output (stdout and stderr).
std::pair<int, std::string> run(const std::string& command);

// Empty when node, npm, Chromium and the packages are ready in the build
// folder; else why the checks cannot run.
std::string prepare();

// node check-site.mjs with the arguments after it; bounded in time.
std::pair<int, std::string> checkSite(const std::string& arguments, int seconds);

// The folder for this test's reports, inside the build folder.
std::filesystem::path reportFolder(const std::string& name);

}  // namespace web_check
