#include "TwResources.h"

#include <cstdlib>
#include <mutex>

namespace fs = std::filesystem;

namespace {
std::mutex g_lock;
fs::path g_override;
}  // namespace

void TwResources::setFolder(const fs::path& folder) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_override = folder;
}

fs::path TwResources::folder() {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (!g_override.empty()) return g_override;
    }
    const char* env = std::getenv("FOLIOSET_RESOURCES_DIR");
    if (env && *env) return fs::path(env);
    std::error_code ec;
    const fs::path source(FOLIOSET_RESOURCES_BUILD_DIR);
    if (fs::is_directory(source, ec)) return source;
    return fs::path(FOLIOSET_RESOURCES_INSTALL_DIR);
}
