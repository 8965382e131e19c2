/*
 * Keeps the effect pop-up's rows. Row 0 is always "None" and each later row is a preset from the
 * dictionary in its order, so a row number indexes m_names directly.
 */
#include "TwEffectPopup.h"

#include "TwEffectDictionary.h"
#include "TwSite.h"

#include <algorithm>

void TwEffectPopup::refresh() {
    m_names = {"None"};
    for (const std::string& name : TwEffectDictionary::getArrayOfEffectNames()) m_names.push_back(wxString::FromUTF8(name));
}

int TwEffectPopup::selectionFor(const TwSite* site) const {
    if (!site) return 0;
    const wxString& effect = site->settings().imageEffect;
    const auto it = std::find(m_names.begin(), m_names.end(), effect);
    return it == m_names.end() || effect.empty() ? 0 : static_cast<int>(it - m_names.begin());
}

wxString TwEffectPopup::effectAt(int row) const {
    // Row 0 and any row outside the list give the empty effect, which is how the site stores
    // "None".
    if (row <= 0 || static_cast<std::size_t>(row) >= m_names.size()) return wxString();
    return m_names[static_cast<std::size_t>(row)];
}
