/*
 * Starts the site subsystem in two steps that share the theme registry and the site collection
 * singleton. TwLoadThemesAndSites runs TwLoadThemes first, which resets the registry and fills it
 * from the shipped themes folder and then the data folder's themes, and only then TwLoadSites.
 * TwLoadSites points the shared collection at the data folder's save file and reads it. When an
 * existing file cannot be read, it keeps a copy of the file and logs the error.
 */
#include "TwSiteStore.h"

#include "TwAtomicFile.h"
#include "TwDataFolder.h"
#include "TwResources.h"
#include "TwSiteCollection.h"
#include "TwThemeDictionary.h"

#include <wx/log.h>

#include <system_error>

namespace fs = std::filesystem;

int TwLoadThemes() {
    TwThemeDictionary::initializeDictionary();
    TwThemeDictionary::loadThemesFromDirectory(TwResources::path("themes"));
    TwThemeDictionary::loadThemesFromDirectory(TwDataFolder::getApplicationSupportDirectoryAsURL() / "themes");
    // The count is of every name in the registry after both folders are read.
    return static_cast<int>(TwThemeDictionary::getArrayOfNames().size());
}

TwSiteStoreLoad TwLoadThemesAndSites() {
    const int themes = TwLoadThemes();
    TwSiteStoreLoad result = TwLoadSites();
    result.themes = themes;
    return result;
}

TwSiteStoreLoad TwLoadSites() {
    TwSiteStoreLoad result;
    TwSiteCollection::initializeSingletonInstance();
    TwSiteCollection& sites = *TwSiteCollection::sharedSingleton();
    sites.setSaveDir(TwDataFolder::getApplicationSupportDirectoryAsString());
    sites.setSaveFileName(TwSiteCollection::kSaveFileName);
    const fs::path file = sites.savePath();
    std::error_code ec;
    // Checked before the read so that a missing file (nothing saved yet) is not reported as a
    // problem; only an existing file that fails to load is.
    const bool exists = fs::exists(file, ec);
    std::string error;
    result.sitesRead = sites.loadXMLFile(&error);
    if (!result.sitesRead && exists) {
        result.problem = error;
        std::string copyError;
        // An empty keptCopy means no copy could be made; the log message then gives both errors.
        result.keptCopy = TwKeepUnreadableCopy(file, &copyError);
        if (result.keptCopy.empty())
            wxLogError("Cannot read the sites (%s), and no copy of the file could be kept: %s",
                       wxString::FromUTF8(error), wxString::FromUTF8(copyError));
        else
            wxLogError("Cannot read the sites (%s); a copy is kept as %s", wxString::FromUTF8(error),
                       TwPathToString(result.keptCopy));
    }
    return result;
}
