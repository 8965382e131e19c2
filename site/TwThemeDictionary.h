// The process-wide registry of themes, keyed by display name. Shipped
// themes are loaded first and the user's after them, so a user theme of the
// same name replaces a shipped one. Themes are listed by display name
// (without regard to case). Every change posts
// TW_GALLERY_THEME_DICTIONARY_CHANGE_NOTIFICATION. Safe to use from any
// thread; lookups hand out shared, read-only themes.
#pragma once

#include "TwTheme.h"

#include <wx/string.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

struct TwThemeNameOrder {
    bool operator()(const wxString& a, const wxString& b) const;
};

using TwThemeMap = std::map<wxString, std::shared_ptr<const TwTheme>, TwThemeNameOrder>;

class TwThemeDictionary {
public:
    static constexpr const char* kDefaultThemeName = "Portfolio";

    static void initializeDictionary();  // empty registry
    static void destroyDictionary();
    static TwThemeMap getDictionary();   // a snapshot

    // Stores the theme under its display name, replacing one of that name.
    // A theme without a display name is refused (false).
    static bool addToDictionary(std::shared_ptr<const TwTheme> theme);
    static void removeFromDictionary(const wxString& name);

    // Adds every sub-folder that holds a manifest.xml, in the order of the
    // folder names. A folder without a manifest, a manifest that is not
    // well-formed XML or that has no display name is skipped (with a trace
    // record). Returns the number of themes added.
    static int loadThemesFromDirectory(const std::filesystem::path& folder);

    static std::vector<wxString> getArrayOfNames();
    // Exact (case-sensitive) name; null when there is none.
    static std::shared_ptr<const TwTheme> getDictionaryByTitle(const wxString& name);
    static wxString getFirstThemeName();    // empty when there is no theme
    static wxString getDefaultThemeName();  // "Portfolio" when loaded, else the first

    static void postChangeNotification();
    // The object of the change notification.
    static const void* notificationObject();
};
