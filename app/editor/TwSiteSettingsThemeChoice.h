// The theme chosen in the site settings editor and what the editor takes
// from it: the list of themes, the theme's preview and page layout
// pictures, the longest page title and the suggested picture widths.
// Choosing a theme, or resetting to it, puts back the theme's pictures,
// fonts and colours and leaves every other setting alone.
#pragma once

#include <wx/string.h>

#include <filesystem>
#include <vector>

class TwAlerts;
class TwSiteSettings;
class TwSiteSettingsDraft;
class TwSiteSettingsPopUps;

class TwSiteSettingsThemeChoice {
public:
    TwSiteSettingsThemeChoice(TwSiteSettingsDraft& draft, TwSiteSettingsPopUps& popUps, TwAlerts& alerts)
        : m_draft(draft), m_popUps(popUps), m_alerts(alerts) {}

    // Colours the site leaves unset are the theme's.
    void open(TwSiteSettings& s) const;

    std::vector<wxString> themeNames() const;
    int themeItem() const;  // the theme's name without regard to case; else 0
    // Chooses the theme by name and resets the choices that depend on it.
    void chooseTheme(const wxString& name);
    // "Confirm Reset"; on OK the theme's choices again.
    void resetClick();

    std::filesystem::path themePreviewPicture() const;
    // The theme's layout picture of the current tab; empty when none.
    std::filesystem::path layoutPicture() const;
    int maxTitleLength() const;
    wxString layoutHint(int page) const;  // pages 3 and 4

private:
    void resetThemeChoices(TwSiteSettings& s);

    TwSiteSettingsDraft& m_draft;
    TwSiteSettingsPopUps& m_popUps;
    TwAlerts& m_alerts;
};
