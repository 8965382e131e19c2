#include "TwSiteStore.h"

#include "TwDataFolder.h"
#include "TwGalleryArray.h"
#include "TwGalleryThemeDictionary.h"
#include "TwResources.h"

#include <wx/log.h>

#include <system_error>

namespace fs = std::filesystem;

int TwLoadThemes() {
    TwGalleryThemeDictionary::initializeDictionary();
    TwGalleryThemeDictionary::loadThemesFromDirectory(TwResources::path("themes"));
    TwGalleryThemeDictionary::loadThemesFromDirectory(TwDataFolder::getApplicationSupportDirectoryAsURL() / "themes");
    return static_cast<int>(TwGalleryThemeDictionary::getArrayOfNames().size());
}

TwSiteStoreLoad TwLoadThemesAndSites() {
    const int themes = TwLoadThemes();
    TwSiteStoreLoad result = TwLoadSites();
    result.themes = themes;
    return result;
}

TwSiteStoreLoad TwLoadSites() {
    TwSiteStoreLoad result;
    TwGalleryArray::initializeSingletonInstance();
    TwGalleryArray& sites = *TwGalleryArray::sharedSingleton();
    sites.setSaveDir(TwDataFolder::getApplicationSupportDirectoryAsString());
    sites.setSaveFileName(TwGalleryArray::kSaveFileName);
    const fs::path file = sites.savePath();
    std::error_code ec;
    const bool exists = fs::exists(file, ec);
    std::string error;
    result.sitesRead = sites.loadXMLFile(&error);
    if (!result.sitesRead && exists) {
        result.problem = error;
        const fs::path copy = file.parent_path() / (file.filename().string() + ".unreadable");
        if (fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec)) result.keptCopy = copy;
        wxLogError("Cannot read the sites (%s); a copy is kept as %s", wxString::FromUTF8(error), TwPathToString(copy));
    }
    return result;
}
