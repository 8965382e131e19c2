// Runs folioset-cli as a user does: its own process, its own data folder,
// standard output and standard error kept apart.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace cli_testing {

struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

std::string quote(const std::string& text);

class CliRunner {
public:
    explicit CliRunner(std::filesystem::path data, std::filesystem::path scratch)
        : m_data(std::move(data)), m_scratch(std::move(scratch)) {}

    // Environment settings for the runs, "NAME=value" each.
    void setEnvironment(std::vector<std::string> settings) { m_env = std::move(settings); }

    // Runs with --data-dir DATA before the arguments; `input` on standard input.
    CliRun run(const std::vector<std::string>& args, const std::string& input = {}) const;
    // Runs several at the same time; returns when all have ended.
    std::vector<CliRun> runTogether(const std::vector<std::vector<std::string>>& runs) const;

    // The command line of one run, its output going to files named by tag.
    std::string commandLine(const std::vector<std::string>& args, const std::string& tag,
                            const std::string& inputFile = "/dev/null") const;

private:
    CliRun collect(const std::string& tag, int status) const;

    std::filesystem::path m_data;
    std::filesystem::path m_scratch;
    std::vector<std::string> m_env;
};

}  // namespace cli_testing
