// site sort NAME date|name|title: as Site > Sort Photos in the main window,
// from the dates and titles the library read from the photos.
#include "CliCommand.h"
#include "TwText.h"

#include "TwImageLibrary.h"
#include "TwPhotoSort.h"
#include "TwSiteCollection.h"
#include "TwSiteStore.h"

#include <ostream>

namespace {

int runSiteSort(cli::Context& context) {
    const std::optional<TwPhotoSortKey> key =
        context.args.size() == 2 ? TwPhotoSortKeyFromWord(context.args[1]) : std::nullopt;
    if (!key) {
        context.err << "usage: folioset-cli site sort NAME date|name|title\n";
        return cli::kUsage;
    }
    // Start-up order: the library first (it seeds the sample sites on the first run).
    const TwImageLibrary& library = TwImageLibrary::sharedInstance();
    TwLoadThemesAndSites();
    TwSiteCollection& sites = *TwSiteCollection::sharedSingleton();
    const TwSiteCollection::Object site = sites.getSiteByName(wxString::FromUTF8(context.args[0]));
    if (!site) {
        context.err << "folioset-cli: there is no site named \"" << context.args[0] << "\"\n";
        return cli::kFailed;
    }
    site->setAllImages(TwSortedSitePhotos(*site, library.getArrayOfImagesByFileName(site->images()), *key));
    std::string error;
    if (!sites.saveXMLFile(&error)) {
        context.err << "folioset-cli: cannot save the sites: " << error << "\n";
        return cli::kFailed;
    }
    for (const wxString& name : site->images()) context.out << TwUtf8(name) << "\n";
    return cli::kOk;
}

}  // namespace

FOLIOSET_CLI_COMMAND("site sort", "NAME date|name|title",
                     "sort a site's photos by date taken, file name or title (photos without one keep their "
                     "order after the others)",
                     runSiteSort, cli::Access::Changes);
