/*
 * Builds the effect tab's rows from the effect store, with "None" at row 0, and maps between a row
 * and the draft's imageEffect, where an empty string means no effect.
 */
#include "TwSiteSettingsEffectList.h"

#include "TwDataFolder.h"
#include "TwEffectDictionary.h"
#include "TwResources.h"
#include "TwSettingsChoices.h"
#include "TwSiteSettingsDraft.h"

#include <algorithm>

namespace {

constexpr const char* kNoEffectRow = "None";

}  // namespace

void TwSiteSettingsEffectList::open(TwSiteSettings& s) {
    m_previewImage.clear();
    m_rows = {kNoEffectRow};
    for (const std::string& name : TwEffectDictionary::getArrayOfEffectNames())
        m_rows.push_back(wxString::FromUTF8(name));
    // The search skips row 0, so any effect not among the store's names, including the text "None"
    // itself, is cleared to empty, which row() shows as row 0.
    if (std::find(m_rows.begin() + 1, m_rows.end(), s.imageEffect) == m_rows.end()) s.imageEffect.clear();
}

int TwSiteSettingsEffectList::row() const {
    const wxString& effect = m_draft.settings().imageEffect;
    if (effect.empty()) return 0;
    const auto found = std::find(m_rows.begin() + 1, m_rows.end(), effect);
    // An effect missing from the rows also reads as row 0.
    return found == m_rows.end() ? 0 : static_cast<int>(found - m_rows.begin());
}

void TwSiteSettingsEffectList::setRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) return;
    // Row 0 writes an empty effect, not "None". Out-of-range rows change nothing and notify no
    // one.
    m_draft.edit([&](TwSiteSettings& s) { s.imageEffect = row == 0 ? wxString() : m_rows[static_cast<std::size_t>(row)]; });
}

std::filesystem::path TwSiteSettingsEffectList::icon(int row) const {
    // Row 0 and any row out of range look up the icon for an empty name.
    const bool listed = row > 0 && static_cast<std::size_t>(row) < m_rows.size();
    const wxString name = listed ? m_rows[static_cast<std::size_t>(row)] : wxString();
    return TwResources::path("effects") / TwStringToPath(TwSettingsChoices::effectIconName(name));
}

std::optional<TwEffectPreviewRequest> TwSiteSettingsEffectList::preview() const {
    // No request is made while no site is open or no photo has been set.
    if (!m_draft.site() || m_previewImage.empty()) return std::nullopt;
    return TwEffectPreviewRequest{m_previewImage, m_draft.settings().imageEffect};
}
