/*
 * Assembles the text pieces shared by generated pages. Page names come from the settings, with
 * unusable file names replaced by defaults and a home page kept even when page 0 is hidden. The
 * navigation bar and image tags use these names. Page texts pass through TwRtfToHTML and are
 * wrapped in one-column, two-column or two-row divs. The common placeholders are filled with each
 * value escaped by its placeholder's rule.
 */
#include "TwPageTemplates.h"

#include "TwHtmlText.h"
#include "TwPlaceholders.h"
#include "TwRtfToHTML.h"
#include "TwSafePaths.h"

#include "TwSiteLog.h"

namespace {

// Indexed by page number 0 to 3, so the page index selects the fallback name for that page.
constexpr std::array<const char*, 4> kDefaultFileNames = {"index.html", "gallery.html", "contact.html", "about.html"};

wxString plainFileName(const wxString& name, int page) {
    // A name that TwIsSinglePathComponent accepts is kept; any other name is logged and replaced
    // by the default for that page index.
    if (TwIsSinglePathComponent(std::string(name.utf8_str()))) return name;
    TwLogSiteGap(wxString::Format("The page file name \"%s\" is not a plain file name; using \"%s\"", name,
                                        kDefaultFileNames[page]));
    return kDefaultFileNames[page];
}

}  // namespace

TwPageNames TwEffectivePageNames(const TwSiteSettings& s) {
    TwPageNames pages;
    pages.fileName = {s.page1FileName, s.page2FileName, s.page3FileName, s.page4FileName};
    pages.title = {s.page1Title, s.page2Title, s.page3Title, s.page4Title};
    pages.shown = {s.showPage1, s.showPage2, s.showPage3, s.showPage4};
    // Names are checked before the home-page rename below, so a renamed page always ends up as
    // exactly "index.html".
    for (int page = 0; page < 4; ++page) pages.fileName[page] = plainFileName(pages.fileName[page], page);
    // Only the first shown page after page 0 is renamed: with Home and Gallery hidden and Contact
    // shown, Contact is written as index.html. When no page is shown nothing is renamed.
    if (!pages.shown[0]) {
        for (int page = 1; page < 4; ++page) {
            if (pages.shown[page]) {
                pages.fileName[page] = "index.html";
                break;
            }
        }
    }
    return pages;
}

// Hidden pages get no item, and the page whose index equals current gets class selected, so a
// current outside 0 to 3 marks none. File names are URL-escaped while titles go in as given.
wxString TwNavigationBar(const TwPageNames& pages, int current) {
    wxString bar = "<ul>\n";
    for (int page = 0; page < 4; ++page) {
        if (!pages.shown[page]) continue;
        const wxString href = TwEscapeFor(TwEscape::Url, pages.fileName[page]);
        bar += wxString::Format(page == current ? "<li><a class=\"selected\" href=\"%s\">%s</a></li>\n"
                                                : "<li><a href=\"%s\">%s</a></li>\n",
                                href, pages.title[page]);
    }
    return bar + "</ul>";
}

wxString TwColorBoxBlock(const wxString& scriptLibraryURL) {
    // An empty URL falls back to the copy inside the site's colorbox folder; the chosen URL is
    // attribute-escaped because it sits in data-library.
    const wxString library = scriptLibraryURL.empty() ? wxString("colorbox/jquery.min.js") : scriptLibraryURL;
    // viewer.js loads jQuery and the viewer when a visitor heads for a photo.
    return "<link media=\"screen\" rel=\"stylesheet\" href=\"colorbox/colorbox.css\" />\n"
           "<script defer src=\"colorbox/viewer.js\" data-library=\"" + TwHtmlEscape(library) + "\"></script>";
}

wxString TwLogoTextMarkup(const TwSiteSettings& s) {
    if (s.logoText.empty()) return {};
    const wxString& align = s.logoTextAlignment;
    // Only these three values are accepted, so nothing else reaches the style attribute; the logo
    // text itself goes in as written.
    if (align != "center" && align != "left" && align != "right") return {};
    return "<p style=\"text-align:" + align + ";\">" + s.logoText + "</p>";
}

wxString TwOneColumn(const wxString& content) { return "<div id=\"onecolumn\">\n\t" + content + "\n</div>\n"; }

wxString TwTwoColumns(const wxString& left, const wxString& right) {
    return "<div id=\"twocolumn\">\n\t<div id=\"columnleft\">\n\t\t" + left + "\n\t</div>\n\t<div id=\"columnright\">\n\t\t" +
           right + "\n\t</div>\n</div>\n";
}

wxString TwTwoRows(const wxString& top, const wxString& bottom) {
    return "<div id=\"tworow\">\n\t<div id=\"rowtop\">\n\t\t" + top + "\n\t</div>\n\t<div id=\"rowbottom\">\n\t\t" +
           bottom + "\n\t</div>\n</div>\n";
}

// Both blocks are set before buildHTML, and afterwards data1 and data2 tell which blocks produced
// text. With both, block 1 goes on the left and block 2 on the right; with one, it fills a single
// column.
std::optional<wxString> TwTwoBlockText(const TwSiteSettings::RtfData& block1, const TwSiteSettings::RtfData& block2) {
    TwRtfToHTML html;
    html.setData1(block1);
    html.setData2(block2);
    html.buildHTML();
    if (html.data1() && html.data2()) return TwTwoColumns(html.resultHTML1(), html.resultHTML2());
    if (html.data1()) return TwOneColumn(html.resultHTML1());
    if (html.data2()) return TwOneColumn(html.resultHTML2());
    return std::nullopt;
}

// With neither part the result is none. Only text or only the visual gives one column. With both,
// layout 1 gives two rows and any other value two columns.
std::optional<wxString> TwVisualAndText(const std::optional<wxString>& visual, const TwSiteSettings::RtfData& block,
                                        int layout) {
    TwRtfToHTML html;
    html.setData1(block);
    html.buildHTML();
    const bool hasText = html.data1().has_value();
    if (!visual) {
        if (!hasText) return std::nullopt;
        return TwOneColumn(html.resultHTML1());
    }
    if (!hasText) return TwOneColumn(*visual);
    return layout == 1 ? TwTwoRows(*visual, html.resultHTML1()) : TwTwoColumns(*visual, html.resultHTML1());
}

wxString TwImagesFolderImage(const wxString& fileName, const wxString& alt) {
    // The "images/" prefix and the file name are URL-escaped together as one relative path, while
    // the alternative text is attribute-escaped.
    return "<img src=\"" + TwEscapeFor(TwEscape::Url, "images/" + fileName) + "\" alt=\"" + TwHtmlEscape(alt) + "\"/>";
}

// Each value goes through its placeholder's escaping. With title "Shop & Co" and page "About",
// %PAGETITLE% becomes "Shop &amp; Co - About". %DESCRIPTION% gets the page title alone,
// attribute-escaped. Signature and contact go in as markup.
void TwFillPagePlaceholders(wxString& page, const TwSiteSettings& s, const wxString& pageTitle) {
    using namespace TwPlaceholders;
    TwReplacePlaceholder(page, kPageTitle, s.title + " - " + pageTitle);
    TwReplacePlaceholder(page, kDescription, pageTitle);
    TwReplacePlaceholder(page, kAuthor, s.author);
    TwReplacePlaceholder(page, kCopyright, s.copyright);
    TwReplacePlaceholder(page, kSignature, s.signature);
    TwReplacePlaceholder(page, kContact, s.contactinfo);
}
