/*
 * Works out where the pop-up viewer's bundled scripts live and names the four files to copy. A
 * missing or unreadable build folder falls back to the installed one without throwing.
 */
#include "TwWebLibraries.h"

namespace fs = std::filesystem;

fs::path TwWebLibrariesFolder() {
    std::error_code ec;
    const fs::path built(FOLIOSET_WEB_LIBRARIES_BUILD_DIR);
    return fs::is_directory(built, ec) ? built : fs::path(FOLIOSET_WEB_LIBRARIES_INSTALL_DIR);
}

const std::array<const char*, 4>& TwWebLibraryFiles() {
    static constexpr std::array<const char*, 4> kFiles = {"jquery.min.js", "LICENSE.jquery.txt",
                                                          "jquery.colorbox.js", "LICENSE.colorbox.txt"};
    return kFiles;
}
