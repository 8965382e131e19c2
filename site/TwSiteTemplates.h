// The theme's four page templates for one run, with everything filled in
// that does not depend on the photos: navigation, site icon, the common
// placeholders, the pop-up viewer block, and the texts and pictures of
// pages 3 and 4, which are then complete.
#pragma once

#include <wx/string.h>

#include <array>
#include <optional>

class TwSiteRun;

class TwSiteTemplates {
public:
    // Reads the templates; a shown page without a readable one is a gap.
    explicit TwSiteTemplates(TwSiteRun& run);

    // faviconMarkup: the site icon's link, empty for none; scriptLibraryURL:
    // where the pop-up viewer loads jQuery from (empty: the site's copy).
    void fill(const wxString& faviconMarkup, const wxString& scriptLibraryURL);
    // Pages 3 and 4, when shown.
    bool writeTextPages();

    // Page 0 to 3; none when the theme has no readable template for it.
    const std::optional<wxString>& page(int page) const { return m_templates[static_cast<std::size_t>(page)]; }

private:
    std::optional<wxString> pageVisual(int page);

    TwSiteRun& m_run;
    std::array<std::optional<wxString>, 4> m_templates;
};

// Writes favicon.ico from the site's icon and returns the link the pages
// carry; without a readable icon, removes the last run's file (empty markup).
wxString TwPlaceSiteIcon(TwSiteRun& run);
