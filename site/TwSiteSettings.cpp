#include "TwSiteSettings.h"

#include "TwThemeDictionary.h"

#include <wx/datetime.h>

#include <map>
#include <mutex>

namespace {

wxString footerForThisYear() {
    // The year is the local current year, formatted as four digits.
    return wxString::FromUTF8("Copyright \xC2\xA9 ") + wxString::Format("%04d", wxDateTime::Now().GetYear()) +
           ", All rights reserved.";
}

}  // namespace

TwSiteSettings::TwSiteSettings()
    : themeName(TwThemeDictionary::getDefaultThemeName()),
      footer(footerForThisYear()),
      copyright(footer),
      favIcon(themeIcon(themeName)) {}

// Gives none for an unknown theme or a favicon that is not the theme's own file. Every conversion
// result is cached, including a failed one, so a file is converted at most once.
TwPngData TwSiteSettings::themeIcon(const wxString& themeName) {
    const auto theme = TwThemeDictionary::getDictionaryByTitle(themeName);
    if (!theme) return std::nullopt;
    // Every new site asks for it; the icon is converted once per run.
    static std::mutex mutex;
    static std::map<std::filesystem::path, TwPngData> cache;
    const std::filesystem::path file = theme->htmlFolder() / "favicon.ico";
    if (!theme->isOwnFile(file)) return std::nullopt;
    const std::lock_guard lock(mutex);
    const auto found = cache.find(file);
    if (found != cache.end()) return found->second;
    return cache.emplace(file, TwPngFromIconFile(file)).first->second;
}
