// The command-line front end's commands. Each command lives in its own file
// under commands/ and registers itself with FOLIOSET_CLI_COMMAND.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace cli {

// Exit codes: 0 success, 1 a failure the user can fix, 2 bad usage.
enum ExitCode { kOk = 0, kFailed = 1, kUsage = 2 };

struct Context {
    std::vector<std::string> args;  // after the command word(s)
    std::ostream& out;
    std::ostream& err;
    bool interactive = false;       // stdout is a terminal: show progress bars
};

// Whether a command changes the data folder: changing commands hold the
// data folder's lock for their whole run, reading ones take none.
enum class Access {
    Reads,
    Changes,
    ChangesWithArguments,  // reads without arguments, changes with them ("settings")
};

struct Command {
    std::string name;      // "site new", "render", ...
    std::string usage;     // arguments, for --help
    std::string summary;   // one line
    std::function<int(Context&)> run;
    Access access = Access::Reads;

    bool changes(const std::vector<std::string>& args) const {
        return access == Access::Changes || (access == Access::ChangesWithArguments && !args.empty());
    }
    std::string usageLine() const { return "usage: folioset-cli " + name + (usage.empty() ? "" : " " + usage); }
};

class Registry {
public:
    static Registry& instance();
    void add(Command command);
    // Longest command name that prefixes the words; nullptr when none.
    const Command* find(const std::vector<std::string>& words, std::size_t& consumed) const;
    const std::map<std::string, Command>& all() const { return m_commands; }

private:
    std::map<std::string, Command> m_commands;
};

struct Registrar {
    explicit Registrar(Command command) { Registry::instance().add(std::move(command)); }
};

// Splits "--key value" options out of args; returns false on a missing value.
bool takeOption(std::vector<std::string>& args, const std::string& name, std::string& value);
// Like takeOption, but an option that is not given is fine (value left as
// it is); false only when it is given without a value.
bool takeOptionIfGiven(std::vector<std::string>& args, const std::string& name, std::string& value);
bool takeFlag(std::vector<std::string>& args, const std::string& name);

}  // namespace cli

#define FOLIOSET_CLI_CONCAT2(a, b) a##b
#define FOLIOSET_CLI_CONCAT(a, b) FOLIOSET_CLI_CONCAT2(a, b)
#define FOLIOSET_CLI_COMMAND(...) \
    static const ::cli::Registrar FOLIOSET_CLI_CONCAT(cliRegistrar_, __LINE__){::cli::Command{__VA_ARGS__}}
