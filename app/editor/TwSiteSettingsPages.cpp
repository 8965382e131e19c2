/*
 * Reads and writes the four pages' shown flags and titles through the draft. Small arrays of
 * values or pointers map page numbers 1 to 4 onto the four separate settings fields. The two
 * row-count fields are clamped to fixed ranges both when editing opens and when a field is
 * committed.
 */
#include "TwSiteSettingsPages.h"

#include "TwSettingsChoices.h"
#include "TwSiteSettingsDraft.h"
#include "TwSiteSettingsThemeChoice.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kMaxThumbnailRows = 1000;
constexpr int kMinGalleryRows = 1;
constexpr int kMaxGalleryRows = 10000;

// Clamping happens before subtracting, so page 0 maps to index 0 and page 7 to index 3; no index
// falls outside the arrays.
std::size_t pageIndex(int page) { return static_cast<std::size_t>(std::clamp(page, 1, 4) - 1); }

}  // namespace

void TwSiteSettingsPages::open(TwSiteSettings& s) {
    // Thumbnail rows are kept in 0 to 1000 and gallery rows in 1 to 10000. For example, a stored 0
    // gallery rows opens as 1.
    s.Page1thumbRows = std::clamp(s.Page1thumbRows, 0, kMaxThumbnailRows);
    s.numberOfTableRows = std::clamp(s.numberOfTableRows, kMinGalleryRows, kMaxGalleryRows);
}

bool TwSiteSettingsPages::anyShown() const {
    const TwSiteSettings& d = m_draft.settings();
    // apply() refuses to write when this is false.
    return d.showPage1 || d.showPage2 || d.showPage3 || d.showPage4;
}

bool TwSiteSettingsPages::shown(int page) const {
    const TwSiteSettings& d = m_draft.settings();
    const std::array<bool, 4> shown = {d.showPage1, d.showPage2, d.showPage3, d.showPage4};
    return shown[pageIndex(page)];
}

void TwSiteSettingsPages::setShown(int page, bool shown) {
    m_draft.edit([&](TwSiteSettings& s) {
        // Pointers into the settings given to the edit let one index choose which flag to write.
        const std::array<bool*, 4> flags = {&s.showPage1, &s.showPage2, &s.showPage3, &s.showPage4};
        *flags[pageIndex(page)] = shown;
    });
}

wxString TwSiteSettingsPages::title(int page) const {
    const TwSiteSettings& d = m_draft.settings();
    const std::array<const wxString*, 4> titles = {&d.page1Title, &d.page2Title, &d.page3Title, &d.page4Title};
    return *titles[pageIndex(page)];
}

wxString TwSiteSettingsPages::setTitle(int page, const wxString& title) {
    // Clipping happens before the edit, so the draft stores exactly the text returned to the
    // field.
    const wxString clipped = TwSettingsChoices::clipTitle(title, m_theme.maxTitleLength());
    m_draft.edit([&](TwSiteSettings& s) {
        const std::array<wxString*, 4> titles = {&s.page1Title, &s.page2Title, &s.page3Title, &s.page4Title};
        *titles[pageIndex(page)] = clipped;
    });
    return clipped;
}

int TwSiteSettingsPages::commitThumbnailRows(const wxString& text) {
    // The committed value is stored and returned, so the field shows what the draft holds.
    const int rows = TwSettingsChoices::committedNumber(text, 0, kMaxThumbnailRows);
    m_draft.edit([&](TwSiteSettings& s) { s.Page1thumbRows = rows; });
    return rows;
}

int TwSiteSettingsPages::commitGalleryRows(const wxString& text) {
    // Same as above, but the lower bound is 1, so the gallery always has at least one row.
    const int rows = TwSettingsChoices::committedNumber(text, kMinGalleryRows, kMaxGalleryRows);
    m_draft.edit([&](TwSiteSettings& s) { s.numberOfTableRows = rows; });
    return rows;
}
