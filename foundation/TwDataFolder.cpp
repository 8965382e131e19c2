/*
 * Resolves the per-user data folder and its sub-folders. The base comes from the setLocation
 * override, else FOLIOSET_DATA_DIR, else the XDG default. Each sub-folder is built once per cache
 * key under one mutex, created when missing and kept. setLocation clears the cache and the failure
 * reports, so later calls rebuild everything under the new base. The string getters convert the
 * same paths to UTF-8 wxString.
 */
#include "TwDataFolder.h"

#include <wx/log.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::mutex g_lock;
fs::path g_override;
std::map<std::string, fs::path> g_cache;
// Folders whose creation failure has already been logged; this keeps each failure to one log
// message.
std::set<std::string> g_reported;

fs::path homeFolder() {
    const char* home = std::getenv("HOME");
    // Without HOME, the system temporary folder stands in as the home folder.
    return home && *home ? fs::path(home) : fs::temp_directory_path();
}

fs::path baseFolder() {
    if (!g_override.empty()) return g_override;
    const char* env = std::getenv("FOLIOSET_DATA_DIR");
    if (env && *env) return fs::path(env);
    return TwDataFolder::defaultLocation();
}

void ensureFolder(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return;
    fs::create_directories(folder, ec);
    // The second check catches a path that exists but is not a folder, in which case ec may be
    // empty.
    if (ec || !fs::is_directory(folder)) {
        // insert reports second == false when the folder was already reported.
        if (g_reported.insert(folder.string()).second) {
            wxLogError("Cannot create the folder \"%s\": %s", folder.string(),
                       ec ? ec.message() : std::string("it exists and is not a folder"));
        }
    }
}

// Builds a path on first use and creates it; later calls return the cache.
fs::path cached(const std::string& key, const char* sub) {
    std::lock_guard<std::mutex> guard(g_lock);
    const auto it = g_cache.find(key);
    // A cached path is returned even if creating it failed earlier; creation is not retried until
    // setLocation clears the cache.
    if (it != g_cache.end()) return it->second;
    fs::path folder = baseFolder();
    if (sub) folder /= sub;
    ensureFolder(folder);
    // Entries are keyed by name, not sub-folder, so "support" with no sub-folder caches the base
    // folder itself.
    g_cache[key] = folder;
    return folder;
}

}  // namespace

wxString TwPathToString(const fs::path& path) { return wxString::FromUTF8(path.string()); }

fs::path TwStringToPath(const wxString& text) { return fs::path(std::string(text.utf8_str())); }

fs::path TwDataFolder::defaultLocation() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Example: with XDG_DATA_HOME unset and HOME=/home/u, the result is /home/u/.local/share/
    // followed by kMakerFolder and kApplicationName.
    const fs::path dataHome = xdg && *xdg ? fs::path(xdg) : homeFolder() / ".local" / "share";
    return dataHome / kMakerFolder / kApplicationName;
}

void TwDataFolder::setLocation(const fs::path& folder) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_override = folder;
    // Clearing the cache makes every later getter rebuild its path under the new base.
    g_cache.clear();
    g_reported.clear();
}

fs::path TwDataFolder::getApplicationSupportDirectoryAsURL() { return cached("support", nullptr); }
wxString TwDataFolder::getApplicationSupportDirectoryAsString() {
    return TwPathToString(getApplicationSupportDirectoryAsURL());
}
// The application directory and the support directory are the same folder.
fs::path TwDataFolder::getApplicationDirectoryAsURL() { return getApplicationSupportDirectoryAsURL(); }
wxString TwDataFolder::getApplicationDirectoryAsString() { return getApplicationSupportDirectoryAsString(); }
fs::path TwDataFolder::getApplicatioSitesDirectoryAsURL() { return cached("sites", "Sites"); }
wxString TwDataFolder::getApplicationSitesDirectoryAsString() {
    return TwPathToString(getApplicatioSitesDirectoryAsURL());
}
fs::path TwDataFolder::getApplicatioPhotosDirectoryAsURL() { return cached("photos", "Photo Library"); }
wxString TwDataFolder::getApplicationPhotosDirectoryAsString() {
    return TwPathToString(getApplicatioPhotosDirectoryAsURL());
}
fs::path TwDataFolder::getApplicationTempDirectoryAsURL() { return cached("temp", "temp"); }
wxString TwDataFolder::getApplicationTempDirectoryAsString() {
    return TwPathToString(getApplicationTempDirectoryAsURL());
}
fs::path TwDataFolder::getApplicationResourcesDirectoryAsURL() { return cached("resources", "resources"); }
wxString TwDataFolder::getApplicationResourcesDirectoryAsString() {
    return TwPathToString(getApplicationResourcesDirectoryAsURL());
}
// The logos, backgrounds and favicons paths are derived on each call and are neither cached nor
// created; only the resources folder is.
wxString TwDataFolder::getApplicationResourcesLogosDirectoryAsString() {
    return TwPathToString(getApplicationResourcesDirectoryAsURL() / "logos");
}
wxString TwDataFolder::getApplicationResourcesBackgroundsDirectoryAsString() {
    return TwPathToString(getApplicationResourcesDirectoryAsURL() / "backgrounds");
}
wxString TwDataFolder::getApplicationResourcesFavIconsDirectoryAsString() {
    return TwPathToString(getApplicationResourcesDirectoryAsURL() / "favicons");
}
