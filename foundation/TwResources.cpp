/*
 * Finds the folder of read-only resources and lets a test pin it. folder() tries, in order: a
 * folder set through setFolder, a non-empty FOLIOSET_RESOURCES_DIR, share/folioset beside the
 * running executable, the build-time source folder if it exists, and finally the install prefix.
 */
#include "TwResources.h"

#include <cstdlib>
#include <mutex>

namespace fs = std::filesystem;

namespace {
// Guards only g_override; an empty g_override means no folder was set.
std::mutex g_lock;
fs::path g_override;

// An installed program finds its resources next to it: <prefix>/bin/x and
// <prefix>/share/folioset, wherever the prefix was moved to.
fs::path besideExecutable() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    // For /opt/x/bin/app this gives /opt/x/share/folioset, which is accepted only when it holds a
    // themes folder.
    const fs::path share = exe.parent_path().parent_path() / "share" / "folioset";
    return fs::is_directory(share / "themes", ec) ? share : fs::path();
}
}  // namespace

void TwResources::setFolder(const fs::path& folder) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_override = folder;
}

fs::path TwResources::folder() {
    {
        // The lock is released before the environment and filesystem are checked, so those checks
        // never run under it.
        std::lock_guard<std::mutex> guard(g_lock);
        if (!g_override.empty()) return g_override;
    }
    const char* env = std::getenv("FOLIOSET_RESOURCES_DIR");
    if (env && *env) return fs::path(env);
    if (fs::path installed = besideExecutable(); !installed.empty()) return installed;
    std::error_code ec;
    const fs::path source(FOLIOSET_RESOURCES_BUILD_DIR);
    if (fs::is_directory(source, ec)) return source;
    // This last choice is returned without checking that it exists.
    return fs::path(FOLIOSET_RESOURCES_INSTALL_DIR);
}
