// Every way photos join a site, each under the photo limit: files (open
// dialog, paste, drops; folders with the photos inside them) and
// photo-source photos through the library's import, where only photos that
// were read take a place; photos the library already has, by name, up to
// the free places. What could not be added is reported per batch
// (TwImportReport), never in a dialog that stops the user.
#pragma once

#include "TwMainWindowNotifier.h"
#include "TwPhotoImportQueue.h"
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

    TwSitePhotoAdder(TwImageLibrary& library, TwPhotoImportQueue& imports, TwSiteSaver& saver, TwShownPhotos& shown,
                     const TwMainWindowNotifier& notify)
        : m_library(library), m_imports(imports), m_saver(saver), m_shown(shown), m_notify(notify) {}

    // Files and folders; scratch is a folder of the program's own that goes
    // once the batch has ended (a pasted picture's).
    void addFiles(const std::vector<std::filesystem::path>& files, const TwSiteCollection::Object& target,
                  const std::filesystem::path& scratch = {});
    // The title a photo has in its source becomes its caption on the site.
    void addSourcePhotos(const std::vector<TwPhotoLibraryRef>& photos, const TwSiteCollection::Object& target);
    // No second copy: the site names the library's photo.
    void addLibraryNames(const std::vector<wxString>& names, const TwSiteCollection::Object& target);

private:
    TwImageLibrary& m_library;
    TwPhotoImportQueue& m_imports;
    TwSiteSaver& m_saver;
    TwShownPhotos& m_shown;
    const TwMainWindowNotifier& m_notify;
};
