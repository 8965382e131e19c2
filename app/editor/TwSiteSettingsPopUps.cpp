/*
 * Keeps each pop-up of the site settings editor in step with the draft. open normalises the
 * settings so every value is one its pop-up can show. The item getters map the draft's current
 * value to a position, and each setter maps a position back to a value and writes it through the
 * draft's edit. The font and viewer style lists are rebuilt by open (the font list also by
 * resetFonts) and kept in m_fontItems and m_colorBoxItems, so setFontItem and setColorBoxItem
 * index the lists from the latest of those calls.
 */
#include "TwSiteSettingsPopUps.h"

#include "TwDataFolder.h"
#include "TwResources.h"
#include "TwSettingsChoices.h"
#include "TwSiteSettingsDraft.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
namespace choices = TwSettingsChoices;

namespace {

// "Default", then the shipped pop-up viewer styles by name.
std::vector<wxString> colorBoxStyles() {
    // Subfolders of themes/colorbox other than the default one are collected and sorted without
    // regard to case, then the default name is put first, so it is item 0 even when no styles are
    // found.
    std::vector<wxString> names;
    std::error_code ec;
    // With the error_code overload, a folder that cannot be opened gives an empty loop rather than
    // an exception.
    for (const auto& entry : fs::directory_iterator(TwResources::path("themes") / "colorbox", ec))
        if (entry.is_directory(ec) && entry.path().filename() != TwSiteSettings::kDefaultColorBoxTheme)
            names.push_back(TwPathToString(entry.path().filename()));
    std::sort(names.begin(), names.end(), [](const wxString& a, const wxString& b) { return a.CmpNoCase(b) < 0; });
    names.insert(names.begin(), TwSiteSettings::kDefaultColorBoxTheme);
    return names;
}

// True only for a position inside items; the setters use it to ignore any other position, such as
// -1.
bool validItem(int item, const std::vector<wxString>& items) {
    return item >= 0 && static_cast<std::size_t>(item) < items.size();
}

}  // namespace

void TwSiteSettingsPopUps::open(TwSiteSettings& s) {
    // Each value is passed through its item and back, so the draft holds exactly what the shown
    // item writes; takeFontItems runs first so the font list exists for fontItem.
    takeFontItems(s);
    s.bodyFontSize = choices::bodyFontSizeForItem(choices::bodyFontSizeItem(s.bodyFontSize));
    s.buttonFontSize = choices::buttonSizeForItem(choices::buttonSizeItem(s.buttonFontSize));
    m_colorBoxItems = colorBoxStyles();
    // The index is used without a check, so itemMatching must give a position within the list; the
    // list is never empty because the default is always in it.
    s.colorBoxTheme = m_colorBoxItems[static_cast<std::size_t>(choices::itemMatching(m_colorBoxItems, s.colorBoxTheme))];
    // A thumbnail size outside 0 to 2 becomes 0, e.g. 3 or -1 shows the first item; the layouts
    // become 0 or 1, any nonzero value meaning 1.
    if (s.thumbnailGeniusSize < 0 || s.thumbnailGeniusSize > 2) s.thumbnailGeniusSize = 0;
    s.page3Layout = s.page3Layout != 0 ? 1 : 0;
    s.page4Layout = s.page4Layout != 0 ? 1 : 0;
    s.logoTextAlignment = choices::logoAlignmentForItem(choices::logoAlignmentItem(s.logoTextAlignment));
}

void TwSiteSettingsPopUps::resetFonts(TwSiteSettings& s) {
    takeFontItems(s);
    // Both sizes go back to their first item.
    s.bodyFontSize = choices::bodyFontSizeForItem(0);
    s.buttonFontSize = choices::buttonSizeForItem(0);
}

void TwSiteSettingsPopUps::takeFontItems(TwSiteSettings& s) {
    int font = 0;
    // fontItemsFor fills font with the position to use in the returned list, and the family is
    // replaced by that item so it matches the pop-up text exactly.
    m_fontItems = choices::fontItemsFor(s.fontFamily, &font);
    s.fontFamily = m_fontItems[static_cast<std::size_t>(font)];
}

int TwSiteSettingsPopUps::fontItem() const { return choices::itemMatching(m_fontItems, m_draft.settings().fontFamily); }

void TwSiteSettingsPopUps::setFontItem(int item) {
    if (!validItem(item, m_fontItems)) return;
    m_draft.edit([&](TwSiteSettings& s) { s.fontFamily = m_fontItems[static_cast<std::size_t>(item)]; });
}

int TwSiteSettingsPopUps::bodyFontSizeItem() const { return choices::bodyFontSizeItem(m_draft.settings().bodyFontSize); }

void TwSiteSettingsPopUps::setBodyFontSizeItem(int item) {
    m_draft.edit([&](TwSiteSettings& s) { s.bodyFontSize = choices::bodyFontSizeForItem(item); });
}

int TwSiteSettingsPopUps::buttonSizeItem() const { return choices::buttonSizeItem(m_draft.settings().buttonFontSize); }

void TwSiteSettingsPopUps::setButtonSizeItem(int item) {
    m_draft.edit([&](TwSiteSettings& s) { s.buttonFontSize = choices::buttonSizeForItem(item); });
}

bool TwSiteSettingsPopUps::backgroundPlacementEnabled() const {
    return !m_draft.backgroundUseDefault() && m_draft.settings().bkImage.has_value();
}

int TwSiteSettingsPopUps::backgroundPlacementItem() const {
    return choices::backgroundPlacementItem(m_draft.settings().bodyImageRepeat);
}

void TwSiteSettingsPopUps::setBackgroundPlacementItem(int item) {
    // Writes nothing while the background uses the theme's picture or the site has none, matching
    // the disabled pop-up.
    if (!backgroundPlacementEnabled()) return;
    m_draft.edit([&](TwSiteSettings& s) { s.bodyImageRepeat = choices::bodyImageRepeatForItem(item); });
}

int TwSiteSettingsPopUps::colorBoxItem() const {
    return choices::itemMatching(m_colorBoxItems, m_draft.settings().colorBoxTheme);
}

void TwSiteSettingsPopUps::setColorBoxItem(int item) {
    if (!validItem(item, m_colorBoxItems)) return;
    m_draft.edit([&](TwSiteSettings& s) { s.colorBoxTheme = m_colorBoxItems[static_cast<std::size_t>(item)]; });
}

int TwSiteSettingsPopUps::thumbnailSizeItem() const { return m_draft.settings().thumbnailGeniusSize; }

void TwSiteSettingsPopUps::setThumbnailSizeItem(int item) {
    // Clamped to the three sizes, so 5 writes 2 and -1 writes 0.
    m_draft.edit([&](TwSiteSettings& s) { s.thumbnailGeniusSize = std::clamp(item, 0, 2); });
}

int TwSiteSettingsPopUps::logoAlignmentItem() const {
    return choices::logoAlignmentItem(m_draft.settings().logoTextAlignment);
}

void TwSiteSettingsPopUps::setLogoAlignmentItem(int item) {
    m_draft.edit([&](TwSiteSettings& s) { s.logoTextAlignment = choices::logoAlignmentForItem(item); });
}

int TwSiteSettingsPopUps::pageLayoutItem(int page) const {
    const TwSiteSettings& d = m_draft.settings();
    // Any page other than 4 reads page 3's layout.
    return (page == 4 ? d.page4Layout : d.page3Layout) != 0 ? 1 : 0;
}

void TwSiteSettingsPopUps::setPageLayoutItem(int page, int item) {
    m_draft.edit([&](TwSiteSettings& s) { (page == 4 ? s.page4Layout : s.page3Layout) = item != 0 ? 1 : 0; });
}
