// import --site NAME FILE...: photos into the image library and onto a
// site, with the main window's limit of 20 photos per site.
#include "CliCommand.h"

#include "TwGalleryArray.h"
#include "TwImageLibrary.h"
#include "TwMainLoop.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwSiteStore.h"

#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxSitePhotos = TwGallery::kMaxImages;

std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

// One line per file: a bar redrawn in place on a terminal, plain lines otherwise.
class ImportProgress {
public:
    ImportProgress(cli::Context& context, std::size_t total) : m_context(context), m_total(total) {}
    ~ImportProgress() {
        if (m_context.interactive && m_started) m_context.out << "\n";
    }
    void adding(const wxString& name) {
        ++m_done;
        m_started = true;
        if (!m_context.interactive) {
            m_context.out << "Adding " << utf8(name) << "\n";
            return;
        }
        constexpr std::size_t width = 30;
        const std::size_t filled = m_total ? width * m_done / m_total : width;
        m_context.out << "\r[" << std::string(filled, '#') << std::string(width - filled, ' ') << "] " << m_done
                      << "/" << m_total << " " << utf8(name).substr(0, 40) << "\x1b[K" << std::flush;
    }

private:
    cli::Context& m_context;
    std::size_t m_total;
    std::size_t m_done = 0;
    bool m_started = false;
};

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

    // Files that cannot be imported are set aside first, so they take no
    // places under the limit.
    std::vector<std::string> files;
    std::vector<TwImportProblem> setAside;
    for (const std::string& file : context.args) {
        std::error_code ec;
        const fs::path path = fs::absolute(file, ec);
        if (const std::optional<std::string> problem = TwImageLibrary::checkImportable(path))
            setAside.push_back({path, *problem});
        else
            files.push_back(file);
    }
    for (const TwImportProblem& problem : setAside)
        context.err << "folioset-cli: skipped " << problem.file.string() << ": " << problem.message << "\n";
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

    bool finished = false;
    std::vector<std::pair<fs::path, wxString>> stored;
    ImportProgress progress(context, requests.size());
    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
    const int owner = 0;
    center.addObserver(&owner, TW_ADDING_IMAGE_TO_LIBRARY_NOTIFICATION,
                       [&progress](const TwNotification& n) { progress.adding(n.text); });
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
    return problems.empty() && setAside.empty() && !cut ? cli::kOk : cli::kFailed;
}

}  // namespace

FOLIOSET_CLI_COMMAND("import", "--site NAME FILE...",
                     "import photos into the library and add them to a site (at most 20 per site)", runImport);
