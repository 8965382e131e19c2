// import --site NAME [--no-captions] FILE...: photos into the image library
// and onto a site, with the main window's limit of 20 photos per site; each
// photo's own title becomes its caption unless --no-captions says not to.
#include "CliCommand.h"
#include "ImportBatch.h"
#include "TwText.h"

#include "TwImageLibrary.h"
#include "TwSiteCollection.h"
#include "TwSiteStore.h"

#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxSitePhotos = TwSite::kMaxImages;


int runImport(cli::Context& context) {
    std::string siteName;
    const bool captionsFromFiles = !cli::takeFlag(context.args, "--no-captions");
    if (!cli::takeOption(context.args, "--site", siteName) || siteName.empty() || context.args.empty()) {
        context.err << "usage: folioset-cli import --site NAME [--no-captions] FILE...\n";
        return cli::kUsage;
    }
    // Start-up order: the library first (it seeds the sample sites store on
    // the first run), then the sites.
    TwImageLibrary& library = TwImageLibrary::sharedInstance();
    if (library.isFatalError() || library.isReadOnly()) {
        context.err << "folioset-cli: the photo library " << library.folders().library
                    << " cannot be written\n";
        return cli::kFailed;
    }
    TwLoadThemesAndSites();
    TwSiteCollection& sites = *TwSiteCollection::sharedSingleton();
    const TwSiteCollection::Object site = sites.getSiteByName(wxString::FromUTF8(siteName));
    if (!site) {
        context.err << "folioset-cli: there is no site named \"" << siteName << "\"\n";
        return cli::kFailed;
    }

    const std::size_t present = site->numImages();
    if (present >= kMaxSitePhotos) {
        context.err << "Oops! Your site can't have more than 20 images.\n";
        return cli::kFailed;
    }
    std::vector<TwThumbAndFullPaths> requests;
    for (const std::string& file : context.args) {
        std::error_code ec;
        TwThumbAndFullPaths request(fs::absolute(file, ec), fs::path());
        request.targetObject = site;
        request.captionFromFile = captionsFromFiles;
        requests.push_back(std::move(request));
    }

    // The library stops once the site is full, so files that cannot be read
    // take no places under the limit.
    const cli::ImportBatchResult batch =
        cli::runImportBatch(context, library, std::move(requests), kMaxSitePhotos - present);
    if (!batch.started) {
        context.err << "folioset-cli: the library is busy; nothing was imported\n";
        return cli::kFailed;
    }

    std::string error;
    if (!batch.stored.empty() && !sites.saveXMLFile(&error)) {
        context.err << "folioset-cli: the photos are in the library but the site could not be saved: " << error
                    << "\n";
        return cli::kFailed;
    }
    for (const auto& [file, name] : batch.stored)
        context.out << "imported " << file.string() << " as " << TwUtf8(name) << "\n";
    bool cut = false;
    for (const TwImportProblem& problem : batch.problems) {
        if (problem.kind == TwImportProblemKind::OverLimit) cut = true;
        else context.err << "folioset-cli: skipped " << problem.file.string() << ": " << problem.message << "\n";
    }
    if (cut) context.err << "Oops! Your site can't have more than 20 images.\n";
    context.out << TwUtf8(site->name()) << ": " << site->numImages() << " photos\n";
    return batch.problems.empty() ? cli::kOk : cli::kFailed;
}

}  // namespace

FOLIOSET_CLI_COMMAND("import", "--site NAME [--no-captions] FILE...",
                     "import photos into the library and add them to a site (at most 20 per site)", runImport,
                     cli::Access::Changes);
