// Every way photos join a site, each under the photo limit (TwPhotoLimit.h):
// files (open dialog, paste, drops) through the library's import,
// photo-source photos with the source's thumbnails and titles, and photos
// the library already has, by name.
#pragma once

#include "TwMainWindowNotifier.h"
#include "TwPhotoImportQueue.h"
#include "TwPlatformServices.h"
#include "TwShownPhotos.h"
#include "TwSiteCollection.h"
#include "TwSiteSaver.h"
#include "TwSourcePhotosToSite.h"

#include <wx/string.h>

#include <filesystem>
#include <vector>

class TwImageLibrary;

class TwSitePhotoAdder {
public:
    // The open dialog's file types.
    static std::vector<wxString> imageFileExtensions();

    TwSitePhotoAdder(TwImageLibrary& library, TwAlerts& alerts, TwPhotoImportQueue& imports, TwSiteSaver& saver,
                     TwShownPhotos& shown, const TwMainWindowNotifier& notify)
        : m_library(library), m_alerts(alerts), m_imports(imports), m_saver(saver), m_shown(shown), m_notify(notify) {}

    // Files of other types are skipped and not counted.
    void addFiles(const std::vector<std::filesystem::path>& files, const TwSiteCollection::Object& target);
    // The title a photo has in its source becomes its caption on the site.
    void addSourcePhotos(const std::vector<TwPhotoLibraryRef>& photos, const TwSiteCollection::Object& target);
    void addPlannedImport(TwSourceImportPlan plan, const TwSiteCollection::Object& target);
    // No second copy: the site names the library's photo.
    void addLibraryNames(const std::vector<wxString>& names, const TwSiteCollection::Object& target);

private:
    void alertLimit();

    TwImageLibrary& m_library;
    TwAlerts& m_alerts;
    TwPhotoImportQueue& m_imports;
    TwSiteSaver& m_saver;
    TwShownPhotos& m_shown;
    const TwMainWindowNotifier& m_notify;
};
