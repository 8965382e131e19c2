/*
 * Makes a site from an album of a photo source and fills it. It checks that the library can be
 * written, loads themes and sites, finds the album among the fully loaded sources, makes the site,
 * and imports at most TwSite::kMaxImages photos. It then saves the sites again when any photo was
 * stored and reports each skipped file.
 */
#include "SiteFromAlbum.h"
#include "TwText.h"

#include "ImportBatch.h"
#include "PhotoSources.h"

#include "TwImageLibrary.h"
#include "TwPhotoLimit.h"
#include "TwSiteCollection.h"
#include "TwSiteStore.h"
#include "TwSourcePhotosToSite.h"

#include <algorithm>
#include <ostream>

namespace cli {

namespace {


}  // namespace

int runSiteNewFromAlbum(Context& context, const std::string& name, const std::string& albumPath) {
    // Start-up order: the library first (it seeds the sample sites store on
    // the first run), then the sites.
    TwImageLibrary& library = TwImageLibrary::sharedInstance();
    // Refused before any site is created.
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
    // An empty album is refused before a site is made.
    if (album->dataPointer.empty()) {
        context.err << "folioset-cli: the album \"" << albumPath << "\" has no photos\n";
        return kFailed;
    }
    TwAlbumSite made = TwMakeSiteFromAlbum(*album, wxString::FromUTF8(name), sites);
    // A failed check carries a title and a message, printed together.
    if (!made.check) {
        context.err << "folioset-cli: " << TwUtf8(made.check.title) << " " << TwUtf8(made.check.message) << "\n";
        return kFailed;
    }
    if (!made.saveError.empty()) {
        context.err << "folioset-cli: cannot save the sites: " << made.saveError << "\n";
        return kFailed;
    }
    context.out << "created site \"" << TwUtf8(made.site->name()) << "\"\n";
    // Every photo of the album is offered and the site takes the first 20
    // that can be read, so a damaged photo takes no place.
    const ImportBatchResult batch =
        runImportBatch(context, library, TwSourceImportRequests(album->dataPointer.first(album->dataPointer.size()), made.site),
                       TwSite::kMaxImages);
    // The site has already been created and stays even when the library was busy.
    if (!batch.started) {
        context.err << "folioset-cli: the library is busy; no photos were imported\n";
        return kFailed;
    }
    std::string error;
    // The sites are saved again only when a photo was stored.
    if (!batch.stored.empty() && !sites.saveXMLFile(&error)) {
        context.err << "folioset-cli: the photos are in the library but the site could not be saved: " << error
                    << "\n";
        return kFailed;
    }
    for (const TwImportProblem& problem : batch.problems)
        context.err << "folioset-cli: skipped " << problem.file.string() << ": " << problem.message << "\n";
    // OverLimit problems are the photos turned away by the storeAtMost limit.
    const auto overLimit = static_cast<std::size_t>(std::count_if(
        batch.problems.begin(), batch.problems.end(),
        [](const TwImportProblem& problem) { return problem.kind == TwImportProblemKind::OverLimit; }));
    if (overLimit > 0)
        context.out << "took " << batch.stored.size() << " of the album's " << album->dataPointer.size() << " photos ("
                    << kTwPhotoLimitMessage << ")\n";
    context.out << TwUtf8(made.site->name()) << ": " << made.site->numImages() << " photos\n";
    // Photos past the limit are the rule at work, not a failure.
    return batch.problems.size() == overLimit ? kOk : kFailed;
}

}  // namespace cli
