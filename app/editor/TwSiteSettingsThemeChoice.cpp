/*
 * Links the editor to the draft's current theme. Each read from it (names, preview and layout
 * pictures, title length, suggested widths) falls back to a default or an empty path when the
 * draft has no theme. Choosing or resetting goes through resetThemeChoices inside one draft edit:
 * it applies the theme to the settings, marks the logo and background as using the theme's
 * pictures, and has the pop-ups reset the fonts.
 */
#include "TwSiteSettingsThemeChoice.h"

#include "TwPlatformServices.h"
#include "TwSettingsChoices.h"
#include "TwSiteSettingsDraft.h"
#include "TwSiteSettingsPopUps.h"
#include "TwTheme.h"
#include "TwThemeApplication.h"
#include "TwThemeDictionary.h"
#include "TwUtilities.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

constexpr const char* kResetTitle = "Confirm Reset";
constexpr const char* kResetText = "Are you sure you want to reset your theme styles?";
constexpr int kDefaultMaxTitleLength = 20;
constexpr long long kDefaultHalfWidth = 400;
constexpr long long kDefaultFullWidth = 800;

}  // namespace

void TwSiteSettingsThemeChoice::open(TwSiteSettings& s) const {
    const auto& theme = m_draft.theme();
    if (!theme) return;
    // Only missing colours are filled, from the theme's hex defaults; colours the site already has
    // are kept.
    if (!s.bodyBackgroundColor)
        s.bodyBackgroundColor = TwUtilities::getColorFromHexString(theme->value(TwTheme::kDefaultBackgroundColor));
    if (!s.bodyFontColor) s.bodyFontColor = TwUtilities::getColorFromHexString(theme->value(TwTheme::kDefaultFontColor));
}

std::vector<wxString> TwSiteSettingsThemeChoice::themeNames() const { return TwThemeDictionary::getArrayOfNames(); }

int TwSiteSettingsThemeChoice::themeItem() const {
    const auto& theme = m_draft.theme();
    return theme ? TwSettingsChoices::itemMatching(themeNames(), theme->displayName()) : 0;
}

void TwSiteSettingsThemeChoice::chooseTheme(const wxString& name) {
    auto theme = TwThemeDictionary::getDictionaryByTitle(name);
    // An unknown name changes nothing.
    if (!theme) return;
    // The theme is set before the edit because resetThemeChoices reads it back through
    // m_draft.theme().
    m_draft.setTheme(std::move(theme));
    m_draft.edit([&](TwSiteSettings& s) {
        s.themeName = m_draft.theme()->displayName();
        resetThemeChoices(s);
    });
}

void TwSiteSettingsThemeChoice::resetClick() {
    // With no theme there is nothing to reset to, so no confirmation is shown.
    if (!m_draft.theme() || !m_alerts.confirm(kResetTitle, kResetText, "Reset Styles")) return;
    m_draft.edit([&](TwSiteSettings& s) { resetThemeChoices(s); });
}

void TwSiteSettingsThemeChoice::resetThemeChoices(TwSiteSettings& s) {
    TwApplyTheme(s, *m_draft.theme());
    m_draft.setLogoUseDefault(true);
    m_draft.setBackgroundUseDefault(true);
    // Fonts are reset after TwApplyTheme so the font list is built from the family the theme has
    // just written.
    m_popUps.resetFonts(s);
}

fs::path TwSiteSettingsThemeChoice::themePreviewPicture() const {
    const auto& theme = m_draft.theme();
    return theme ? theme->previewFile() : fs::path();
}

fs::path TwSiteSettingsThemeChoice::layoutPicture() const {
    const auto& theme = m_draft.theme();
    if (!theme) return {};
    const int tab = m_draft.tab();
    // Tabs 2 to 4 have their own layout picture; any other tab uses page 1's, e.g. tab 0 or 5
    // shows layout 1.
    const fs::path file = theme->layoutFile(tab >= 2 && tab <= 4 ? tab : 1);
    std::error_code ec;
    return fs::is_regular_file(file, ec) ? file : fs::path();
}

int TwSiteSettingsThemeChoice::maxTitleLength() const {
    const auto& theme = m_draft.theme();
    if (!theme) return kDefaultMaxTitleLength;
    // The theme's value is clamped to 1 to 1000, so 0 gives 1; with no theme the result is 20.
    return static_cast<int>(
        std::clamp<long long>(theme->intValue(TwTheme::kMaxButtonCharacters, kDefaultMaxTitleLength), 1, 1000));
}

wxString TwSiteSettingsThemeChoice::layoutHint(int page) const {
    const auto& theme = m_draft.theme();
    // Layout item 1 (top and bottom) suggests the full width and item 0 the half width; e.g. with
    // no theme and item 0 the hint reads 400px.
    const bool topBottom = m_popUps.pageLayoutItem(page) == 1;
    const long long width = !theme      ? (topBottom ? kDefaultFullWidth : kDefaultHalfWidth)
                            : topBottom ? theme->intValue(TwTheme::kRecommendedFullSize, kDefaultFullWidth)
                                        : theme->intValue(TwTheme::kRecommendedHalfSize, kDefaultHalfWidth);
    return wxString::Format("Suggested Image/Widget width: %lldpx", width);
}
