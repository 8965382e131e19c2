#include "TwWebLibraries.h"

// The packaged paths come from the build (cmake/FoliosetDeps.cmake).
const std::array<TwWebLibraryFile, 4>& TwWebLibraryFiles() {
    static constexpr std::array<TwWebLibraryFile, 4> kFiles = {{
        {FOLIOSET_JQUERY_SCRIPT, "jquery.min.js"},
        {FOLIOSET_JQUERY_LICENSE, "LICENSE.jquery.txt"},
        {FOLIOSET_COLORBOX_SCRIPT, "jquery.colorbox.js"},
        {FOLIOSET_COLORBOX_LICENSE, "LICENSE.colorbox.txt"},
    }};
    return kFiles;
}
