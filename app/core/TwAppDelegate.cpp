/*
 * Loads the application's stores at start-up and saves the sites at termination, without any
 * window. applicationDidFinishLaunching fills a TwStartupReport in a fixed order: themes, the
 * image library, the sites, the effect presets, then the hosting accounts. Along the way,
 * refreshResourcesFolder replaces the data folder's theme resources with the shipped copy.
 * Problems are gathered in the report instead of stopping start-up, and applicationShouldTerminate
 * gives the caller a reason when the sites cannot be saved.
 */
#include "TwAppDelegate.h"

#include "TwDataFolder.h"
#include "TwEffectDictionary.h"
#include "TwHostingAccountCollection.h"
#include "TwImageLibrary.h"
#include "TwResources.h"
#include "TwRunIds.h"
#include "TwSafePaths.h"
#include "TwSiteCollection.h"
#include "TwSiteStore.h"
#include "TwThemeDictionary.h"

#include <wx/log.h>

#include <system_error>

namespace fs = std::filesystem;

TwStartupReport TwAppDelegate::applicationDidFinishLaunching() {
    TwStartupReport report;

    // Shipped themes, a fresh copy of the shipped theme resources, then the
    // user's themes (which never replace a shipped one).
    TwThemeDictionary::initializeDictionary();
    TwThemeDictionary::loadThemesFromDirectory(TwResources::path("themes"));
    refreshResourcesFolder();
    const fs::path userThemes = TwDataFolder::getApplicationSupportDirectoryAsURL() / "themes";
    std::error_code ec;
    // The error_code overload keeps an existing folder, or one that cannot be made, from throwing;
    // loading from it goes ahead either way.
    fs::create_directory(userThemes, ec);
    TwThemeDictionary::loadThemesFromDirectory(userThemes);
    report.themes = static_cast<int>(TwThemeDictionary::getArrayOfNames().size());

    // The library first: on the first run it also places the sample sites.
    TwImageLibrary& library = TwImageLibrary::sharedInstance();
    report.photos = library.count();
    report.libraryUsable = !library.isFatalError() && !library.isReadOnly();
    report.problems = library.loadProblems();

    // When sites.xml cannot be read, problem is set, and keptCopy names the copy when one was kept
    // aside; start-up then goes on with what the collection holds.
    const TwSiteStoreLoad loaded = TwLoadSites();
    if (!loaded.problem.empty())
        report.problems.push_back("sites.xml cannot be read (" + loaded.problem + "); starting without your sites" +
                                  (loaded.keptCopy.empty() ? std::string() : ", the file is kept as " + loaded.keptCopy.string()));
    TwSiteCollection* sites = TwSiteCollection::sharedSingleton();
    if (sites->count() == 0) {
        sites->addObject(std::make_shared<TwSite>(kFirstSiteName));
        // saveXMLFile can fail without giving a reason, so a generic one is filled in; an empty
        // sitesSaveError therefore means the save worked.
        if (!sites->saveXMLFile(&report.sitesSaveError) && report.sitesSaveError.empty())
            report.sitesSaveError = "the sites could not be saved";
        report.createdMySite = true;
    }
    report.sites = sites->count();

    TwEffectDictionary::initializeDictionary();
    TwEffectDictionary::loadFromMainBundle("defaulteffects.xml");
    report.presets = TwEffectDictionary::getArrayOfEffectNames().size();

    report.accounts = TwHostingAccountCollection::loadSharedFromDataFolder()->count();
    return report;
}

void TwAppDelegate::refreshResourcesFolder() {
    const fs::path target = TwDataFolder::getApplicationResourcesDirectoryAsURL();
    const fs::path shipped = TwResources::path("themes/resources");
    std::error_code ec;
    // Even with no shipped resources the old copy is removed, so no stale resources stay in the
    // data folder.
    if (!fs::is_directory(shipped, ec)) {
        wxLogWarning("The shipped theme resources are missing: %s", TwPathToString(shipped));
        TwRemoveTreeInsideDataFolder(target);
        return;
    }
    std::string error;
    // Removing before copying keeps files that are gone from the shipped copy from lingering; each
    // failure is only logged, and the next step still runs.
    if (!TwRemoveTreeInsideDataFolder(target, &error)) wxLogWarning("%s", wxString::FromUTF8(error));
    if (!TwCopyTreeSkippingLinks(shipped, target, &error)) wxLogWarning("%s", wxString::FromUTF8(error));
}

bool TwAppDelegate::applicationShouldTerminate(std::string* error) {
    TwSiteCollection* sites = TwSiteCollection::sharedSingleton();
    // With no collection there is nothing to save, so quitting is allowed.
    if (!sites) return true;
    std::string why;
    if (sites->saveXMLFile(&why)) return true;
    if (error) *error = why.empty() ? "the sites could not be saved" : why;
    return false;
}

wxString TwAppDelegate::getNewUID() { return ::getNewUID(); }
