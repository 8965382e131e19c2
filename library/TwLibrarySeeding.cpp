/*
 * Decides whether a library folder is bare enough to fill from the sample content, and copies that
 * content in. TwSeedLibrary copies the two photo trees first, then library.xml, then the sites
 * store, and stops at the first failure, so library.xml appears only after both trees were copied.
 */
#include "TwLibrarySeeding.h"

#include "TwSafePaths.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// A missing entry counts as empty. An existing entry counts only when it is itself a directory
// (symlink_status does not follow a link) that is empty and was read without error.
bool holdsNothing(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder, ec))) return true;
    return fs::is_directory(fs::symlink_status(folder, ec)) && fs::is_empty(folder, ec) && !ec;
}

}  // namespace

TwLibraryFolders TwLibraryFolders::inside(const fs::path& libraryFolder) {
    return {libraryFolder, libraryFolder / "fullSize", libraryFolder / "thumbnails", libraryFolder / "temp",
            libraryFolder / "library.xml"};
}

bool TwLibraryNeedsSeeding(const TwLibraryFolders& folders) {
    std::error_code ec;
    // Any entry at library.xml, even a dangling link, means the library exists and is not seeded.
    if (fs::exists(fs::symlink_status(folders.xmlFile, ec))) return false;
    return holdsNothing(folders.fullSize) && holdsNothing(folders.thumbnails);
}

bool TwSeedLibrary(const TwLibraryFolders& folders, const fs::path& sampleFolder, const fs::path& sitesFile,
                   std::string& error) {
    if (!TwCopyTreeSkippingLinks(sampleFolder / "fullSize", folders.fullSize, &error)) return false;
    if (!TwCopyTreeSkippingLinks(sampleFolder / "thumbnails", folders.thumbnails, &error)) return false;
    std::error_code ec;
    // With copy_options::none, copy_file fails when library.xml already exists, so an existing
    // catalogue is never replaced.
    fs::copy_file(sampleFolder / "library.xml", folders.xmlFile, fs::copy_options::none, ec);
    if (ec) {
        error = "cannot copy the sample library.xml: " + ec.message();
        return false;
    }
    // The sample sites store joins only a data folder that has none.
    if (!fs::exists(fs::symlink_status(sitesFile, ec))) {
        fs::copy_file(sampleFolder / "sites.xml", sitesFile, fs::copy_options::none, ec);
        // A file_exists error means a sites store appeared between the check and the copy; it is
        // kept, and seeding still succeeds.
        if (ec && ec != std::errc::file_exists) {
            error = "cannot copy the sample sites.xml: " + ec.message();
            return false;
        }
    }
    return true;
}
