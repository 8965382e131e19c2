/*
 * Keeps the themes in a file-scope map guarded by one mutex; each accessor takes the lock, and
 * readers get copies or shared pointers. Adding and removing post the change notification after
 * the lock is released. loadThemesFromDirectory reads each sub-folder's manifest through TwTheme
 * and stores it with addToDictionary, so each theme it adds posts its own notification.
 */
#include "TwThemeDictionary.h"

#include "TwDataFolder.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwTraceLog.h"

#include <algorithm>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::mutex g_lock;
TwThemeMap g_themes;

}  // namespace

bool TwThemeNameOrder::operator()(const wxString& a, const wxString& b) const {
    // Case-insensitive order with a case-sensitive tie-break, so "Portfolio" and "portfolio" stay
    // two keys and sort next to each other; a key is found only by an exact match.
    const int folded = a.CmpNoCase(b);
    return folded != 0 ? folded < 0 : a.Cmp(b) < 0;
}

// Clearing posts no notification.
void TwThemeDictionary::initializeDictionary() {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_themes.clear();
    }
}

void TwThemeDictionary::destroyDictionary() { initializeDictionary(); }

TwThemeMap TwThemeDictionary::getDictionary() {
    std::lock_guard<std::mutex> guard(g_lock);
    // The copy shares the theme objects with the registry.
    return g_themes;
}

bool TwThemeDictionary::addToDictionary(std::shared_ptr<const TwTheme> theme) {
    if (!theme) return false;
    const wxString name = theme->displayName();
    if (name.empty()) return false;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Assignment replaces a theme whose name matches exactly.
        g_themes[name] = std::move(theme);
    }
    // Posted outside the lock: std::mutex is not recursive, so if an observer ran here and read
    // the dictionary, it would block on the lock.
    postChangeNotification();
    return true;
}

void TwThemeDictionary::removeFromDictionary(const wxString& name) {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // A name that is not present changes nothing, yet the notification still goes out.
        g_themes.erase(name);
    }
    postChangeNotification();
}

int TwThemeDictionary::loadThemesFromDirectory(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> entries;
    // An error opening or advancing the listing ends it, so an unreadable folder adds nothing; an
    // entry whose type cannot be read is not taken.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (it->is_directory(entryError)) entries.push_back(it->path());
    }
    // Sorted paths fix the order: of two folders whose themes share a display name, the later one
    // wins.
    std::sort(entries.begin(), entries.end());

    int added = 0;
    for (const fs::path& entry : entries) {
        const fs::path manifest = entry / "manifest.xml";
        std::error_code fileError;
        if (!fs::is_regular_file(manifest, fileError)) {
            TS_LOG(TS_VERBOSE, wxString::Format("Theme folder without manifest skipped: %s", TwPathToString(entry)));
            continue;
        }
        std::string error;
        auto theme = TwTheme::initWithThemeManifest(manifest, &error);
        if (!theme) {
            TS_LOG(TS_WARNING, wxString::Format("Theme skipped, its manifest is broken (%s): %s",
                                               wxString::FromUTF8(error), TwPathToString(manifest)));
            continue;
        }
        // theme is not null here, so only an empty display name refuses it.
        if (!addToDictionary(std::move(theme))) {
            TS_LOG(TS_WARNING, wxString::Format("Theme skipped, its manifest has no displayname: %s",
                                               TwPathToString(manifest)));
            continue;
        }
        ++added;
    }
    return added;
}

std::vector<wxString> TwThemeDictionary::getArrayOfNames() {
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<wxString> names;
    names.reserve(g_themes.size());
    for (const auto& entry : g_themes) names.push_back(entry.first);
    return names;
}

std::shared_ptr<const TwTheme> TwThemeDictionary::getDictionaryByTitle(const wxString& name) {
    std::lock_guard<std::mutex> guard(g_lock);
    const auto it = g_themes.find(name);
    return it == g_themes.end() ? nullptr : it->second;
}

wxString TwThemeDictionary::getFirstThemeName() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_themes.empty() ? wxString() : g_themes.begin()->first;
}

wxString TwThemeDictionary::getDefaultThemeName() {
    return getDictionaryByTitle(kDefaultThemeName) ? wxString(kDefaultThemeName) : getFirstThemeName();
}

void TwThemeDictionary::postChangeNotification() {
    TwNotificationCenter::defaultCenter().postObject(TW_GALLERY_THEME_DICTIONARY_CHANGE_NOTIFICATION,
                                                     notificationObject(), TwDelivery::Soon);
}

// The map's address stays the same for the whole process, which makes it a fixed sender for the
// notification.
const void* TwThemeDictionary::notificationObject() { return &g_themes; }
