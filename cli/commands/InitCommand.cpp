/*
 * Starts the application on its data folder and reports what it holds: counts of themes, photos,
 * sites, presets and accounts, with any start-up problems as warnings. The command fails when the
 * data folder is not a directory, when the photo library cannot be written, or when the sites
 * cannot be saved at the end.
 */
#include "CliCommand.h"

#include "TwAppDelegate.h"
#include "TwDataFolder.h"

#include <filesystem>
#include <ostream>

namespace {

int runInit(cli::Context& context) {
    if (!context.args.empty()) {
        context.err << "usage: folioset-cli init\n";
        return cli::kUsage;
    }
    namespace fs = std::filesystem;
    const fs::path base = TwDataFolder::getApplicationSupportDirectoryAsURL();
    std::error_code ec;
    // An error from is_directory counts the same as a missing folder, and both are reported as a
    // folder that cannot be created.
    if (!fs::is_directory(base, ec)) {
        context.err << "folioset-cli: cannot create the data folder " << base << "\n";
        return cli::kFailed;
    }
    TwAppDelegate delegate;
    const TwStartupReport report = delegate.applicationDidFinishLaunching();
    context.out << "data folder: " << base.string() << "\n"
                << "themes: " << report.themes << "\n"
                << "photos: " << report.photos << "\n"
                << "sites: " << report.sites << (report.createdMySite ? " (created \"My Site\")" : "") << "\n"
                << "presets: " << report.presets << "\n"
                << "accounts: " << report.accounts << "\n";
    for (const std::string& problem : report.problems) context.err << "folioset-cli: warning: " << problem << "\n";
    if (!report.libraryUsable) {
        context.err << "folioset-cli: the photo library in " << base.string() << " cannot be written\n";
        return cli::kFailed;
    }
    std::string saveError = report.sitesSaveError;
    // A save error from start-up takes precedence; the termination step runs only when start-up
    // reported none.
    if (saveError.empty()) delegate.applicationShouldTerminate(&saveError);  // sets the reason when it fails
    if (!saveError.empty()) {
        context.err << "folioset-cli: cannot save the sites: " << saveError << "\n";
        return cli::kFailed;
    }
    return cli::kOk;
}

}  // namespace

FOLIOSET_CLI_COMMAND("init", "", "start up on the data folder and print what it holds", runInit,
                     cli::Access::Changes);
