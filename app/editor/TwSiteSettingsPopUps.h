// The site settings editor's pop-ups: font, body and button sizes,
// background placement, the gallery's pop-up viewer style and thumbnail
// size, logo alignment and the layout of pages 3 and 4. Each shows the item
// of the draft's value and writes the value of the item chosen; the font
// and viewer style lists depend on the site and the installed styles.
#pragma once

#include <wx/string.h>

#include <vector>

class TwSiteSettingsDraft;
class TwSiteSettings;

class TwSiteSettingsPopUps {
public:
    explicit TwSiteSettingsPopUps(TwSiteSettingsDraft& draft) : m_draft(draft) {}

    // Every pop-up shows one of its items; the draft is made to hold what
    // that item writes, so an untouched pop-up writes what it shows.
    void open(TwSiteSettings& s);
    // The theme's font family, with the default sizes.
    void resetFonts(TwSiteSettings& s);

    const std::vector<wxString>& fontItems() const { return m_fontItems; }
    int fontItem() const;
    void setFontItem(int item);
    int bodyFontSizeItem() const;
    void setBodyFontSizeItem(int item);
    int buttonSizeItem() const;
    void setButtonSizeItem(int item);
    // Only a picture of the site's own has a placement.
    bool backgroundPlacementEnabled() const;
    int backgroundPlacementItem() const;
    void setBackgroundPlacementItem(int item);
    const std::vector<wxString>& colorBoxItems() const { return m_colorBoxItems; }
    int colorBoxItem() const;
    void setColorBoxItem(int item);
    int thumbnailSizeItem() const;
    void setThumbnailSizeItem(int item);
    int logoAlignmentItem() const;
    void setLogoAlignmentItem(int item);
    int pageLayoutItem(int page) const;  // pages 3 and 4
    void setPageLayoutItem(int page, int item);

private:
    void takeFontItems(TwSiteSettings& s);

    TwSiteSettingsDraft& m_draft;
    std::vector<wxString> m_fontItems;
    std::vector<wxString> m_colorBoxItems;
};
