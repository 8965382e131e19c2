// The read-only resources shipped with the product (themes, sample content,
// presets, textures): FOLIOSET_RESOURCES_DIR, else share/folioset beside
// the installed program's bin/ folder, else the source tree's resources/
// when run from a build folder, else <prefix>/share/folioset.
#pragma once

#include <filesystem>

class TwResources {
public:
    static std::filesystem::path folder();
    static std::filesystem::path path(const std::filesystem::path& relative) { return folder() / relative; }
    static void setFolder(const std::filesystem::path& folder);  // tests
};
