/*
 * Builds one thumbnail entry per photo that has a thumbnail file, then writes page 1 and the
 * gallery pages from those entries. Entries are numbered by position among the existing
 * thumbnails. Page 1 shows the first entries as thumbnails or puts one picture in place of
 * %THUMBNAILS%. Gallery pages split all entries into pages of rows×columns, named gallery_<k>.html
 * after the first.
 */
#include "TwSiteGalleryPages.h"

#include "TwHtmlText.h"
#include "TwImageExporter.h"
#include "TwPageTemplates.h"
#include "TwPlaceholders.h"
#include "TwSiteImages.h"
#include "TwSitePhotoPasses.h"
#include "TwSiteRun.h"
#include "TwSiteTemplates.h"
#include "TwThumbnailPage.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

TwSiteGalleryPages::TwSiteGalleryPages(TwSiteRun& run, const TwSiteTemplates& templates,
                                       const TwSitePhotoFiles& files, const std::vector<wxString>& captions,
                                       const std::vector<wxString>& details, TwImage* firstPhoto)
    : m_run(run), m_templates(templates), m_firstPhoto(firstPhoto) {
    const TwSiteSettings& settings = run.settings;
    const fs::path& site = run.folders.site;
    // Paths written into pages are relative to the site folder, with forward slashes:
    // <site>/images/a.jpg becomes images/a.jpg.
    auto inSite = [&site](const std::string& file) {
        return wxString::FromUTF8(fs::path(file).lexically_relative(site).generic_string());
    };
    // count covers only existing thumbnails, so with thumbnails ["a","","c"] the entries are
    // numbered 1 and 2 of 2.
    const int count = static_cast<int>(std::count_if(files.thumbnails.begin(), files.thumbnails.end(),
                                                     [](const std::string& file) { return !file.empty(); }));
    for (std::size_t j = 0; j < files.thumbnails.size(); ++j) {
        if (files.thumbnails[j].empty()) continue;
        TwThumbnailOptions options;
        options.number = static_cast<int>(m_entries.size()) + 1;
        options.count = count;
        // details and captions may be shorter than the file lists; missing ones stay empty.
        if (j < details.size()) options.details = details[j];
        if (!files.largeThumbnails[j].empty()) options.largeThumbnail = inSite(files.largeThumbnails[j]);
        std::optional<wxString> full;
        // Sizes are offered only when pop-ups are on and a full-size file exists; if its width
        // cannot be read, neither size is offered.
        if (settings.popUpImages && !files.fullSize[j].empty()) {
            full = wxString::FromUTF8(files.fullSize[j]);
            const std::optional<int> fullWidth = TwImageFileWidth(files.fullSize[j]);
            if (fullWidth) options.fullSizes.push_back({inSite(files.fullSize[j]), *fullWidth});
            // The fit rule may make a small square photo wider, never offered.
            const std::optional<int> smallWidth =
                files.smallFullSize[j].empty() ? std::nullopt : TwImageFileWidth(files.smallFullSize[j]);
            if (fullWidth && smallWidth && *smallWidth < *fullWidth)
                options.fullSizes.push_back({inSite(files.smallFullSize[j]), *smallWidth});
        }
        m_entries.push_back(TwThumbnailEntry::initWithPathAndSize(
            wxString::FromUTF8(files.thumbnails[j]), full, settings.thumbnailWidth, settings.thumbnailHeight,
            settings.popUpImages, j < captions.size() ? captions[j] : wxString(), options));
    }
}

// writeGalleryPages relies on this test before it dereferences page(1).
bool TwSiteGalleryPages::galleryPagesWritten() const { return m_run.pages.shown[1] && m_templates.page(1).has_value(); }

// What replaces %THUMBNAILS% on page 1 when it shows one image; none leaves
// the placeholder for the page's own (empty) strip.
std::optional<wxString> TwSiteGalleryPages::pageOneImage() {
    const TwSiteSettings& settings = m_run.settings;
    const TwPageNames& pages = m_run.pages;
    const fs::path& images = m_run.folders.images;
    auto markup = [&](const wxString& name) {
        // With no gallery pages written, the picture's markup is empty as well.
        if (!galleryPagesWritten()) return wxString();
        if (!settings.page1linktoGallery) return TwImagesFolderImage(name);
        // The image is the link's only content, so it names where it leads.
        return "<a href=\"" + TwEscapeFor(TwEscape::Url, pages.fileName[1]) + "\">" +
               TwImagesFolderImage(name, pages.title[1].empty() ? wxString("Gallery") : pages.title[1]) + "</a>";
    };
    std::error_code ec;
    fs::create_directories(images, ec);
    // Option 0 clears the placeholder, 2 uses the stored page-1 picture and 1 exports the first
    // photo; any other value returns none and leaves %THUMBNAILS% in place.
    switch (settings.pageOneImageOption) {
        case 0: return wxString();
        case 2:
            if (!settings.page1Image) return wxString();
            if (!TwSaveScaledPageImage(*settings.page1Image, images / "page1image.png")) {
                // A failed write is reported to the run and the placeholder is cleared; page 1 is
                // still written.
                m_run.gap("The picture of the " + pages.title[0] + " page cannot be written");
                return wxString();
            }
            return TwOneColumn(markup("page1image.png"));
        case 1: {
            if (!m_firstPhoto) return wxString();
            TwImageExportSettings picture;
            picture.renamePrefix = "page1image";
            picture.outputFileType = 1;
            picture.outputSizeOption = 2;
            picture.retainAspect = true;
            picture.outputDir = images.string();
            TwImageExporter exporter({m_firstPhoto}, picture);
            exporter.totalFiles = 1;
            exporter.startFile = 0;
            exporter.exportImages();
            // No saved path, or an empty one, means the export failed, and the placeholder is
            // cleared.
            if (exporter.getSavedPaths().empty() || exporter.getSavedPaths().front().empty()) return wxString();
            return TwOneColumn(markup(wxString::FromUTF8(fs::path(exporter.getSavedPaths().front()).filename().string())));
        }
        default: return std::nullopt;
    }
}

bool TwSiteGalleryPages::writeFirstPage() {
    const TwSiteSettings& settings = m_run.settings;
    const TwPageNames& pages = m_run.pages;
    // A hidden page 1, or one with no template, writes nothing and counts as success.
    if (!pages.shown[0] || !m_templates.page(0)) return true;
    TwThumbnailPage page;
    page.htmlTemplate = *m_templates.page(0);
    const std::optional<wxString> text = TwTwoBlockText(settings.page1Block1, settings.page1Block2);
    TwReplacePlaceholder(*page.htmlTemplate, TwPlaceholders::kStyles, wxString());
    TwReplacePlaceholder(*page.htmlTemplate, TwPlaceholders::kContent, text.value_or(wxString()));
    // The single picture is used only when page 1 shows no thumbnails; otherwise %THUMBNAILS% is
    // left for the page's own strip.
    if (!settings.page1showThumbnails)
        if (const std::optional<wxString> image = pageOneImage())
            TwReplacePlaceholder(*page.htmlTemplate, TwPlaceholders::kThumbnails, *image);
    page.isFirstFile = true;
    page.fileName = pages.fileName[0];
    page.nextFileName = pages.fileName[1];
    page.tableColumns = settings.numberOfTableColumns;
    page.tableRows = settings.Page1thumbRows;
    if (settings.page1showThumbnails && settings.Page1thumbRows > 0) {
        // Page 1 shows at most rows×columns entries: 2 rows of 4 show the first 8 of 20, and with
        // gallery pages written, page 1 then links on.
        const std::size_t shown = std::min(m_entries.size(), static_cast<std::size_t>(settings.Page1thumbRows) *
                                                                 static_cast<std::size_t>(settings.numberOfTableColumns));
        for (std::size_t i = 0; i < shown; ++i) page.addThumbnail(m_entries[i]);
        // "Next" only to a gallery page this run writes.
        page.isLastFile = shown == 0 || shown == m_entries.size() || !galleryPagesWritten();
    }
    return m_run.writePage(page.fileName, page.newHTML());
}

bool TwSiteGalleryPages::writeGalleryPages() {
    if (!galleryPagesWritten()) return true;
    const TwSiteSettings& settings = m_run.settings;
    const TwPageNames& pages = m_run.pages;
    const std::size_t capacity = static_cast<std::size_t>(settings.numberOfTableRows) *
                                 static_cast<std::size_t>(settings.numberOfTableColumns);
    // Pages needed, rounded up, at least one: 20 entries at 3×4 give (20+11)/12 = 2 pages; no
    // entries still give one empty page.
    const std::size_t count = std::max<std::size_t>(1, (m_entries.size() + capacity - 1) / capacity);
    const std::optional<wxString> text = TwTwoBlockText(settings.page2Block1, settings.page2Block2);
    for (std::size_t k = 1; k <= count; ++k) {
        TwThumbnailPage page;
        page.fileNumber = static_cast<int>(k);
        page.tableColumns = settings.numberOfTableColumns;
        page.tableRows = settings.numberOfTableRows;
        page.isFirstFile = k == 1;
        page.isLastFile = k == count;
        // The first gallery page uses page 2's configured file name; later ones are
        // gallery_2.html, gallery_3.html and so on.
        page.fileName = k == 1 ? pages.fileName[1] : wxString::Format("gallery_%d.html", static_cast<int>(k));
        // Only the links to and from the first page's configured name are set here.
        if (k == 2) page.previousFileName = pages.fileName[1];
        if (k == 1 && !page.isLastFile) page.nextFileName = wxString("gallery_2.html");
        page.htmlTemplate = *m_templates.page(1);
        TwReplacePlaceholder(*page.htmlTemplate, TwPlaceholders::kStyles, wxString());
        // The text blocks appear on the first gallery page only.
        TwReplacePlaceholder(*page.htmlTemplate, TwPlaceholders::kContent,
                             k == 1 && text ? *text : wxString());
        // Page k holds entries (k-1)×capacity up to k×capacity, cut at the end: with 20 entries
        // and capacity 12, page 2 holds entries 12 to 19.
        for (std::size_t i = (k - 1) * capacity; i < std::min(k * capacity, m_entries.size()); ++i)
            page.addThumbnail(m_entries[i]);
        // The first failed write stops the loop; pages already written stay.
        if (!m_run.writePage(page.fileName, page.newHTML())) return false;
    }
    return true;
}
