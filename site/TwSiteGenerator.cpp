#include "TwSiteGenerator.h"

#include "TwDataFolder.h"
#include "TwThumbnailPage.h"
#include "TwThemeDictionary.h"
#include "TwHtmlText.h"
#include "TwImage.h"
#include "TwImageExportSettingsSerializer.h"
#include "TwImageExporter.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwPlaceholders.h"
#include "TwResources.h"
#include "TwSafePaths.h"
#include "TwSiteFolder.h"
#include "TwSiteImages.h"
#include "TwStyleSheets.h"
#include "TwUtilities.h"

#include "TwSiteLog.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 4> kTemplateNames = {"index.html", "gallery.html", "contact.html", "about.html"};
constexpr const char* kSavedHTMLFiles = "savedHTMLFiles";

struct PassKeys {
    const char* files;
    const char* settings;
    const char* effect;
    const char* sources;  // what each file was made from, by file name
};
// By phase: full size, small full size, thumbnails, large thumbnails.
constexpr std::array<PassKeys, 4> kPassKeys = {{
    {"savedFullSizeImages", "savedFullSizeExportSettings", "fullSizeEffect", "savedFullSizeSources"},
    {"savedSmallFullSizeImages", "savedSmallFullSizeExportSettings", "smallFullSizeEffect", "savedSmallFullSizeSources"},
    {"savedThumbnailImages", "savedThumbnailExportSettings", "thumbnailEffect", "savedThumbnailSources"},
    {"savedLargeThumbnailImages", "savedLargeThumbnailExportSettings", "largeThumbnailEffect",
     "savedLargeThumbnailSources"},
}};
// The second width of the full-size photos fits phones: a box of 640 × 480.
constexpr int kSmallFullSizeOption = 0;
constexpr int kLargeThumbnailFileType = 4;  // JPEG
constexpr float kLargeThumbnailJpegFactor = 0.7f;

wxString fromPath(const fs::path& path) { return wxString::FromUTF8(path.string()); }

TwPlistValue stringList(const std::vector<std::string>& paths) {
    TwPlistValue list = TwPlistValue::array();
    for (const std::string& path : paths) list.append(TwPlistValue::string(path));
    return list;
}

std::vector<std::string> listedPaths(const TwPlistValue& list) {
    std::vector<std::string> paths;
    if (!list.isArray()) return paths;
    for (const TwPlistValue& item : list.items())
        if (item.isString()) paths.push_back(item.asString());
    return paths;
}

// A regular file (or a link, which is removed, never followed).
void removeFile(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (!ec && !fs::is_directory(status)) fs::remove(path, ec);
}

std::optional<wxString> readUtf8File(const fs::path& path) {
    std::string bytes;
    if (!TwReadFile(path, bytes)) return std::nullopt;
    const wxString text = wxString::FromUTF8(bytes);
    if (text.empty() && !bytes.empty()) return std::nullopt;  // not UTF-8
    return text;
}

}  // namespace

struct TwSiteGenerator::Paths {
    fs::path site;  // Sites/<name>
    fs::path themeHtml, themeStyles, themeImages;
    fs::path styles, images, colorbox;
    fs::path colorboxStyle;
};

TwSiteGenerator::TwSiteGenerator(TwSite& site, const std::vector<TwSitePhotoRef>& records)
    : m_site(site), m_settings(site.gallerySettings()) {
    for (const TwSitePhotoRef& record : records)
        m_captions.push_back(site.getCaptionForImageName(record.fileName).value_or(wxString()));
    setTwImages(records);
    m_cancelObserver = TwNotificationCenter::defaultCenter().addObserver(
        this, TW_CANCEL_SAVE, [this](const TwNotification&) { cancel(); });
}

TwSiteGenerator::~TwSiteGenerator() { TwNotificationCenter::defaultCenter().removeObserver(m_cancelObserver); }

void TwSiteGenerator::setTwImages(const std::vector<TwSitePhotoRef>& records) {
    m_images.clear();
    m_openProblems.clear();
    for (const TwSitePhotoRef& record : records) {
        std::unique_ptr<TwImage> image = TwImage::initWithFile(record.fullSizePath.string());
        if (!image->hasSourceImage()) {
            const wxString problem = "The photo \"" + record.fileName + "\" (" + fromPath(record.fullSizePath) +
                                     ") cannot be opened; the site is generated without it";
            TwLogSiteGap(problem);
            m_openProblems.push_back(std::string(problem.utf8_str()));
            image.reset();
        }
        m_images.push_back(std::move(image));
    }
}

void TwSiteGenerator::cancel() {
    {
        const std::lock_guard guard(m_lock);
        m_cancel = true;
        if (m_activeExporter) m_activeExporter->cancel();
    }
    report("Canceling...");
}

bool TwSiteGenerator::isCancelled() const {
    const std::lock_guard guard(m_lock);
    return m_cancel;
}

void TwSiteGenerator::report(const wxString& status) const {
    TwNotificationCenter::defaultCenter().post(TW_SAVED_FILE_NOTIFICATION, status, TwDelivery::Soon);
}

void TwSiteGenerator::gap(const wxString& what, bool incomplete) {
    TwLogSiteGap(what);
    m_warnings.push_back(std::string(what.utf8_str()));
    if (incomplete) m_incomplete = true;
}

bool TwSiteGenerator::fail(const std::string& reason) {
    m_failure = reason;
    TwLogSiteFailure(wxString::FromUTF8("Site generation failed: " + reason));
    return false;
}

TwSiteGenerationResult TwSiteGenerator::generate() {
    {
        const std::lock_guard guard(m_lock);
        m_cancel = false;
    }
    m_failure.clear();
    m_warnings = m_openProblems;
    m_incomplete = !m_openProblems.empty();
    m_writtenPages.clear();
    m_entries.clear();
    m_record = m_settings.saveInfo.isDictionary() ? m_settings.saveInfo : TwPlistValue::dictionary();
    m_settings.numberOfTableRows = std::max(m_settings.numberOfTableRows, 1);
    m_settings.numberOfTableColumns = std::max(m_settings.numberOfTableColumns, 1);
    m_pages = TwEffectivePageNames(m_settings);
    report("Saving html files...");

    const bool ok = [&] {
        if (!prepareSiteFolder()) return false;
        deletePreviousPages();
        if (!writeSiteIcon() || !copyThemeFiles()) return false;
        readTemplates();
        fillTemplates();
        if (!writeTextPages() || !writeStyleSheet()) return false;
        if (isCancelled()) return true;
        if (!exportPhotos()) return false;
        if (isCancelled()) return true;
        buildEntries();
        return writeThumbnailCss() && writeFirstPage() && writeGalleryPages();
    }();
    finishRecord();

    TwSiteGenerationResult result;
    result.warnings = m_warnings;
    result.incomplete = m_incomplete;
    if (!ok) {
        result.status = TwSiteGenerationResult::Status::Failed;
        result.reason = m_failure;
    } else if (isCancelled()) {
        result.status = TwSiteGenerationResult::Status::Cancelled;
    }
    m_paths.reset();
    m_theme.reset();
    return result;
}

void TwSiteGenerator::finishRecord() {
    if (m_paths) m_record.set(kSavedHTMLFiles, stringList(m_writtenPages));
}

bool TwSiteGenerator::prepareSiteFolder() {
    const fs::path folder = m_outputFolder.empty() ? TwSiteFolderForName(m_site.galleryName()) : m_outputFolder;
    if (folder.empty())
        return fail("The site name \"" + std::string(m_site.galleryName().utf8_str()) + "\" cannot name a folder.");
    if (!m_outputFolder.empty() && !TwIsStrictlyInside(folder, TwDataFolder::getApplicationTempDirectoryAsURL()))
        return fail("The folder \"" + folder.string() + "\" is not inside the temporary folder.");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec))
        return fail("Cannot create the site folder \"" + folder.string() + "\"" +
                    (ec ? ": " + ec.message() : std::string()) + ".");
    m_settings.outputDir = fromPath(folder) + "/";

    m_theme = TwThemeDictionary::getDictionaryByTitle(m_settings.themeName);
    if (!m_theme)
        return fail("The theme \"" + std::string(m_settings.themeName.utf8_str()) + "\" of the site is not installed.");
    if (!m_settings.bodyBackgroundColor)
        if (auto hex = m_theme->value(TwTheme::kDefaultBackgroundColor))
            m_settings.bodyBackgroundColor = TwUtilities::getColorFromHexString(*hex);
    if (!m_settings.bodyFontColor)
        if (auto hex = m_theme->value(TwTheme::kDefaultFontColor))
            m_settings.bodyFontColor = TwUtilities::getColorFromHexString(*hex);

    auto paths = std::make_unique<Paths>();
    paths->site = folder;
    paths->themeHtml = m_theme->htmlFolder();
    paths->themeStyles = paths->themeHtml / "stylesheets";
    paths->themeImages = paths->themeHtml / "images";
    paths->styles = folder / "stylesheets";
    paths->images = folder / "images";
    paths->colorbox = folder / "colorbox";
    const fs::path styles = TwResources::path("themes") / "colorbox";
    const std::string chosen(m_settings.colorBoxTheme.utf8_str());
    paths->colorboxStyle = styles / TwSiteSettings::kDefaultColorBoxTheme;
    if (!chosen.empty() && TwIsSinglePathComponent(chosen) && fs::is_directory(styles / chosen, ec))
        paths->colorboxStyle = styles / chosen;
    else if (!chosen.empty() && chosen != TwSiteSettings::kDefaultColorBoxTheme)
        gap("The pop-up viewer style \"" + m_settings.colorBoxTheme + "\" is not installed; using the default", false);
    m_paths = std::move(paths);
    TwKeepSaveInfoInside(m_record, folder);
    return true;
}

// Pages of the last run that this run may not write again (a page switched
// off, a gallery page fewer) must not stay behind.
void TwSiteGenerator::deletePreviousPages() {
    for (const std::string& page : listedPaths(m_record.get(kSavedHTMLFiles))) removeFile(page);
    m_record.set(kSavedHTMLFiles, TwPlistValue::array());
}

bool TwSiteGenerator::writeSiteIcon() {
    const fs::path icon = m_paths->site / "favicon.ico";
    m_faviconMarkup.clear();
    if (m_settings.favIcon && TwWriteSiteIcon(*m_settings.favIcon, icon)) {
        m_faviconMarkup = "<link href=\"favicon.ico\" rel=\"shortcut icon\">";
        return true;
    }
    if (m_settings.favIcon) gap("The site icon is not a readable picture; the site has none");
    removeFile(icon);
    return true;
}

bool TwSiteGenerator::copyThemeFiles() {
    for (const fs::path& folder : {m_paths->styles, m_paths->colorbox, m_paths->images})
        TwRemoveTreeInsideDataFolder(folder);
    auto copy = [this](const fs::path& from, const fs::path& to, const char* what) {
        std::error_code ec;
        if (!fs::is_directory(from, ec)) {
            gap(wxString::Format("The %s folder \"%s\" is missing", what, fromPath(from)));
            fs::create_directories(to, ec);
            return true;
        }
        std::string error;
        if (TwCopyTreeSkippingLinks(from, to, &error)) return true;
        return fail("Cannot copy " + from.string() + " into the site: " + error);
    };
    if (!copy(m_paths->themeStyles, m_paths->styles, "theme's stylesheets") ||
        !copy(m_paths->themeImages, m_paths->images, "theme's images"))
        return false;
    if (m_settings.popUpImages) return copy(m_paths->colorboxStyle, m_paths->colorbox, "pop-up viewer");
    return true;
}

void TwSiteGenerator::readTemplates() {
    for (int page = 0; page < 4; ++page) {
        m_templates[page] = readUtf8File(m_paths->themeHtml / kTemplateNames[page]);
        if (!m_templates[page] && m_pages.shown[page])
            gap(wxString::Format("The theme \"%s\" has no readable template %s; that page is not written",
                                    m_settings.themeName, kTemplateNames[page]));
    }
}

void TwSiteGenerator::fillTemplates() {
    for (int page = 0; page < 4; ++page) {
        if (!m_templates[page]) continue;
        wxString& text = *m_templates[page];
        if (m_pages.shown[page]) TwReplacePlaceholder(text, TwPlaceholders::kNavBar, TwNavigationBar(m_pages, page));
    }
    for (Template& text : m_templates)
        if (text) TwReplacePlaceholder(*text, TwPlaceholders::kFavicon, m_faviconMarkup);
    for (int page = 0; page < 4; ++page)
        if (m_templates[page] && m_pages.shown[page])
            TwFillPagePlaceholders(*m_templates[page], m_settings, m_pages.title[page]);
    const wxString colorbox = m_settings.popUpImages ? TwColorBoxBlock(m_scriptLibraryURL) : wxString();
    for (int page = 0; page < 2; ++page)
        if (m_templates[page]) TwReplacePlaceholder(*m_templates[page], TwPlaceholders::kColorBox, colorbox);
    for (int page = 2; page < 4; ++page) {
        if (!m_templates[page]) continue;
        const auto& block = page == 2 ? m_settings.page3Block1 : m_settings.page4Block1;
        const int layout = page == 2 ? m_settings.page3Layout : m_settings.page4Layout;
        const std::optional<TwPageText> content = TwVisualAndText(pageVisual(page), block, layout);
        TwReplacePlaceholder(*m_templates[page], TwPlaceholders::kContent, content ? content->content : wxString());
        TwReplacePlaceholder(*m_templates[page], TwPlaceholders::kStyles, content ? content->styles : wxString());
        TwReplacePlaceholder(*m_templates[page], TwPlaceholders::kColorBox, wxString());
    }
    const wxString logo = TwLogoTextMarkup(m_settings);
    for (Template& text : m_templates) {
        if (!text) continue;
        TwReplacePlaceholder(*text, TwPlaceholders::kTagLine, m_settings.tagLine);
        TwReplacePlaceholder(*text, TwPlaceholders::kFooter, m_settings.footer);
        TwReplacePlaceholder(*text, TwPlaceholders::kLogoText, logo);
    }
}

// The image or widget of page 3 (index 2) or page 4 (index 3).
std::optional<wxString> TwSiteGenerator::pageVisual(int page) {
    const bool contact = page == 2;
    if (!m_pages.shown[page]) return std::nullopt;
    if (!(contact ? m_settings.page3ImageorWidget : m_settings.page4ImageorWidget)) {
        const wxString& widget = contact ? m_settings.page3Widget : m_settings.page4Widget;
        // An empty page 3 widget is still one; the editor stores an empty page 4 widget as none.
        if (contact || !widget.empty()) return widget;
        return std::nullopt;
    }
    const int option = contact ? m_settings.pageThreeImageOption : m_settings.pageFourImageOption;
    if (option == 1) {
        const std::string name = contact ? "contact_1.png" : "about_1.png";
        const fs::path placeholder = m_paths->themeHtml / "placeholders" / name;
        std::error_code ec;
        if (!fs::is_regular_file(placeholder, ec)) {
            gap("The theme has no placeholder image " + wxString(name));
            return std::nullopt;
        }
        fs::create_directories(m_paths->images, ec);
        if (!fs::copy_file(placeholder, m_paths->images / name, fs::copy_options::overwrite_existing, ec)) {
            gap("Cannot copy the placeholder image " + wxString(name) + ": " + wxString(ec.message()));
            return std::nullopt;
        }
        return TwImagesFolderImage(name);
    }
    const TwPngData& image = contact ? m_settings.page3Image : m_settings.page4Image;
    if (option != 2 || !image) return std::nullopt;
    const std::string name = contact ? "page3image.png" : "page4image.png";
    std::error_code ec;
    fs::create_directories(m_paths->images, ec);
    if (!TwSaveScaledPageImage(*image, m_paths->images / name)) {
        gap("The picture of the " + m_pages.title[page] + " page cannot be written");
        return std::nullopt;
    }
    return TwImagesFolderImage(name);
}

bool TwSiteGenerator::writePage(const wxString& fileName, const wxString& html) {
    const fs::path path = m_paths->site / std::string(fileName.utf8_str());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string bytes(html.utf8_str());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return fail("Cannot write the page \"" + path.string() + "\".");
    m_writtenPages.push_back(path.string());
    return true;
}

bool TwSiteGenerator::writeTextPages() {
    for (int page = 2; page < 4; ++page)
        if (m_pages.shown[page] && m_templates[page] && !writePage(m_pages.fileName[page], *m_templates[page]))
            return false;
    return true;
}

bool TwSiteGenerator::writeStyleSheet() {
    const fs::path source = m_paths->themeStyles / "default.css";
    const std::optional<wxString> css = readUtf8File(source);
    if (!css) {
        gap("The theme \"" + m_settings.themeName + "\" has no readable default.css; it is not rewritten");
        return true;
    }
    std::vector<wxString> lines = TwSplitStyleLines(*css);
    TwStyleSheetImages images;
    if (m_settings.showHeaderImage && m_settings.headerImage)
        if (!(images.headerHeight = TwWriteHeaderLogo(*m_settings.headerImage, m_paths->images / "logo.png")))
            gap("The header picture cannot be written; the theme's logo is shown");
    if (m_settings.showBackgroundImage && m_settings.bkImage)
        if (!(images.customBackground = TwSaveBackgroundImage(*m_settings.bkImage, m_paths->images,
                                                              std::string(TwBackgroundFileName(lines).utf8_str()))))
            gap("The background picture cannot be written");
    TwRewriteStyleLines(lines, m_settings, images);
    std::error_code ec;
    fs::create_directories(m_paths->styles, ec);
    const fs::path target = m_paths->styles / "default.css";
    const TwWriteResult written = TwWriteFileAtomically(target, std::string(TwJoinStyleLines(lines).utf8_str()));
    return written ? true : fail("Cannot write \"" + target.string() + "\": " + written.error);
}

bool TwSiteGenerator::exportPhotos() {
    const unsigned n = static_cast<unsigned>(m_images.size());
    for (auto* slots : {&m_fullSizeSlots, &m_smallFullSizeSlots, &m_thumbnailSlots, &m_largeThumbnailSlots})
        slots->assign(n, std::string());
    const std::string effect(m_settings.imageEffect.utf8_str());
    if (m_settings.uploadFullSizeImages) {
        TwImageExportSettings& full = m_settings.fullSizeExportSettings;
        full.doNotRenameFile = true;
        full.outputDir = (m_paths->site / "fullsize").string() + "/";
        full.effectName = effect;
        if (!runPhotoPass(full, 0, Phase::FullSize, m_fullSizeSlots)) return false;
        if (isCancelled()) return true;
        TwImageExportSettings small = full;  // a copy: the site keeps its own choice
        small.outputDir = (m_paths->site / "fullsize" / "small").string() + "/";
        small.outputSizeOption = kSmallFullSizeOption;
        small.onlyMakeSmaller = true;
        if (!runPhotoPass(small, n, Phase::SmallFullSize, m_smallFullSizeSlots)) return false;
        if (isCancelled()) return true;
    } else {
        dropFullSizeFiles();
    }
    TwImageExportSettings thumbs;
    thumbs.doNotRenameFile = true;
    thumbs.outputDir = (m_paths->site / "thumbnails").string() + "/";
    thumbs.outputSizeOption = 4;
    thumbs.customSizeWidth = static_cast<float>(m_settings.thumbnailWidth);
    thumbs.customSizeHeight = static_cast<float>(m_settings.thumbnailHeight);
    thumbs.retainAspect = true;
    thumbs.effectName = effect;
    if (!runPhotoPass(thumbs, 2 * n, Phase::Thumbnails, m_thumbnailSlots)) return false;
    if (isCancelled()) return true;
    // Twice the size, for screens with more than one pixel per point; as
    // JPEG of a lower quality, which such screens hide, so that a phone
    // loads little more than with the small ones.
    TwImageExportSettings large = thumbs;
    large.outputDir = (m_paths->site / "thumbnails" / "large").string() + "/";
    large.customSizeWidth *= 2;
    large.customSizeHeight *= 2;
    large.outputFileType = kLargeThumbnailFileType;
    large.jpgCompressionFactor = kLargeThumbnailJpegFactor;
    return runPhotoPass(large, 3 * n, Phase::LargeThumbnails, m_largeThumbnailSlots);
}

// Full-size photos switched off: the last run's ones must not stay published.
void TwSiteGenerator::dropFullSizeFiles() {
    for (const Phase phase : {Phase::FullSize, Phase::SmallFullSize}) {
        const PassKeys& keys = kPassKeys[static_cast<std::size_t>(phase)];
        for (const std::string& file : listedPaths(m_record.get(keys.files)))
            if (TwIsStrictlyInside(file, m_paths->site / "fullsize")) removeFile(file);
        for (const char* key : {keys.files, keys.settings, keys.effect, keys.sources}) m_record.remove(key);
    }
}

bool TwSiteGenerator::runPhotoPass(TwImageExportSettings& settings, unsigned startFile, Phase phase,
                                     std::vector<std::string>& slots) {
    const PassKeys& keys = kPassKeys[static_cast<std::size_t>(phase)];
    std::vector<TwImage*> images;
    for (const auto& image : m_images) images.push_back(image.get());
    TwImageExporter exporter(images, settings);
    exporter.previousExportSettings = m_record.get(keys.settings);
    exporter.previousEffect = m_record.get(keys.effect).asString();
    exporter.previouslyExportedFiles = listedPaths(m_record.get(keys.files));
    exporter.previousSources = m_record.get(keys.sources);
    exporter.totalFiles = 4 * static_cast<unsigned>(m_images.size());
    exporter.startFile = startFile;
    {
        const std::lock_guard guard(m_lock);
        m_activeExporter = &exporter;
        if (m_cancel) exporter.cancel();
    }
    if (m_progressHandler) {
        m_progressHandler({phase, exporter.startFile, exporter.totalFiles});
        exporter.progressHandler = [this, phase, &exporter](unsigned begun) {
            m_progressHandler({phase, begun, exporter.totalFiles});
        };
    }
    exporter.exportImages();
    {
        const std::lock_guard guard(m_lock);
        m_activeExporter = nullptr;
    }
    if (!exporter.getError().empty()) return fail(exporter.getError());
    m_record.set(keys.files, stringList(exporter.getRecordedPaths()));
    m_record.set(keys.settings, TwImageExportSettingsSerializer::newDictionaryFromTwExportSettings(settings));
    m_record.set(keys.effect, TwPlistValue::string(settings.effectName));
    m_record.set(keys.sources, exporter.getRecordedSources());
    slots = exporter.getSavedPaths();
    slots.resize(m_images.size());
    if (exporter.errorFiles() > 0)
        gap(wxString::Format("%d photos of the site have no file in %s", exporter.errorFiles(),
                                wxString::FromUTF8(settings.outputDir)));
    return true;
}

void TwSiteGenerator::buildEntries() {
    const fs::path& site = m_paths->site;
    auto inSite = [&site](const std::string& file) {
        return wxString::FromUTF8(fs::path(file).lexically_relative(site).generic_string());
    };
    m_entries.clear();
    const int count = static_cast<int>(std::count_if(m_thumbnailSlots.begin(), m_thumbnailSlots.end(),
                                                     [](const std::string& slot) { return !slot.empty(); }));
    for (std::size_t j = 0; j < m_thumbnailSlots.size(); ++j) {
        if (m_thumbnailSlots[j].empty()) continue;
        TwThumbnailOptions options;
        options.number = static_cast<int>(m_entries.size()) + 1;
        options.count = count;
        if (!m_largeThumbnailSlots[j].empty()) options.largeThumbnail = inSite(m_largeThumbnailSlots[j]);
        std::optional<wxString> full;
        if (m_settings.popUpImages && !m_fullSizeSlots[j].empty()) {
            full = wxString::FromUTF8(m_fullSizeSlots[j]);
            const std::optional<int> fullWidth = TwImageFileWidth(m_fullSizeSlots[j]);
            if (fullWidth) options.fullSizes.push_back({inSite(m_fullSizeSlots[j]), *fullWidth});
            // The fit rule may make a small square photo wider, never offered.
            const std::optional<int> smallWidth =
                m_smallFullSizeSlots[j].empty() ? std::nullopt : TwImageFileWidth(m_smallFullSizeSlots[j]);
            if (fullWidth && smallWidth && *smallWidth < *fullWidth)
                options.fullSizes.push_back({inSite(m_smallFullSizeSlots[j]), *smallWidth});
        }
        m_entries.push_back(TwThumbnailEntry::initWithPathAndSize(
            wxString::FromUTF8(m_thumbnailSlots[j]), full, m_settings.thumbnailWidth, m_settings.thumbnailHeight,
            m_settings.popUpImages, j < m_captions.size() ? m_captions[j] : wxString(), options));
    }
}

bool TwSiteGenerator::writeThumbnailCss() {
    std::error_code ec;
    fs::create_directories(m_paths->styles, ec);
    const fs::path target = m_paths->styles / "thumbnails.css";
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << TwThumbnailsCss(m_settings).utf8_str();
    out.close();
    return out ? true : fail("Cannot write \"" + target.string() + "\".");
}

// What replaces %THUMBNAILS% on page 1 when it shows one image; none leaves
// the placeholder for the page's own (empty) strip.
std::optional<wxString> TwSiteGenerator::pageOneImage() {
    auto markup = [this](const wxString& name) {
        if (!galleryPagesWritten()) return wxString();
        if (!m_settings.page1linktoGallery) return TwImagesFolderImage(name);
        // The image is the link's only content, so it names where it leads.
        return "<a href=\"" + TwEscapeFor(TwEscape::Url, m_pages.fileName[1]) + "\">" +
               TwImagesFolderImage(name, m_pages.title[1].empty() ? wxString("Gallery") : m_pages.title[1]) + "</a>";
    };
    std::error_code ec;
    fs::create_directories(m_paths->images, ec);
    switch (m_settings.pageOneImageOption) {
        case 0: return wxString();
        case 2:
            if (!m_settings.page1Image) return wxString();
            if (!TwSaveScaledPageImage(*m_settings.page1Image, m_paths->images / "page1image.png")) {
                gap("The picture of the " + m_pages.title[0] + " page cannot be written");
                return wxString();
            }
            return TwOneColumn(markup("page1image.png"));
        case 1: {
            const auto first = std::find_if(m_images.begin(), m_images.end(), [](const auto& image) { return image != nullptr; });
            if (first == m_images.end()) return wxString();
            TwImageExportSettings settings;
            settings.renamePrefix = "page1image";
            settings.outputFileType = 1;
            settings.outputSizeOption = 2;
            settings.retainAspect = true;
            settings.outputDir = m_paths->images.string();
            TwImageExporter exporter({first->get()}, settings);
            exporter.totalFiles = 1;
            exporter.startFile = 0;
            exporter.exportImages();
            if (exporter.getSavedPaths().empty() || exporter.getSavedPaths().front().empty()) return wxString();
            return TwOneColumn(markup(wxString::FromUTF8(fs::path(exporter.getSavedPaths().front()).filename().string())));
        }
        default: return std::nullopt;
    }
}

bool TwSiteGenerator::writeFirstPage() {
    if (!m_pages.shown[0] || !m_templates[0]) return true;
    TwThumbnailPage page;
    page.htmlTemplate = *m_templates[0];
    const std::optional<TwPageText> text = TwTwoBlockText(m_settings.page1Block1, m_settings.page1Block2);
    TwReplacePlaceholder(*page.htmlTemplate, TwPlaceholders::kStyles, text ? text->styles : wxString());
    TwReplacePlaceholder(*page.htmlTemplate, TwPlaceholders::kContent, text ? text->content : wxString());
    if (!m_settings.page1showThumbnails)
        if (const std::optional<wxString> image = pageOneImage())
            TwReplacePlaceholder(*page.htmlTemplate, TwPlaceholders::kThumbnails, *image);
    page.isFirstFile = true;
    page.fileName = m_pages.fileName[0];
    page.nextFileName = m_pages.fileName[1];
    page.tableColumns = m_settings.numberOfTableColumns;
    page.tableRows = m_settings.Page1thumbRows;
    page.doColorBox = m_settings.popUpImages;
    if (m_settings.page1showThumbnails && m_settings.Page1thumbRows > 0) {
        const std::size_t shown = std::min(m_entries.size(), static_cast<std::size_t>(m_settings.Page1thumbRows) *
                                                                 static_cast<std::size_t>(m_settings.numberOfTableColumns));
        for (std::size_t i = 0; i < shown; ++i) page.addThumbnail(m_entries[i]);
        // "Next" only to a gallery page this run writes.
        page.isLastFile = shown == 0 || shown == m_entries.size() || !galleryPagesWritten();
    }
    return writePage(page.fileName, page.newHTML());
}

bool TwSiteGenerator::galleryPagesWritten() const { return m_pages.shown[1] && m_templates[1].has_value(); }

bool TwSiteGenerator::writeGalleryPages() {
    if (!galleryPagesWritten()) return true;
    const std::size_t capacity = static_cast<std::size_t>(m_settings.numberOfTableRows) *
                                 static_cast<std::size_t>(m_settings.numberOfTableColumns);
    const std::size_t count = std::max<std::size_t>(1, (m_entries.size() + capacity - 1) / capacity);
    const std::optional<TwPageText> text = TwTwoBlockText(m_settings.page2Block1, m_settings.page2Block2);
    for (std::size_t k = 1; k <= count; ++k) {
        TwThumbnailPage page;
        page.fileNumber = static_cast<int>(k);
        page.tableColumns = m_settings.numberOfTableColumns;
        page.tableRows = m_settings.numberOfTableRows;
        page.doColorBox = m_settings.popUpImages;
        page.isFirstFile = k == 1;
        page.isLastFile = k == count;
        page.fileName = k == 1 ? m_pages.fileName[1] : wxString::Format("gallery_%d.html", static_cast<int>(k));
        if (k == 2) page.previousFileName = m_pages.fileName[1];
        if (k == 1 && !page.isLastFile) page.nextFileName = wxString("gallery_2.html");
        page.htmlTemplate = *m_templates[1];
        TwReplacePlaceholder(*page.htmlTemplate, TwPlaceholders::kStyles, k == 1 && text ? text->styles : wxString());
        TwReplacePlaceholder(*page.htmlTemplate, TwPlaceholders::kContent, k == 1 && text ? text->content : wxString());
        for (std::size_t i = (k - 1) * capacity; i < std::min(k * capacity, m_entries.size()); ++i)
            page.addThumbnail(m_entries[i]);
        if (!writePage(page.fileName, page.newHTML())) return false;
    }
    return true;
}
