/*
 * Builds sh command lines that run the command-line tool through env and a 120-second timeout
 * against one data folder, and runs them. Each run's standard input, standard output and standard
 * error go through files in the scratch folder, named by a tag. run writes the input file,
 * executes one command with std::system, then reads that tag's files back through collect.
 * runTogether starts several subshells in one sh script, each also saving its exit status to a
 * .code file, and waits for all of them. Every run call reuses the tag "run", so the next call
 * overwrites its files.
 */
#include "CliRunner.h"

#include "TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace cli_testing {

// Wraps text in single quotes for sh, turning each embedded quote into '\'' (close, escaped quote,
// reopen); for example, it's becomes 'it'\''s'.
std::string quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string CliRunner::commandLine(const std::vector<std::string>& args, const std::string& tag,
                                   const std::string& inputFile) const {
    std::string command = "env";
    for (const std::string& setting : m_env) command += " " + quote(setting);
    command += " timeout 120 " + quote(FOLIOSET_CLI_PATH) + " --data-dir " + quote(m_data.string());
    for (const std::string& arg : args) command += " " + quote(arg);
    command += " >" + quote((m_scratch / (tag + ".out")).string()) + " 2>" +
               quote((m_scratch / (tag + ".err")).string()) + " <" + quote(inputFile);
    return command;
}

CliRun CliRunner::collect(const std::string& tag, int status) const {
    return {status, testing_support::readFile(m_scratch / (tag + ".out")),
            testing_support::readFile(m_scratch / (tag + ".err"))};
}

CliRun CliRunner::run(const std::vector<std::string>& args, const std::string& input) const {
    const fs::path inputFile = m_scratch / "run.in";
    testing_support::writeFile(inputFile, input);
    const int status = std::system(commandLine(args, "run", inputFile.string()).c_str());
    // Any status other than a normal exit becomes code -1.
    return collect("run", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

std::vector<CliRun> CliRunner::runTogether(const std::vector<std::vector<std::string>>& runs) const {
    std::string script;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string tag = "together" + std::to_string(i);
        script += "(" + commandLine(runs[i], tag) + "; echo $? >" + quote((m_scratch / (tag + ".code")).string()) +
                  ") & ";
    }
    script += "wait";
    if (std::system(("sh -c " + quote(script)).c_str()) == -1) return {};
    std::vector<CliRun> results;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string tag = "together" + std::to_string(i);
        const std::string code = testing_support::readFile(m_scratch / (tag + ".code"));
        // A missing or empty .code file gives -1; otherwise atoi reads the number the subshell
        // echoed.
        results.push_back(collect(tag, code.empty() ? -1 : std::atoi(code.c_str())));
    }
    return results;
}

}  // namespace cli_testing
