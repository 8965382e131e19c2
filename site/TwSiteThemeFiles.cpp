/*
 * Copies the files a site takes unchanged into the run's folders. TwCopyThemeFiles first removes
 * the stylesheets, pop-up viewer and images folders, then copies the theme's stylesheets and
 * images. When photos open in the pop-up viewer, it also copies the viewer's style folder and the
 * web library files. A missing source is a gap and leaves an empty target folder; a failed copy
 * ends with false.
 */
#include "TwSiteThemeFiles.h"

#include "TwDataFolder.h"
#include "TwSafePaths.h"
#include "TwSiteRun.h"
#include "TwWebLibraries.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// ofTheme is false for the viewer style, which does not lie in the theme, so the isThemeFile check
// is skipped for it.
bool copyFolder(TwSiteRun& run, const fs::path& from, const fs::path& to, const char* what, bool ofTheme) {
    std::error_code ec;
    // Links inside are skipped by the copy; the folder itself must not be one
    // that leads out of the theme.
    if (!fs::is_directory(from, ec) || (ofTheme && !run.isThemeFile(from))) {
        run.gap(wxString::Format("The %s folder \"%s\" is missing", what, TwPathToString(from)));
        // The target is still created, so later steps find the folder even when the source is
        // missing.
        fs::create_directories(to, ec);
        return true;
    }
    std::string error;
    if (TwCopyTreeSkippingLinks(from, to, &error)) return true;
    return run.fail("Cannot copy " + from.string() + " into the site: " + error);
}

bool copyWebLibraries(TwSiteRun& run) {
    const fs::path folder = TwWebLibrariesFolder();
    // Each missing file is a gap and the loop goes on, but a failed copy stops it with false.
    for (const char* name : TwWebLibraryFiles()) {
        std::error_code ec;
        if (!fs::is_regular_file(folder / name, ec)) {
            run.gap(wxString::Format("The pop-up viewer's file \"%s\" is missing; reinstall Folioset",
                                     (folder / name).string()));
            continue;
        }
        if (!fs::copy_file(folder / name, run.folders.colorbox / name, fs::copy_options::overwrite_existing, ec))
            return run.fail("Cannot copy " + (folder / name).string() + " into the site: " + ec.message());
    }
    return true;
}

}  // namespace

bool TwCopyThemeFiles(TwSiteRun& run) {
    const TwSiteRunFolders& folders = run.folders;
    // Removed first so that files from an earlier run or another theme do not stay in the site.
    for (const fs::path& folder : {folders.styles, folders.colorbox, folders.images})
        TwRemoveTreeInsideDataFolder(folder);
    // Short-circuits: the images are not copied when the stylesheets fail.
    if (!copyFolder(run, folders.themeStyles, folders.styles, "theme's stylesheets", true) ||
        !copyFolder(run, folders.themeImages, folders.images, "theme's images", true))
        return false;
    if (!run.settings.popUpImages) return true;
    // The viewer folder is copied, or at least created, before the library files are copied into
    // it.
    return copyFolder(run, folders.viewerStyle, folders.colorbox, "pop-up viewer", false) && copyWebLibraries(run);
}
