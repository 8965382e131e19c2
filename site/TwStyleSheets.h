// The generated style sheets: the theme's default.css rewritten from the
// site's settings (its lines are found by their marker comments), and
// thumbnails.css with the thumbnail geometry.
#pragma once

#include "TwSiteSettings.h"

#include <wx/string.h>

#include <optional>
#include <vector>

// What the generator has already placed in the site's images folder.
struct TwStyleSheetImages {
    std::optional<int> headerHeight;  // a custom logo.png was written (its height)
    bool customBackground = false;    // a custom background was saved
};

// Splits at every line-break character (CR LF gives an empty line between).
std::vector<wxString> TwSplitStyleLines(const wxString& css);
// Each line preceded by a line feed.
wxString TwJoinStyleLines(const std::vector<wxString>& lines);

// "background.jpg" when the first line marked "/* background image */"
// names a .jpg file, else "background.png".
wxString TwBackgroundFileName(const std::vector<wxString>& lines);

// Applies the header, font, colour, background and button rules in order.
void TwRewriteStyleLines(std::vector<wxString>& lines, const TwSiteSettings& settings,
                         const TwStyleSheetImages& images);

// thumbnails.css: the row width from the columns, the item size, the image.
wxString TwThumbnailsCss(const TwSiteSettings& settings);
