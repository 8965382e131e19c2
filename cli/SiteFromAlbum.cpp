#include "SiteFromAlbum.h"
#include "TwText.h"

#include "ImportBatch.h"
#include "PhotoSources.h"

#include "TwImageLibrary.h"
#include "TwPhotoLimit.h"
#include "TwSiteCollection.h"
#include "TwSiteStore.h"
#include "TwSourcePhotosToSite.h"

#include <ostream>

namespace cli {

namespace {


}  // namespace

int runSiteNewFromAlbum(Context& context, const std::string& name, const std::string& albumPath) {
    // Start-up order: the library first (it seeds the sample sites store on
    // the first run), then the sites.
    TwImageLibrary& library = TwImageLibrary::sharedInstance();
    if (library.isFatalError() || library.isReadOnly()) {
        context.err << "folioset-cli: the photo library " << library.folders().library << " cannot be written\n";
        return kFailed;
    }
    TwLoadThemesAndSites();
    TwSiteCollection& sites = *TwSiteCollection::sharedSingleton();

    TwPhotoSourceListController sources;
    loadPhotoSources(sources);
    const TwPhotoSourceTree album = sources.findAlbum(wxString::FromUTF8(albumPath));
    if (!album) {
        context.err << "folioset-cli: there is no album \"" << albumPath << "\"; " << kListSourcesHint << "\n";
        return kFailed;
    }
    if (album->dataPointer.empty()) {
        context.err << "folioset-cli: the album \"" << albumPath << "\" has no photos\n";
        return kFailed;
    }
    TwAlbumSite made = TwMakeSiteFromAlbum(*album, wxString::FromUTF8(name), sites);
    if (!made.check) {
        context.err << "folioset-cli: " << TwUtf8(made.check.title) << " " << TwUtf8(made.check.message) << "\n";
        return kFailed;
    }
    if (!made.saveError.empty()) {
        context.err << "folioset-cli: cannot save the sites: " << made.saveError << "\n";
        return kFailed;
    }
    context.out << "created site \"" << TwUtf8(made.site->name()) << "\"\n";
    if (made.plan.overLimit)
        context.out << "taking the first " << made.plan.requests.size() << " of the album's "
                    << album->dataPointer.size() << " photos (" << kTwPhotoLimitMessage << ")\n";

    const ImportBatchResult batch = runImportBatch(context, library, std::move(made.plan.requests));
    if (!batch.started) {
        context.err << "folioset-cli: the library is busy; no photos were imported\n";
        return kFailed;
    }
    std::string error;
    if (!batch.stored.empty() && !sites.saveXMLFile(&error)) {
        context.err << "folioset-cli: the photos are in the library but the site could not be saved: " << error
                    << "\n";
        return kFailed;
    }
    for (const TwImportProblem& problem : batch.problems)
        context.err << "folioset-cli: skipped " << problem.file.string() << ": " << problem.message << "\n";
    context.out << TwUtf8(made.site->name()) << ": " << made.site->numImages() << " photos\n";
    return batch.problems.empty() ? kOk : kFailed;
}

}  // namespace cli
