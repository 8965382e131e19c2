// import --site NAME FILE...: photos into the image library and onto a
// site, with the main window's limit of 20 photos per site.
#include "CliCommand.h"
#include "ProgressBar.h"

#include "TwGalleryArray.h"
#include "TwDataFolder.h"
#include "TwImageLibrary.h"
#include "TwMainLoop.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwSiteStore.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxSitePhotos = TwGallery::kMaxImages;

std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

// The file's size for the progress bar; 0 when it cannot be read.
std::uint64_t sizeOf(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

int runImport(cli::Context& context) {
    std::string siteName;
    if (!cli::takeOption(context.args, "--site", siteName) || siteName.empty() || context.args.empty()) {
        context.err << "usage: folioset-cli import --site NAME FILE...\n";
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
    TwGalleryArray& sites = *TwGalleryArray::sharedSingleton();
    const TwGalleryArray::Object site = sites.getGalleryByName(wxString::FromUTF8(siteName));
    if (!site) {
        context.err << "folioset-cli: there is no site named \"" << siteName << "\"\n";
        return cli::kFailed;
    }

    std::vector<std::string> files = context.args;
    bool cut = false;
    const std::size_t present = site->numImages();
    if (files.size() + present > kMaxSitePhotos) {
        context.err << "Oops! Your site can't have more than 20 images.\n";
        if (present >= kMaxSitePhotos) return cli::kFailed;
        files.resize(kMaxSitePhotos - present);
        cut = true;
    }
    std::vector<TwThumbAndFullPaths> requests;
    for (const std::string& file : files) {
        std::error_code ec;
        TwThumbAndFullPaths request(fs::absolute(file, ec), fs::path());
        request.targetObject = site;
        requests.push_back(std::move(request));
    }

    // The worker names each file as it begins it (its last path component).
    std::map<wxString, std::uint64_t> sizes;
    std::uint64_t totalBytes = 0;
    for (const TwThumbAndFullPaths& request : requests) {
        const std::uint64_t size = sizeOf(request.fullPath);
        sizes[TwPathToString(request.fullPath.filename())] = size;
        totalBytes += size;
    }

    bool finished = false;
    std::vector<std::pair<fs::path, wxString>> stored;
    cli::ProgressBar progress(context.out, context.interactive);
    progress.start(requests.size(), totalBytes);
    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
    const int owner = 0;
    center.addObserver(&owner, TW_ADDING_IMAGE_TO_LIBRARY_NOTIFICATION, [&](const TwNotification& n) {
        const auto size = sizes.find(n.text);
        progress.step("Adding " + utf8(n.text), size == sizes.end() ? 0 : size->second);
    });
    center.addObserver(&owner, TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION, [&stored](const TwNotification& n) {
        const auto* request = n.payloadAs<TwThumbAndFullPaths>();
        if (!request || !request->targetObject) return;
        request->targetObject->addImage(request->savedImageName);
        stored.emplace_back(request->fullPath, request->savedImageName);
    });
    center.addObserver(&owner, TW_FINISHED_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION,
                       [&finished](const TwNotification&) { finished = true; });
    const bool started = library.addImages(std::move(requests));
    if (started) TwRunMainLoopUntil([&finished] { return finished; }, std::chrono::hours(24));
    center.removeObserver(&owner);
    library.waitForWorker();
    progress.finish();
    if (!started) {
        context.err << "folioset-cli: the library is busy; nothing was imported\n";
        return cli::kFailed;
    }

    std::string error;
    if (!stored.empty() && !sites.saveXMLFile(&error)) {
        context.err << "folioset-cli: the photos are in the library but the site could not be saved: " << error
                    << "\n";
        return cli::kFailed;
    }
    for (const auto& [file, name] : stored)
        context.out << "imported " << file.string() << " as " << utf8(name) << "\n";
    const std::vector<TwImportProblem> problems = library.lastBatchProblems();
    for (const TwImportProblem& problem : problems)
        context.err << "folioset-cli: skipped " << problem.file.string() << ": " << problem.message << "\n";
    context.out << utf8(site->galleryName()) << ": " << site->numImages() << " photos\n";
    return problems.empty() && !cut ? cli::kOk : cli::kFailed;
}

}  // namespace

FOLIOSET_CLI_COMMAND("import", "--site NAME FILE...",
                     "import photos into the library and add them to a site (at most 20 per site)", runImport,
                     cli::Access::Changes);
