#include "TwSiteSettingsPanelController.h"

#include "TwAtomicFile.h"
#include "TwDataFolder.h"
#include "TwEffectDictionary.h"
#include "TwSite.h"
#include "TwSiteCollection.h"
#include "TwTheme.h"
#include "TwThemeDictionary.h"
#include "TwPhotoSourcePaths.h"
#include "TwResources.h"
#include "TwRtf.h"
#include "TwSettingsChoices.h"
#include "TwThemeApplication.h"
#include "TwUtilities.h"

#include <algorithm>

namespace fs = std::filesystem;
namespace choices = TwSettingsChoices;

namespace {

constexpr const char* kNoPagesTitle = "Oops!";
constexpr const char* kNoPagesText =
    "You have don't have any pages in your site! Please select 'Add this page to my site' for at least on of the "
    "pages.";
constexpr const char* kResetTitle = "Confirm Reset";
constexpr const char* kResetText = "Are you sure you want to reset your theme styles?";
constexpr const char* kFavIconTitle = "Favicon";
constexpr const char* kFavIconText =
    "A favicon is the small icon that displays in the address bar or tabs of a browser. You can supply your own "
    "custom favicon, but it must be in .ico format to be compatible with all browsers.";
constexpr const char* kSaveFailedTitle = "Oh no!";
// A picture larger than this is not a header, background or page image.
constexpr std::uintmax_t kLargestPictureFile = 64u << 20;
constexpr long long kDefaultHalfWidth = 400;
constexpr long long kDefaultFullWidth = 800;

wxString plainText(const TwSiteSettings::RtfData& block) {
    return block ? wxString::FromUTF8(TwRtfToPlainText(*block)) : wxString();
}

TwSiteSettings::RtfData rtfBlock(const wxString& text) {
    if (text.empty()) return std::nullopt;
    return TwPlainTextToRtf(std::string(text.utf8_str()));
}

std::vector<wxString> colorBoxStyles() {
    std::vector<wxString> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(TwResources::path("themes") / "colorbox", ec))
        if (entry.is_directory(ec) && entry.path().filename() != TwSiteSettings::kDefaultColorBoxTheme)
            names.push_back(TwPathToString(entry.path().filename()));
    std::sort(names.begin(), names.end(), [](const wxString& a, const wxString& b) { return a.CmpNoCase(b) < 0; });
    names.insert(names.begin(), TwSiteSettings::kDefaultColorBoxTheme);
    return names;
}

int pageIndex(int page) { return std::clamp(page, 1, 4); }

using Picture = TwSiteSettingsPanelController::Picture;

// Where a picture of the settings lives: the image, its file name, and the
// switch (header, background) or option (page pictures: 0 none, 1 the
// theme's, 2 the user's) that shows it.
struct PictureSlot {
    TwPngData& image;
    wxString& name;
    bool* shown = nullptr;
    int* option = nullptr;
};

PictureSlot slotOf(TwSiteSettings& s, Picture picture) {
    switch (picture) {
        case Picture::Header: return {s.headerImage, s.headerImageName, &s.showHeaderImage};
        case Picture::Background: return {s.bkImage, s.bkImageName, &s.showBackgroundImage};
        case Picture::SiteIcon: return {s.favIcon, s.favIconName};
        case Picture::Page1: return {s.page1Image, s.page1ImageName, nullptr, &s.pageOneImageOption};
        case Picture::Page3: return {s.page3Image, s.page3ImageName, nullptr, &s.pageThreeImageOption};
        case Picture::Page4: break;
    }
    return {s.page4Image, s.page4ImageName, nullptr, &s.pageFourImageOption};
}

// Puts a picture in its slot (none for an empty image), shown or not.
void fillSlot(const PictureSlot& slot, const TwPngData& image, const wxString& name, bool shown, int option) {
    slot.image = image;
    slot.name = name;
    if (slot.shown) *slot.shown = shown;
    if (slot.option) *slot.option = option;
}

}  // namespace

TwSiteSettingsPanelController::TwSiteSettingsPanelController(TwSiteCollection& sites, TwAlerts& alerts,
                                                             TwImageFilePicker& picker)
    : m_sites(sites), m_alerts(alerts), m_picker(picker) {}

TwSiteSettingsPanelController::~TwSiteSettingsPanelController() = default;

void TwSiteSettingsPanelController::changed() {
    if (m_changed) m_changed();
}

void TwSiteSettingsPanelController::open(TwSite& site) {
    m_site = &site;
    m_draft = site.gallerySettings();
    m_editedArea.reset();
    m_previewImage.clear();
    TwSiteSettings& d = m_draft;
    const wxString themeName = d.themeName.empty() ? TwThemeDictionary::getFirstThemeName() : d.themeName;
    m_theme = TwThemeDictionary::getDictionaryByTitle(themeName);
    if (m_theme) d.themeName = m_theme->displayName();
    m_tab = std::clamp(d.editPage, 0, kTabCount - 1);

    // Every control shows one of its items; the draft holds what that item
    // writes, so an untouched control writes what it shows.
    m_logoUseDefault = !d.headerImage;
    if (m_logoUseDefault) d.headerImageName.clear();
    m_bkUseDefault = !d.bkImage;
    if (m_bkUseDefault) d.bkImageName.clear();
    d.bodyImageRepeat = m_bkUseDefault ? -1 : choices::bodyImageRepeatForItem(choices::backgroundPlacementItem(d.bodyImageRepeat));
    if (m_theme) {
        if (!d.bodyBackgroundColor)
            d.bodyBackgroundColor = TwUtilities::getColorFromHexString(m_theme->value(TwTheme::kDefaultBackgroundColor));
        if (!d.bodyFontColor)
            d.bodyFontColor = TwUtilities::getColorFromHexString(m_theme->value(TwTheme::kDefaultFontColor));
    }
    int font = 0;
    m_fontItems = choices::fontItemsFor(d.fontFamily, &font);
    d.fontFamily = m_fontItems[static_cast<std::size_t>(font)];
    d.bodyFontSize = choices::bodyFontSizeForItem(choices::bodyFontSizeItem(d.bodyFontSize));
    d.buttonFontSize = choices::buttonSizeForItem(choices::buttonSizeItem(d.buttonFontSize));
    m_colorBoxItems = colorBoxStyles();
    d.colorBoxTheme = m_colorBoxItems[static_cast<std::size_t>(choices::itemMatching(m_colorBoxItems, d.colorBoxTheme))];
    if (d.thumbnailGeniusSize < 0 || d.thumbnailGeniusSize > 2) d.thumbnailGeniusSize = 0;
    d.page3Layout = d.page3Layout != 0 ? 1 : 0;
    d.page4Layout = d.page4Layout != 0 ? 1 : 0;
    d.logoTextAlignment = choices::logoAlignmentForItem(choices::logoAlignmentItem(d.logoTextAlignment));
    d.Page1thumbRows = std::clamp(d.Page1thumbRows, 0, kMaxThumbnailRows);
    d.numberOfTableRows = std::clamp(d.numberOfTableRows, kMinGalleryRows, kMaxGalleryRows);
    for (int* option : {&d.pageOneImageOption, &d.pageThreeImageOption, &d.pageFourImageOption})
        *option = std::clamp(*option, 0, 2);
    for (TextArea area : {TextArea::Page1Left, TextArea::Page1Right, TextArea::Page2Left, TextArea::Page2Right,
                          TextArea::Page3Text, TextArea::Page4Text})
        *block(area) = rtfBlock(plainText(*block(area)));

    m_effectRows = {kNoEffectRow};
    for (const std::string& name : TwEffectDictionary::getArrayOfEffectNames())
        m_effectRows.push_back(wxString::FromUTF8(name));
    if (std::find(m_effectRows.begin() + 1, m_effectRows.end(), d.imageEffect) == m_effectRows.end())
        d.imageEffect.clear();
    changed();
}

void TwSiteSettingsPanelController::edit(const std::function<void(TwSiteSettings&)>& change) {
    change(m_draft);
    changed();
}

// Only what the editor shows is written; every other setting of the site
// (photos' export record, file names, captions...) stays as it is.
void TwSiteSettingsPanelController::writeDraft(TwSiteSettings& s) const {
    const TwSiteSettings& d = m_draft;
    s.editPage = m_tab;
    s.showBackgroundImage = d.showBackgroundImage;
    s.bkImage = m_bkUseDefault ? std::nullopt : d.bkImage;
    s.bkImageName = (d.showBackgroundImage && !m_bkUseDefault) ? d.bkImageName : wxString();
    s.bodyImageRepeat = d.bodyImageRepeat;
    s.bodyBackgroundColor = d.bodyBackgroundColor;
    s.title = d.title;
    s.author = d.author;
    s.tagLine = d.tagLine;
    s.footer = d.footer;
    s.fontFamily = d.fontFamily;
    // A theme that is not installed keeps its name.
    if (m_theme) s.themeName = m_theme->displayName();
    s.showHeaderImage = d.showHeaderImage;
    s.headerImageName = (d.showHeaderImage && !m_logoUseDefault) ? d.headerImageName : wxString();
    s.headerImage = m_logoUseDefault ? std::nullopt : d.headerImage;
    s.logoTextAlignment = d.logoTextAlignment;
    s.logoText = d.logoText;
    s.favIcon = d.favIcon;
    s.favIconName = d.favIconName;
    s.showPage1 = d.showPage1;
    s.page1Title = d.page1Title;
    s.Page1thumbRows = d.Page1thumbRows;
    s.page1Block1 = d.page1Block1;
    s.page1Block2 = d.page1Block2;
    s.page1showThumbnails = d.page1showThumbnails;
    s.page1linktoGallery = d.page1linktoGallery;
    s.page1Image = d.page1Image;
    s.page1ImageName = d.page1ImageName;
    s.pageOneImageOption = d.pageOneImageOption;
    s.bodyFontSize = d.bodyFontSize;
    s.buttonFontSize = d.buttonFontSize;
    s.bodyFontColor = d.bodyFontColor;
    s.showPage2 = d.showPage2;
    s.page2Title = d.page2Title;
    s.colorBoxTheme = d.colorBoxTheme;
    s.page2Block1 = d.page2Block1;
    s.page2Block2 = d.page2Block2;
    s.thumbnailGeniusSize = d.thumbnailGeniusSize;
    if (m_theme) TwApplyThemeThumbnailGeometry(s, *m_theme);
    s.numberOfTableRows = d.numberOfTableRows;
    s.showPage3 = d.showPage3;
    s.page3Title = d.page3Title;
    s.page3ImageorWidget = d.page3ImageorWidget;
    s.page3Layout = d.page3Layout;
    s.page3Widget = d.page3Widget;
    s.page3Block1 = d.page3Block1;
    s.page3Image = d.page3Image;
    s.page3ImageName = d.page3ImageName;
    s.pageThreeImageOption = d.pageThreeImageOption;
    s.showPage4 = d.showPage4;
    s.page4Title = d.page4Title;
    s.page4ImageorWidget = d.page4ImageorWidget;
    s.page4Layout = d.page4Layout;
    s.page4Widget = d.page4Widget;
    s.page4Block1 = d.page4Block1;
    s.page4Image = d.page4Image;
    s.page4ImageName = d.page4ImageName;
    s.pageFourImageOption = d.pageFourImageOption;
    s.imageEffect = d.imageEffect;
}

TwSiteSettings TwSiteSettingsPanelController::appliedSettings() const {
    TwSiteSettings settings = m_site ? m_site->gallerySettings() : m_draft;
    writeDraft(settings);
    return settings;
}

bool TwSiteSettingsPanelController::apply() {
    if (!m_site) return false;
    if (!m_draft.showPage1 && !m_draft.showPage2 && !m_draft.showPage3 && !m_draft.showPage4) {
        m_alerts.alert(kNoPagesTitle, kNoPagesText);
        return false;
    }
    writeDraft(m_site->gallerySettings());
    m_site = nullptr;
    m_theme.reset();
    m_previewImage.clear();
    m_editedArea.reset();
    std::string error;
    if (!m_sites.saveXMLFile(&error))
        m_alerts.alert(kSaveFailedTitle, "The site settings could not be saved: " + wxString::FromUTF8(error));
    return true;
}

void TwSiteSettingsPanelController::cancel() {
    if (m_site) m_site->gallerySettings().editPage = m_tab;
    m_site = nullptr;
    m_theme.reset();
    m_previewImage.clear();
    m_editedArea.reset();
}

void TwSiteSettingsPanelController::selectTab(int tab) {
    m_tab = std::clamp(tab, 0, kTabCount - 1);
    changed();
}

wxString TwSiteSettingsPanelController::tabLabel(int tab) const {
    if (tab >= kPageTab1 && tab <= kPageTab4) return choices::tabLabel(pageTitle(tab));
    return tab == kEffectTab ? "Photo Effect" : "General";
}

fs::path TwSiteSettingsPanelController::layoutPicture() const {
    if (!m_theme) return {};
    const int page = m_tab >= 2 && m_tab <= 4 ? m_tab : 1;
    const fs::path file = m_theme->layoutFile(page);
    std::error_code ec;
    return fs::is_regular_file(file, ec) ? file : fs::path();
}

std::vector<wxString> TwSiteSettingsPanelController::themeNames() const {
    return TwThemeDictionary::getArrayOfNames();
}

int TwSiteSettingsPanelController::themeItem() const {
    return m_theme ? choices::itemMatching(themeNames(), m_theme->displayName()) : 0;
}

void TwSiteSettingsPanelController::chooseTheme(const wxString& name) {
    auto theme = TwThemeDictionary::getDictionaryByTitle(name);
    if (!theme) return;
    m_theme = std::move(theme);
    m_draft.themeName = m_theme->displayName();
    resetThemeChoices();
}

void TwSiteSettingsPanelController::resetClick() {
    if (!m_theme || !m_alerts.confirm(kResetTitle, kResetText)) return;
    resetThemeChoices();
}

void TwSiteSettingsPanelController::resetThemeChoices() {
    TwApplyTheme(m_draft, *m_theme);
    m_logoUseDefault = m_bkUseDefault = true;
    int font = 0;
    m_fontItems = choices::fontItemsFor(m_draft.fontFamily, &font);
    m_draft.fontFamily = m_fontItems[static_cast<std::size_t>(font)];
    m_draft.bodyFontSize = choices::bodyFontSizeForItem(0);
    m_draft.buttonFontSize = choices::buttonSizeForItem(0);
    changed();
}

fs::path TwSiteSettingsPanelController::themePreviewPicture() const {
    return m_theme ? m_theme->previewFile() : fs::path();
}

int TwSiteSettingsPanelController::maxTitleLength() const {
    if (!m_theme) return kDefaultMaxTitleLength;
    return static_cast<int>(std::clamp<long long>(
        m_theme->intValue(TwTheme::kMaxButtonCharacters, kDefaultMaxTitleLength), 1, 1000));
}

wxString TwSiteSettingsPanelController::layoutHint(int page) const {
    const bool topBottom = pageLayoutItem(page) == 1;
    const long long width =
        !m_theme ? (topBottom ? kDefaultFullWidth : kDefaultHalfWidth)
        : topBottom ? m_theme->intValue(TwTheme::kRecommendedFullSize, kDefaultFullWidth)
                    : m_theme->intValue(TwTheme::kRecommendedHalfSize, kDefaultHalfWidth);
    return wxString::Format("Suggested Image/Widget width: %lldpx", width);
}

int TwSiteSettingsPanelController::fontItem() const { return choices::itemMatching(m_fontItems, m_draft.fontFamily); }

void TwSiteSettingsPanelController::setFontItem(int item) {
    if (item < 0 || static_cast<std::size_t>(item) >= m_fontItems.size()) return;
    edit([&](TwSiteSettings& s) { s.fontFamily = m_fontItems[static_cast<std::size_t>(item)]; });
}

int TwSiteSettingsPanelController::bodyFontSizeItem() const { return choices::bodyFontSizeItem(m_draft.bodyFontSize); }

void TwSiteSettingsPanelController::setBodyFontSizeItem(int item) {
    edit([&](TwSiteSettings& s) { s.bodyFontSize = choices::bodyFontSizeForItem(item); });
}

int TwSiteSettingsPanelController::buttonSizeItem() const { return choices::buttonSizeItem(m_draft.buttonFontSize); }

void TwSiteSettingsPanelController::setButtonSizeItem(int item) {
    edit([&](TwSiteSettings& s) { s.buttonFontSize = choices::buttonSizeForItem(item); });
}

int TwSiteSettingsPanelController::backgroundPlacementItem() const {
    return choices::backgroundPlacementItem(m_draft.bodyImageRepeat);
}

void TwSiteSettingsPanelController::setBackgroundPlacementItem(int item) {
    if (!backgroundPlacementEnabled()) return;
    edit([&](TwSiteSettings& s) { s.bodyImageRepeat = choices::bodyImageRepeatForItem(item); });
}

int TwSiteSettingsPanelController::colorBoxItem() const {
    return choices::itemMatching(m_colorBoxItems, m_draft.colorBoxTheme);
}

void TwSiteSettingsPanelController::setColorBoxItem(int item) {
    if (item < 0 || static_cast<std::size_t>(item) >= m_colorBoxItems.size()) return;
    edit([&](TwSiteSettings& s) { s.colorBoxTheme = m_colorBoxItems[static_cast<std::size_t>(item)]; });
}

void TwSiteSettingsPanelController::setThumbnailSizeItem(int item) {
    edit([&](TwSiteSettings& s) { s.thumbnailGeniusSize = std::clamp(item, 0, 2); });
}

int TwSiteSettingsPanelController::logoAlignmentItem() const {
    return choices::logoAlignmentItem(m_draft.logoTextAlignment);
}

void TwSiteSettingsPanelController::setLogoAlignmentItem(int item) {
    edit([&](TwSiteSettings& s) { s.logoTextAlignment = choices::logoAlignmentForItem(item); });
}

int TwSiteSettingsPanelController::pageLayoutItem(int page) const {
    return (page == 4 ? m_draft.page4Layout : m_draft.page3Layout) != 0 ? 1 : 0;
}

void TwSiteSettingsPanelController::setPageLayoutItem(int page, int item) {
    edit([&](TwSiteSettings& s) { (page == 4 ? s.page4Layout : s.page3Layout) = item != 0 ? 1 : 0; });
}

bool TwSiteSettingsPanelController::pageShown(int page) const {
    const std::array<bool, 4> shown = {m_draft.showPage1, m_draft.showPage2, m_draft.showPage3, m_draft.showPage4};
    return shown[static_cast<std::size_t>(pageIndex(page) - 1)];
}

void TwSiteSettingsPanelController::setPageShown(int page, bool shown) {
    edit([&](TwSiteSettings& s) {
        const std::array<bool*, 4> flags = {&s.showPage1, &s.showPage2, &s.showPage3, &s.showPage4};
        *flags[static_cast<std::size_t>(pageIndex(page) - 1)] = shown;
    });
}

wxString TwSiteSettingsPanelController::pageTitle(int page) const {
    const std::array<const wxString*, 4> titles = {&m_draft.page1Title, &m_draft.page2Title, &m_draft.page3Title,
                                                   &m_draft.page4Title};
    return *titles[static_cast<std::size_t>(pageIndex(page) - 1)];
}

wxString TwSiteSettingsPanelController::setPageTitle(int page, const wxString& title) {
    const wxString clipped = choices::clipTitle(title, maxTitleLength());
    edit([&](TwSiteSettings& s) {
        const std::array<wxString*, 4> titles = {&s.page1Title, &s.page2Title, &s.page3Title, &s.page4Title};
        *titles[static_cast<std::size_t>(pageIndex(page) - 1)] = clipped;
    });
    return clipped;
}

int TwSiteSettingsPanelController::commitThumbnailRows(const wxString& text) {
    const int rows = choices::committedNumber(text, 0, kMaxThumbnailRows);
    edit([&](TwSiteSettings& s) { s.Page1thumbRows = rows; });
    return rows;
}

int TwSiteSettingsPanelController::commitGalleryRows(const wxString& text) {
    const int rows = choices::committedNumber(text, kMinGalleryRows, kMaxGalleryRows);
    edit([&](TwSiteSettings& s) { s.numberOfTableRows = rows; });
    return rows;
}

TwSiteSettings::RtfData* TwSiteSettingsPanelController::block(TextArea area) {
    return const_cast<TwSiteSettings::RtfData*>(std::as_const(*this).block(area));
}

const TwSiteSettings::RtfData* TwSiteSettingsPanelController::block(TextArea area) const {
    switch (area) {
        case TextArea::Page1Left: return &m_draft.page1Block1;
        case TextArea::Page1Right: return &m_draft.page1Block2;
        case TextArea::Page2Left: return &m_draft.page2Block1;
        case TextArea::Page2Right: return &m_draft.page2Block2;
        case TextArea::Page3Text: return &m_draft.page3Block1;
        case TextArea::Page4Text: return &m_draft.page4Block1;
        default: return nullptr;
    }
}

wxString* TwSiteSettingsPanelController::widget(TextArea area) {
    return const_cast<wxString*>(std::as_const(*this).widget(area));
}

const wxString* TwSiteSettingsPanelController::widget(TextArea area) const {
    if (area == TextArea::Page3Widget) return &m_draft.page3Widget;
    if (area == TextArea::Page4Widget) return &m_draft.page4Widget;
    return nullptr;
}

wxString TwSiteSettingsPanelController::text(TextArea area) const {
    if (const wxString* html = widget(area)) return *html;
    return plainText(*block(area));
}

void TwSiteSettingsPanelController::setText(TextArea area, const wxString& text) {
    if (wxString* html = widget(area)) {
        *html = text;
    } else {
        *block(area) = rtfBlock(text);
    }
    changed();
}

wxString TwSiteSettingsPanelController::openTextEditor(TextArea area) {
    m_editedArea = area;
    return text(area);
}

void TwSiteSettingsPanelController::applyTextEditor(const wxString& text) {
    if (!m_editedArea) return;
    const TextArea area = *m_editedArea;
    m_editedArea.reset();
    setText(area, text);
}

std::vector<wxString> TwSiteSettingsPanelController::pictureExtensions(Picture picture) {
    if (picture == Picture::SiteIcon) return {"ico"};
    return {"jpg", "jpeg", "JPG", "JPEG", "png", "PNG", "gif", "GIF", "bmp", "BMP"};
}

fs::path TwSiteSettingsPanelController::pictureFolder(Picture picture) {
    switch (picture) {
        case Picture::Header: return TwStringToPath(TwDataFolder::getApplicationResourcesLogosDirectoryAsString());
        case Picture::Background:
            return TwStringToPath(TwDataFolder::getApplicationResourcesBackgroundsDirectoryAsString());
        case Picture::SiteIcon: return TwStringToPath(TwDataFolder::getApplicationResourcesFavIconsDirectoryAsString());
        default: return TwFindPhotoSourcePaths().pictures.value_or(fs::path());
    }
}

bool TwSiteSettingsPanelController::browsePicture(Picture picture) {
    const auto file = m_picker.chooseImageFile(pictureFolder(picture), pictureExtensions(picture));
    return file && choosePictureFile(picture, *file);
}

bool TwSiteSettingsPanelController::choosePictureFile(Picture picture, const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec || size > kLargestPictureFile) return false;
    std::string bytes;
    if (!TwReadFile(file, bytes)) return false;
    const TwPngData png = picture == Picture::SiteIcon ? TwPngFromIconData(bytes) : TwPngFromImageData(bytes);
    if (!png) return false;
    const wxString name = TwPathToString(file.filename());
    edit([&](TwSiteSettings& s) {
        fillSlot(slotOf(s, picture), png, name, true, 2);
        if (picture == Picture::Header) m_logoUseDefault = false;
        if (picture == Picture::Background) m_bkUseDefault = false;
    });
    return true;
}

void TwSiteSettingsPanelController::useThemePicture(Picture picture) {
    edit([&](TwSiteSettings& s) {
        fillSlot(slotOf(s, picture), {}, {}, true, 1);
        if (picture == Picture::Header) m_logoUseDefault = true;
        if (picture == Picture::Background) {
            s.bodyImageRepeat = -1;
            m_bkUseDefault = true;
        }
        if (picture == Picture::SiteIcon)
            s.favIcon = TwSiteSettings::themeIcon(m_theme ? m_theme->displayName() : s.themeName);
    });
}

void TwSiteSettingsPanelController::removePicture(Picture picture) {
    edit([&](TwSiteSettings& s) {
        fillSlot(slotOf(s, picture), {}, {}, false, 0);
        if (picture == Picture::Header) m_logoUseDefault = true;
        if (picture == Picture::Background) {
            s.bodyImageRepeat = -1;
            m_bkUseDefault = false;
        }
    });
}

wxString TwSiteSettingsPanelController::pictureLabel(Picture picture) const {
    switch (picture) {
        case Picture::Header:
            if (!m_draft.showHeaderImage) return {};
            return m_logoUseDefault ? wxString(kThemeDefault) : m_draft.headerImageName;
        case Picture::Background:
            if (!m_draft.showBackgroundImage) return {};
            return m_bkUseDefault ? wxString(kThemeDefault) : m_draft.bkImageName;
        case Picture::SiteIcon: return m_draft.favIconName;
        case Picture::Page1: return pageImageControls(1).label;
        case Picture::Page3: return pageImageControls(3).label;
        case Picture::Page4: return pageImageControls(4).label;
    }
    return {};
}

bool TwSiteSettingsPanelController::pictureRemovable(Picture picture) const {
    switch (picture) {
        case Picture::Header: return m_draft.showHeaderImage;
        case Picture::Background: return m_draft.showBackgroundImage;
        case Picture::SiteIcon: return m_draft.favIcon.has_value();
        case Picture::Page1: return pageImageControls(1).remove;
        case Picture::Page3: return pageImageControls(3).remove;
        case Picture::Page4: return pageImageControls(4).remove;
    }
    return false;
}

fs::path TwSiteSettingsPanelController::themePictureFile(Picture picture) const {
    if (!m_theme) return {};
    switch (picture) {
        case Picture::Header: return m_theme->htmlFolder() / "images" / "logo.png";
        case Picture::Page3: return m_theme->htmlFolder() / "placeholders" / "contact_1.png";
        case Picture::Page4: return m_theme->htmlFolder() / "placeholders" / "about_1.png";
        default: return {};
    }
}

TwPngData TwSiteSettingsPanelController::pictureShown(Picture picture) const {
    const TwSiteSettings& d = m_draft;
    switch (picture) {
        case Picture::Header:
            if (!d.showHeaderImage) return std::nullopt;
            if (!m_logoUseDefault) return d.headerImage;
            break;
        case Picture::Background: return d.showBackgroundImage && !m_bkUseDefault ? d.bkImage : std::nullopt;
        case Picture::SiteIcon: return d.favIcon;
        case Picture::Page1: return d.pageOneImageOption == 2 ? d.page1Image : std::nullopt;
        case Picture::Page3:
            if (d.page3ImageorWidget && d.pageThreeImageOption == 2) return d.page3Image;
            if (!d.page3ImageorWidget || d.pageThreeImageOption != 1) return std::nullopt;
            break;
        case Picture::Page4:
            if (d.page4ImageorWidget && d.pageFourImageOption == 2) return d.page4Image;
            if (!d.page4ImageorWidget || d.pageFourImageOption != 1) return std::nullopt;
            break;
    }
    std::string bytes;
    const fs::path file = themePictureFile(picture);
    if (file.empty() || !TwReadFile(file, bytes)) return std::nullopt;
    return TwPngFromImageData(bytes);
}

TwPageImageControls TwSiteSettingsPanelController::pageImageControls(int page) const {
    TwPageImageControls c;
    const TwSiteSettings& d = m_draft;
    if (page == 1) {
        if (d.page1showThumbnails) {
            c.thumbnailRows = true;
            return c;
        }
        switch (d.pageOneImageOption) {
            case 0: c = {"", true, true, false, false, false, false}; break;
            case 1: c = {kFirstThumbnail, true, false, true, true, false, false}; break;
            default: c = {d.page1ImageName, true, true, true, true, false, false}; break;
        }
        return c;
    }
    const bool image = page == 4 ? d.page4ImageorWidget : d.page3ImageorWidget;
    if (!image) {
        c.widget = true;
        return c;
    }
    switch (page == 4 ? d.pageFourImageOption : d.pageThreeImageOption) {
        case 0: c = {"", true, true, false, false, false, false}; break;
        case 1: c = {kThemeDefault, true, true, true, false, false, false}; break;
        default: c = {page == 4 ? d.page4ImageName : d.page3ImageName, true, true, true, false, false, false}; break;
    }
    return c;
}

void TwSiteSettingsPanelController::favQuestionClick() { m_alerts.alert(kFavIconTitle, kFavIconText); }

int TwSiteSettingsPanelController::effectRow() const {
    if (m_draft.imageEffect.empty()) return 0;
    const auto found = std::find(m_effectRows.begin() + 1, m_effectRows.end(), m_draft.imageEffect);
    return found == m_effectRows.end() ? 0 : static_cast<int>(found - m_effectRows.begin());
}

void TwSiteSettingsPanelController::setEffectRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_effectRows.size()) return;
    edit([&](TwSiteSettings& s) { s.imageEffect = row == 0 ? wxString() : m_effectRows[static_cast<std::size_t>(row)]; });
}

fs::path TwSiteSettingsPanelController::effectIcon(int row) const {
    const bool listed = row > 0 && static_cast<std::size_t>(row) < m_effectRows.size();
    const wxString name = listed ? m_effectRows[static_cast<std::size_t>(row)] : wxString();
    return TwResources::path("effects") / TwStringToPath(choices::effectIconName(name));
}

std::optional<TwEffectPreviewRequest> TwSiteSettingsPanelController::effectPreview() const {
    if (!m_site || m_previewImage.empty()) return std::nullopt;
    return TwEffectPreviewRequest{m_previewImage, m_draft.imageEffect};
}
