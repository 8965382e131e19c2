#include "CliCommand.h"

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
    TwDataFolder::getApplicatioSitesDirectoryAsURL();
    TwDataFolder::getApplicatioPhotosDirectoryAsURL();
    TwDataFolder::getApplicationTempDirectoryAsURL();
    TwDataFolder::getApplicationResourcesDirectoryAsURL();
    std::error_code ec;
    if (!fs::is_directory(base, ec)) {
        context.err << "folioset-cli: cannot create the data folder " << base << "\n";
        return cli::kFailed;
    }
    context.out << "data folder: " << base.string() << "\n";
    return cli::kOk;
}

}  // namespace

FOLIOSET_CLI_COMMAND("init", "", "start up on the data folder and print what it holds", runInit);
