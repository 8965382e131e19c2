/*
 * Holds the theme's four page templates for one run, indexed 0 to 3 as home, gallery, contact and
 * about. The constructor reads all four. fill then replaces placeholders in a fixed order:
 * navigation on shown pages, the site icon everywhere, the page placeholders on shown pages, the
 * pop-up block on pages 0 and 1, the complete content of pages 2 and 3, and finally the tag line,
 * footer and logo text everywhere. writeTextPages writes pages 2 and 3 only, while page() hands
 * out the partly filled templates of pages 0 and 1. TwPlaceSiteIcon produces the link that fill's
 * first argument expects.
 */
#include "TwSiteTemplates.h"

#include "TwHtmlText.h"
#include "TwPageTemplates.h"
#include "TwPlaceholders.h"
#include "TwSiteImages.h"
#include "TwSiteRun.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {
// The index is the page index used by run.pages (shown, title, fileName).
constexpr std::array<const char*, 4> kTemplateNames = {"index.html", "gallery.html", "contact.html", "about.html"};
}  // namespace

TwSiteTemplates::TwSiteTemplates(TwSiteRun& run) : m_run(run) {
    for (std::size_t page = 0; page < 4; ++page) {
        // Every template is read, even for hidden pages; a missing one is a gap only when its page
        // is shown.
        m_templates[page] = run.readThemeText(run.folders.themeHtml / kTemplateNames[page]);
        if (!m_templates[page] && run.pages.shown[page])
            run.gap(wxString::Format("The theme \"%s\" has no readable template %s; that page is not written",
                                     run.settings.themeName, kTemplateNames[page]));
    }
}

void TwSiteTemplates::fill(const wxString& faviconMarkup, const wxString& scriptLibraryURL) {
    const TwSiteSettings& settings = m_run.settings;
    const TwPageNames& pages = m_run.pages;
    for (int page = 0; page < 4; ++page) {
        if (!m_templates[page]) continue;
        wxString& text = *m_templates[page];
        if (pages.shown[page]) TwReplacePlaceholder(text, TwPlaceholders::kNavBar, TwNavigationBar(pages, page));
    }
    // The icon link goes into every template that was read, shown or not.
    for (std::optional<wxString>& text : m_templates)
        if (text) TwReplacePlaceholder(*text, TwPlaceholders::kFavicon, faviconMarkup);
    for (int page = 0; page < 4; ++page)
        if (m_templates[page] && pages.shown[page])
            TwFillPagePlaceholders(*m_templates[page], settings, pages.title[page]);
    // Without pop-up images the block is replaced with empty text so the placeholder does not stay
    // in the page.
    const wxString colorbox = settings.popUpImages ? TwColorBoxBlock(scriptLibraryURL) : wxString();
    for (int page = 0; page < 2; ++page)
        if (m_templates[page]) TwReplacePlaceholder(*m_templates[page], TwPlaceholders::kColorBox, colorbox);
    // Pages 2 and 3 are finished here: their content is the picture or widget combined with the
    // first text block by the page's layout.
    for (int page = 2; page < 4; ++page) {
        if (!m_templates[page]) continue;
        const auto& block = page == 2 ? settings.page3Block1 : settings.page4Block1;
        const int layout = page == 2 ? settings.page3Layout : settings.page4Layout;
        // pageVisual may copy or write a picture into the images folder as a side effect.
        const std::optional<wxString> content = TwVisualAndText(pageVisual(page), block, layout);
        TwReplacePlaceholder(*m_templates[page], TwPlaceholders::kContent, content.value_or(wxString()));
        TwReplacePlaceholder(*m_templates[page], TwPlaceholders::kStyles, wxString());
        TwReplacePlaceholder(*m_templates[page], TwPlaceholders::kColorBox, wxString());
    }
    // These common placeholders come last and go into every template that was read.
    const wxString logo = TwLogoTextMarkup(settings);
    for (std::optional<wxString>& text : m_templates) {
        if (!text) continue;
        TwReplacePlaceholder(*text, TwPlaceholders::kTagLine, settings.tagLine);
        TwReplacePlaceholder(*text, TwPlaceholders::kFooter, settings.footer);
        TwReplacePlaceholder(*text, TwPlaceholders::kLogoText, logo);
    }
}

// The image or widget of page 3 (index 2) or page 4 (index 3).
std::optional<wxString> TwSiteTemplates::pageVisual(int page) {
    const TwSiteSettings& settings = m_run.settings;
    const fs::path& images = m_run.folders.images;
    const bool contact = page == 2;
    // A hidden page gets nothing and no files are written for it.
    if (!m_run.pages.shown[page]) return std::nullopt;
    // A false ImageorWidget flag selects the widget text instead of a picture.
    if (!(contact ? settings.page3ImageorWidget : settings.page4ImageorWidget)) {
        const wxString& widget = contact ? settings.page3Widget : settings.page4Widget;
        // An empty page 3 widget is still one; the editor stores an empty page 4 widget as none.
        if (contact || !widget.empty()) return widget;
        return std::nullopt;
    }
    // Option 1 takes the theme's placeholder picture and option 2 the site's own picture; any
    // other value gives no picture.
    const int option = contact ? settings.pageThreeImageOption : settings.pageFourImageOption;
    if (option == 1) {
        const std::string name = contact ? "contact_1.png" : "about_1.png";
        const fs::path placeholder = m_run.folders.themeHtml / "placeholders" / name;
        std::error_code ec;
        // The placeholder must be a regular file and also pass run.isThemeFile, otherwise it is a
        // gap.
        if (!fs::is_regular_file(placeholder, ec) || !m_run.isThemeFile(placeholder)) {
            m_run.gap("The theme has no placeholder image " + wxString(name));
            return std::nullopt;
        }
        fs::create_directories(images, ec);
        // overwrite_existing replaces the copy left by an earlier run.
        if (!fs::copy_file(placeholder, images / name, fs::copy_options::overwrite_existing, ec)) {
            m_run.gap("Cannot copy the placeholder image " + wxString(name) + ": " + wxString(ec.message()));
            return std::nullopt;
        }
        return TwImagesFolderImage(name);
    }
    const TwPngData& image = contact ? settings.page3Image : settings.page4Image;
    // Option 2 without a stored picture also gives no picture, without a gap.
    if (option != 2 || !image) return std::nullopt;
    const std::string name = contact ? "page3image.png" : "page4image.png";
    std::error_code ec;
    fs::create_directories(images, ec);
    if (!TwSaveScaledPageImage(*image, images / name)) {
        m_run.gap("The picture of the " + m_run.pages.title[page] + " page cannot be written");
        return std::nullopt;
    }
    return TwImagesFolderImage(name);
}

bool TwSiteTemplates::writeTextPages() {
    // Stops at the first failed write, so page 3 is not written when page 2 fails.
    for (int page = 2; page < 4; ++page)
        if (m_run.pages.shown[page] && m_templates[page] &&
            !m_run.writePage(m_run.pages.fileName[page], *m_templates[page]))
            return false;
    return true;
}

wxString TwPlaceSiteIcon(TwSiteRun& run) {
    const fs::path icon = run.folders.site / "favicon.ico";
    const TwPngData& picture = run.settings.favIcon;
    // Three outcomes: written gives the link; a picture that cannot be written is a gap; no
    // picture is silent. In the last two cases any favicon.ico from an earlier run is removed, so
    // no stale icon stays in the site.
    if (picture && TwWriteSiteIcon(*picture, icon)) return "<link href=\"favicon.ico\" rel=\"shortcut icon\">";
    if (picture) run.gap("The site icon is not a readable picture; the site has none");
    TwRemoveSiteFile(icon);
    return wxString();
}
