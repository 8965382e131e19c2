// The text side of page generation: effective page names, the navigation
// bar, the common placeholders, the pop-up viewer block, the logo text and
// the column fragments around page texts.
#pragma once

#include "TwSiteSettings.h"

#include <wx/string.h>

#include <array>
#include <optional>

// Pages are numbered 0 to 3 here (Home, Gallery, Contact, About).
struct TwPageNames {
    std::array<wxString, 4> fileName;  // effective names
    std::array<wxString, 4> title;
    std::array<bool, 4> shown{};
};

// The settings' names and titles; when page 1 is not shown, the first shown
// of pages 2, 3, 4 is written as "index.html" so the site keeps a home page.
// A name that is not one plain file name falls back to the page's default.
TwPageNames TwEffectivePageNames(const TwSiteSettings& settings);

// "<ul>\n", one "<li>" line per shown page (the current one with the class
// selected), "</ul>".
wxString TwNavigationBar(const TwPageNames& pages, int current);

// The pop-up viewer's style sheet and its starter script, which loads
// jQuery from the library URL (empty: the copy in the site's colorbox
// folder) and the viewer when they are first needed.
wxString TwColorBoxBlock(const wxString& scriptLibraryURL);

// logoText in a paragraph aligned by logoTextAlignment; empty for an empty
// text or an unknown alignment.
wxString TwLogoTextMarkup(const TwSiteSettings& settings);

wxString TwOneColumn(const wxString& content);
wxString TwTwoColumns(const wxString& left, const wxString& right);
wxString TwTwoRows(const wxString& top, const wxString& bottom);

// The content of a page with two text blocks (pages 1 and 2): none when
// neither block has text.
std::optional<wxString> TwTwoBlockText(const TwSiteSettings::RtfData& block1, const TwSiteSettings::RtfData& block2);

// Pages 3 and 4: an optional visual (image markup or widget) and the text
// of the first block, arranged by layout (1 one above the other, else side
// by side); none when there is neither.
std::optional<wxString> TwVisualAndText(const std::optional<wxString>& visual, const TwSiteSettings::RtfData& block,
                                        int layout);

// The markup of an image in the site's images folder; an empty alternative
// text marks it as decoration.
wxString TwImagesFolderImage(const wxString& fileName, const wxString& alt = {});

// Replaces the placeholders every shown page has: %PAGETITLE%,
// %DESCRIPTION%, %AUTHOR%, %COPYRIGHT%, %SIGNATURE%, %CONTACT%.
void TwFillPagePlaceholders(wxString& page, const TwSiteSettings& settings, const wxString& pageTitle);
