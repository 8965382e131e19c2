// The page tabs' own settings: whether each of the four pages is on, its
// title (cut to the theme's limit while typing) and the number fields of
// pages 1 and 2. Pages are 1 to 4; other numbers mean the nearest page.
#pragma once

#include <wx/string.h>

class TwSiteSettings;
class TwSiteSettingsDraft;
class TwSiteSettingsThemeChoice;

class TwSiteSettingsPages {
public:
    TwSiteSettingsPages(TwSiteSettingsDraft& draft, const TwSiteSettingsThemeChoice& theme)
        : m_draft(draft), m_theme(theme) {}

    // The number fields hold numbers in their range.
    static void open(TwSiteSettings& s);

    bool anyShown() const;
    bool shown(int page) const;
    void setShown(int page, bool shown);
    wxString title(int page) const;
    // The title cut to the theme's limit (what the field shows).
    wxString setTitle(int page, const wxString& title);
    // Number fields, committed from their text; the value they show.
    int commitThumbnailRows(const wxString& text);
    int commitGalleryRows(const wxString& text);

private:
    TwSiteSettingsDraft& m_draft;
    const TwSiteSettingsThemeChoice& m_theme;
};
