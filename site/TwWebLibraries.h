// The third-party scripts of the pop-up viewer, jQuery and Colorbox, with
// their licences. They come from Debian's libjs-jquery and
// libjs-jquery-colorbox (the build checks they are installed, the Debian
// package depends on them) and go into each site's colorbox folder under
// fixed names, so a published site loads nothing from elsewhere.
#pragma once

#include <array>

struct TwWebLibraryFile {
    const char* source;    // the file the Debian package installs
    const char* siteName;  // its name in the site's colorbox folder
};

const std::array<TwWebLibraryFile, 4>& TwWebLibraryFiles();
