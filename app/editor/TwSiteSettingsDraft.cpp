/*
 * Holds the editor's working copy of one site's settings and merges it back. start() copies the
 * site's settings and resolves the theme they name. edit() applies a change and then calls the
 * change handler. writeInto() copies only the fields the editor shows onto a target, applying the
 * header and background default switches and the theme's thumbnail geometry. applied() runs
 * writeInto() over a copy of the site's settings, so a caller gets exactly what writing into the
 * site would produce without touching it.
 */
#include "TwSiteSettingsDraft.h"

#include "TwSite.h"
#include "TwTheme.h"
#include "TwThemeApplication.h"
#include "TwThemeDictionary.h"

void TwSiteSettingsDraft::start(TwSite& site) {
    m_site = &site;
    m_settings = site.settings();
    // An empty theme name falls back to the first theme's title. If no theme is found under that
    // title, m_theme stays empty and the draft keeps whatever name it had, which may be empty.
    const wxString themeName =
        m_settings.themeName.empty() ? TwThemeDictionary::getFirstThemeName() : m_settings.themeName;
    m_theme = TwThemeDictionary::getDictionaryByTitle(themeName);
    // The draft takes the theme's display name, the same value writeInto() writes while a theme is
    // set.
    if (m_theme) m_settings.themeName = m_theme->displayName();
}

// Only the site and theme are dropped; the draft settings, tab and default switches keep their
// values until the next start() and the parts' open().
void TwSiteSettingsDraft::finish() {
    m_site = nullptr;
    m_theme.reset();
}

// The change runs before the handler, so the handler sees the new draft. It is notified once per
// call, even when the change altered nothing.
void TwSiteSettingsDraft::edit(const std::function<void(TwSiteSettings&)>& change) {
    change(m_settings);
    changed();
}

// Without a handler this does nothing.
void TwSiteSettingsDraft::changed() const {
    if (m_changed) m_changed();
}

// Copies field by field rather than assigning the whole struct, so every target field the editor
// does not show keeps its value.
void TwSiteSettingsDraft::writeInto(TwSiteSettings& s) const {
    const TwSiteSettings& d = m_settings;
    // The selected tab is stored as editPage, which open() clamps and reuses as the starting tab.
    s.editPage = m_tab;
    s.showBackgroundImage = d.showBackgroundImage;
    // With the default switch on, no image is written, so the theme's picture is used. The name is
    // kept only when the picture is shown and is the user's own. For example, a hidden user
    // background keeps bkImage but writes an empty bkImageName.
    s.bkImage = m_backgroundUseDefault ? std::nullopt : d.bkImage;
    s.bkImageName = (d.showBackgroundImage && !m_backgroundUseDefault) ? d.bkImageName : wxString();
    s.bodyImageRepeat = d.bodyImageRepeat;
    s.bodyBackgroundColor = d.bodyBackgroundColor;
    s.title = d.title;
    s.author = d.author;
    s.tagLine = d.tagLine;
    s.footer = d.footer;
    s.bestQualityPhotos = d.bestQualityPhotos;
    s.authorCopyrightInPhotos = d.authorCopyrightInPhotos;
    s.fontFamily = d.fontFamily;
    // A theme that is not installed keeps its name.
    if (m_theme) s.themeName = m_theme->displayName();
    s.showHeaderImage = d.showHeaderImage;
    s.headerImageName = (d.showHeaderImage && !m_logoUseDefault) ? d.headerImageName : wxString();
    s.headerImage = m_logoUseDefault ? std::nullopt : d.headerImage;
    s.logoTextAlignment = d.logoTextAlignment;
    s.logoText = d.logoText;
    s.favIcon = d.favIcon;
    s.favIconName = d.favIconName;
    s.showPage1 = d.showPage1;
    s.page1Title = d.page1Title;
    s.Page1thumbRows = d.Page1thumbRows;
    s.page1Block1 = d.page1Block1;
    s.page1Block2 = d.page1Block2;
    s.page1showThumbnails = d.page1showThumbnails;
    s.page1linktoGallery = d.page1linktoGallery;
    s.page1Image = d.page1Image;
    s.page1ImageName = d.page1ImageName;
    s.pageOneImageOption = d.pageOneImageOption;
    s.bodyFontSize = d.bodyFontSize;
    s.buttonFontSize = d.buttonFontSize;
    s.bodyFontColor = d.bodyFontColor;
    s.showPage2 = d.showPage2;
    s.page2Title = d.page2Title;
    s.colorBoxTheme = d.colorBoxTheme;
    s.page2Block1 = d.page2Block1;
    s.page2Block2 = d.page2Block2;
    s.thumbnailGeniusSize = d.thumbnailGeniusSize;
    // This runs after thumbnailGeniusSize is copied, so any field the theme's geometry sets wins
    // over the draft's value. It is skipped when no theme is set.
    if (m_theme) TwApplyThemeThumbnailGeometry(s, *m_theme);
    s.numberOfTableRows = d.numberOfTableRows;
    s.showPage3 = d.showPage3;
    s.page3Title = d.page3Title;
    s.page3ImageorWidget = d.page3ImageorWidget;
    s.page3Layout = d.page3Layout;
    s.page3Widget = d.page3Widget;
    s.page3Block1 = d.page3Block1;
    s.page3Image = d.page3Image;
    s.page3ImageName = d.page3ImageName;
    s.pageThreeImageOption = d.pageThreeImageOption;
    s.showPage4 = d.showPage4;
    s.page4Title = d.page4Title;
    s.page4ImageorWidget = d.page4ImageorWidget;
    s.page4Layout = d.page4Layout;
    s.page4Widget = d.page4Widget;
    s.page4Block1 = d.page4Block1;
    s.page4Image = d.page4Image;
    s.page4ImageName = d.page4ImageName;
    s.pageFourImageOption = d.pageFourImageOption;
    s.imageEffect = d.imageEffect;
}

// With no site open, the draft itself is the base. The result is a copy; the site is never changed
// here.
TwSiteSettings TwSiteSettingsDraft::applied() const {
    TwSiteSettings settings = m_site ? m_site->settings() : m_settings;
    writeInto(settings);
    return settings;
}
