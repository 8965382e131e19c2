// folioset-cli: the product's core driven from a terminal.
#include "CliCommand.h"

#include "TwDataFolder.h"
#include "TwDataFolderLock.h"
#include "TwTraceLog.h"
#include "TwTraceSwitches.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>

namespace {

// Printed by printHelp ahead of the command list it builds from the registry.
constexpr const char* kGlobalUsage =
    "usage: folioset-cli [--data-dir DIR] [--trace[=verbose]] [--verbose] COMMAND [ARGS]\n"
    "       folioset-cli COMMAND --help\n\n"
    "  --data-dir DIR      the data folder (else FOLIOSET_DATA_DIR, else the default)\n"
    "  --trace[=verbose]   write the trace log to ~/Folioset log.txt (also FOLIOSET_TRACE=1 or verbose)\n"
    "  --verbose           copy the trace log's records to standard error\n\ncommands:\n";

// Pads "  name usage" to 44 columns so the summaries line up. Example: "  list" becomes 44
// characters, and the summary starts two spaces later. A longer line is not cut; it pushes its
// summary to the right.
void printHelp(std::ostream& out) {
    out << kGlobalUsage;
    for (const auto& [name, command] : cli::Registry::instance().all()) {
        std::string line = "  " + name + (command.usage.empty() ? "" : " " + command.usage);
        if (line.size() < 44) line.resize(44, ' ');
        out << line << "  " << command.summary << "\n";
    }
}

// Matches the name exactly or followed by "=" at the start only, so "--trace=verbose" matches
// "--trace" but "--tracer" does not.
bool isOption(const std::string& arg, const std::string& name) { return arg == name || arg.rfind(name + "=", 0) == 0; }

// Takes the options every command shares out of args; false on bad usage.
bool takeGlobalOptions(std::vector<std::string>& args, std::string& dataDir, TwTraceSwitches& trace) {
    // Given more than once, the last one counts.
    while (std::any_of(args.begin(), args.end(), [](const std::string& a) { return isOption(a, "--data-dir"); })) {
        // An empty value is rejected, so "--data-dir=" is a usage error.
        if (!cli::takeOption(args, "--data-dir", dataDir) || dataDir.empty()) {
            std::cerr << "folioset-cli: --data-dir needs a folder\n";
            return false;
        }
    }
    // erase returns the next element, so the iterator advances only when nothing was removed. Both
    // --trace forms and --verbose go to ApplyTraceOption, which can reject a value such as
    // "--trace=loud".
    for (auto it = args.begin(); it != args.end();) {
        if (isOption(*it, "--trace") || *it == "--verbose") {
            if (!ApplyTraceOption(*it, trace)) {
                std::cerr << "folioset-cli: unknown option \"" << *it << "\" (use --trace or --trace=verbose)\n";
                return false;
            }
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    return true;
}

// A command that only reads still sets the data folder up on its first run.
bool dataFolderIsNew(const std::filesystem::path& folder) {
    std::error_code ec;
    // With the error_code form, a path whose state cannot be read counts as missing, so the folder
    // is treated as new and gets locked.
    return !std::filesystem::exists(folder / "Photo Library" / "library.xml", ec);
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0], the program name, is left out.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        printHelp(std::cerr);
        return cli::kUsage;
    }
    // Help flags are removed before anything else so they may come before or after the command
    // name.
    const bool help = cli::takeFlag(args, "--help") || cli::takeFlag(args, "-h");
    std::string dataDir;
    // The environment sets the starting switches, and the command-line options then adjust them.
    TwTraceSwitches trace = TraceSwitchesFromEnvironment();
    if (!takeGlobalOptions(args, dataDir, trace)) return cli::kUsage;
    std::size_t consumed = 0;
    // consumed is the number of leading arguments the command name used; everything after them
    // becomes the command's own arguments in the context.
    const cli::Command* command = args.empty() ? nullptr : cli::Registry::instance().find(args, consumed);
    // Help returns before wxWidgets starts or any lock is taken, so it never touches the data
    // folder.
    if (help) {
        if (command)
            std::cout << command->usageLine() << "\n  " << command->summary << "\n";
        else
            printHelp(std::cout);
        return cli::kOk;
    }
    if (!command) {
        if (args.empty())
            std::cerr << "folioset-cli: no command given\n";
        else
            std::cerr << "folioset-cli: unknown command \"" << args.front() << "\"\n";
        printHelp(std::cerr);
        return cli::kUsage;
    }

    // The console application instance must exist before wxInitializer runs; the initializer
    // cleans up when main returns.
    wxApp::SetInstance(new wxAppConsole());
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk()) {
        std::cerr << "folioset-cli: cannot initialise wxWidgets\n";
        return cli::kFailed;
    }
    // SetActiveTarget returns the previous target, which is deleted here; wx log messages now go
    // to standard error.
    delete wxLog::SetActiveTarget(new wxLogStderr());
    wxLog::DisableTimestamp();

    // The service libraries and libvips log through the trace log, which
    // writes nothing unless asked to, so a terminal run stays quiet.
    StartTraceLog(trace, TwDataFolder::kApplicationName);
    if (trace.fileLog) std::cerr << "folioset-cli: trace log in " << TwTraceLog::GetInstance()->GetLogFilePath().utf8_str() << "\n";
    // Must come after option parsing and before the data folder is first asked for, because it
    // resets the cached paths.
    if (!dataDir.empty()) TwDataFolder::setLocation(dataDir);
    cli::Context context{std::vector<std::string>(args.begin() + static_cast<long>(consumed), args.end()), std::cout,
                         std::cerr, static_cast<bool>(::isatty(STDOUT_FILENO))};
    int result = cli::kFailed;
    {
        std::optional<TwDataFolderLock> lock;
        const std::filesystem::path folder = TwDataFolder::getApplicationSupportDirectoryAsURL();
        // A command that only reads, run on an existing folder, takes no lock, so it still works
        // while another process holds it.
        if (command->changes(context.args) || dataFolderIsNew(folder)) lock.emplace(folder);
        // After a busy wait (10 s by default) or a failed open, only the message is printed and
        // the result stays kFailed.
        if (lock && !lock->held())
            std::cerr << lock->message() << "\n";
        else
            result = command->run(context);
    }
    TwTraceLog::ReleaseInstance();
    return result;
}
