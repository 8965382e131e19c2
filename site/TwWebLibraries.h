// The third-party scripts of the pop-up viewer, jQuery and Colorbox, with
// their licences. The build copies them from Debian's libjs-jquery and
// libjs-jquery-colorbox (the Debian package depends on them) into a folder
// of its own, installed beside the other resources; they go into each
// site's colorbox folder, so a published site loads nothing from elsewhere.
#pragma once

#include <array>
#include <filesystem>

// The folder that holds them: the build's copy when the program runs from
// its build folder, else the installed one.
std::filesystem::path TwWebLibrariesFolder();

// Their names, in that folder and in a site's colorbox folder.
const std::array<const char*, 4>& TwWebLibraryFiles();
