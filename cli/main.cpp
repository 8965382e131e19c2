// folioset-cli: the product's core driven from a terminal.
#include "CliCommand.h"

#include "TraceSystem.h"
#include "TwDataFolder.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <unistd.h>

#include <iostream>

namespace {

void printHelp(std::ostream& out) {
    out << "usage: folioset-cli [--data-dir DIR] COMMAND [ARGS]\n\ncommands:\n";
    for (const auto& [name, command] : cli::Registry::instance().all()) {
        std::string line = "  " + name + (command.usage.empty() ? "" : " " + command.usage);
        if (line.size() < 44) line.resize(44, ' ');
        out << line << "  " << command.summary << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || cli::takeFlag(args, "--help") || cli::takeFlag(args, "-h")) {
        printHelp(args.empty() && argc <= 1 ? std::cerr : std::cout);
        return argc <= 1 ? cli::kUsage : cli::kOk;
    }
    std::string dataDir;
    if (std::find(args.begin(), args.end(), "--data-dir") != args.end() && !cli::takeOption(args, "--data-dir", dataDir)) {
        std::cerr << "folioset-cli: --data-dir needs a folder\n";
        return cli::kUsage;
    }
    std::size_t consumed = 0;
    const cli::Command* command = cli::Registry::instance().find(args, consumed);
    if (!command) {
        std::cerr << "folioset-cli: unknown command \"" << args.front() << "\"\n";
        printHelp(std::cerr);
        return cli::kUsage;
    }

    wxApp::SetInstance(new wxAppConsole());
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk()) {
        std::cerr << "folioset-cli: cannot initialise wxWidgets\n";
        return cli::kFailed;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr());
    wxLog::DisableTimestamp();

    // The service libraries log through the trace log; without Shift held it
    // writes no file, so a terminal run stays quiet.
    TraceSystem::GetInstance()->Init(false, nullptr, "Folioset", "", true, false, false);
    if (!dataDir.empty()) TwDataFolder::setLocation(dataDir);
    cli::Context context{std::vector<std::string>(args.begin() + static_cast<long>(consumed), args.end()), std::cout,
                         std::cerr, static_cast<bool>(::isatty(STDOUT_FILENO))};
    const int result = command->run(context);
    TraceSystem::ReleaseInstance();
    return result;
}
