// generate NAME: the site's web files in its output folder, with progress,
// the way publishing makes them; prints the folder.
#include "CliCommand.h"

#include "AppSettings.h"
#include "TwEffectDictionary.h"
#include "TwGalleryArray.h"
#include "TwGalleryExporter.h"
#include "TwImageLibrary.h"
#include "TwMainLoop.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwSiteStore.h"

#include <algorithm>
#include <atomic>
#include <ostream>
#include <thread>

namespace {

std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Status lines: redrawn in place on a terminal, one line each otherwise.
class GenerateProgress {
public:
    explicit GenerateProgress(cli::Context& context) : m_context(context) {}
    ~GenerateProgress() {
        if (m_context.interactive && m_shown) m_context.out << "\n";
    }
    void show(const wxString& status) {
        m_shown = true;
        if (m_context.interactive)
            m_context.out << "\r" << utf8(status) << "\x1b[K" << std::flush;
        else
            m_context.out << utf8(status) << "\n";
    }

private:
    cli::Context& m_context;
    bool m_shown = false;
};

int runGenerate(cli::Context& context) {
    if (context.args.size() != 1) {
        context.err << "usage: folioset-cli generate NAME\n";
        return cli::kUsage;
    }
    // Start-up order: the library first (it seeds the sample sites on the first run), then the sites.
    TwImageLibrary& library = TwImageLibrary::sharedInstance();
    TwLoadThemesAndSites();
    TwEffectDictionary::loadFromMainBundle("defaulteffects.xml");
    TwGalleryArray& sites = *TwGalleryArray::sharedSingleton();
    const TwGalleryArray::Object site = sites.getGalleryByName(wxString::FromUTF8(context.args[0]));
    if (!site) {
        context.err << "folioset-cli: there is no site named \"" << context.args[0] << "\"\n";
        return cli::kFailed;
    }

    site->TwimagesArray.clear();
    const std::vector<TwImageLibraryRef> found = library.getArrayOfImagesByFileName(site->images());
    for (const wxString& name : site->images()) {
        const auto ref = std::find_if(found.begin(), found.end(), [&name](const auto& r) { return r.fileName == name; });
        if (ref == found.end()) {
            context.err << "folioset-cli: the photo \"" << utf8(name) << "\" is not in the library; left out\n";
            continue;
        }
        site->TwimagesArray.push_back({ref->fileName, ref->fullSizePath, ref->thumbnailPath});
    }

    TwGalleryExportResult result;
    {
        GenerateProgress progress(context);
        TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
        const int owner = 0;
        center.addObserver(&owner, TW_SAVED_FILE_NOTIFICATION,
                           [&progress](const TwNotification& n) { progress.show(n.text); });
        TwGalleryExporter exporter(*site, site->TwimagesArray);
        exporter.setScriptLibraryURL(AppSettings::sharedInstance()->get(AppSettings::kScriptLibraryURL));
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            result = exporter.exportGallery();
            finished = true;
        });
        TwRunMainLoopUntil([&finished] { return finished.load(); }, std::chrono::hours(24));
        worker.join();
        TwRunMainLoopUntil([&center] { return center.pendingCount() == 0; }, std::chrono::seconds(2));
        center.removeObserver(&owner);
        site->gallerySettings().saveInfo = exporter.savedFiles();
        site->TwimagesArray.clear();
    }

    std::string error;
    if (!sites.saveXMLFile(&error))
        context.err << "folioset-cli: the site's record of generated files could not be saved: " << error << "\n";
    if (result.status == TwGalleryExportResult::Status::Failed) {
        context.err << "folioset-cli: the site was not generated: " << result.reason << "\n";
        return cli::kFailed;
    }
    if (result.status == TwGalleryExportResult::Status::Cancelled) {
        context.err << "folioset-cli: generation was cancelled\n";
        return cli::kFailed;
    }
    context.out << utf8(site->gallerySettings().outputDir) << "\n";
    return error.empty() ? cli::kOk : cli::kFailed;
}

}  // namespace

FOLIOSET_CLI_COMMAND("generate", "NAME", "generate a site's web files into its output folder", runGenerate);
