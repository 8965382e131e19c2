// The main window's effect pop-up: "None", then the effect presets; it shows
// the selected site's effect, and choosing a row sets it (as the site's
// settings do).
#pragma once

#include <wx/string.h>

#include <vector>

class TwSite;

class TwEffectPopup {
public:
    TwEffectPopup() { refresh(); }

    // The presets again, after the effect dictionary changed.
    void refresh();
    const std::vector<wxString>& names() const { return m_names; }
    // The row of the site's effect; 0 ("None") without a site or for an
    // effect that is not listed.
    int selectionFor(const TwSite* site) const;
    // The effect a row stands for as the site stores it: empty for "None"
    // and for a row that is not there.
    wxString effectAt(int row) const;

private:
    std::vector<wxString> m_names;
};
