/*
 * Manages the editor's pictures: the header, background, site icon and the page 1, 3 and 4 images.
 * Each picture maps to a slot of references into the settings: its image, its file name, and a
 * show switch or an image option. chooseFile(), useTheme() and remove() fill that slot inside one
 * draft edit, also setting the draft's default switches for the header and background.
 * chooseFile() first checks the file's extension and size, then reads and decodes it. label(),
 * removable(), shown() and pageImageControls() read the draft to tell the window what to show,
 * reading the theme's files for the header and page 3 and 4 images.
 */
#include "TwSiteSettingsPictures.h"

#include "TwAtomicFile.h"
#include "TwDataFolder.h"
#include "TwImageFilePicker.h"
#include "TwPhotoSourcePaths.h"
#include "TwPlatformServices.h"
#include "TwSettingsChoices.h"
#include "TwSiteSettingsDraft.h"
#include "TwTheme.h"

#include <algorithm>

namespace fs = std::filesystem;
namespace choices = TwSettingsChoices;
using Picture = TwSiteSettingsPictures::Picture;

namespace {

constexpr const char* kThemeDefault = "Theme Default";
constexpr const char* kFirstThumbnail = "First thumbnail";
constexpr const char* kFavIconTitle = "Favicon";
constexpr const char* kFavIconText =
    "A favicon is the small icon that displays in the address bar or tabs of a browser. You can supply your own "
    "custom favicon, but it must be in .ico format to be compatible with all browsers.";
// A picture larger than this is not a header, background or page image.
constexpr std::uintmax_t kLargestPictureFile = 64u << 20;

// Where a picture of the settings lives: the image, its file name, and the
// switch (header, background) or option (page pictures: 0 none, 1 the
// theme's, 2 the user's) that shows it.
struct PictureSlot {
    // The references point into the settings passed to slotOf(), so a slot is only valid while
    // that settings object lives.
    TwPngData& image;
    wxString& name;
    // Null for the site icon and the page pictures, which have no show switch.
    bool* shown = nullptr;
    // Null for the header, background and site icon, which have no image option.
    int* option = nullptr;
};

PictureSlot slotOf(TwSiteSettings& s, Picture picture) {
    switch (picture) {
        case Picture::Header: return {s.headerImage, s.headerImageName, &s.showHeaderImage};
        case Picture::Background: return {s.bkImage, s.bkImageName, &s.showBackgroundImage};
        case Picture::SiteIcon: return {s.favIcon, s.favIconName};
        case Picture::Page1: return {s.page1Image, s.page1ImageName, nullptr, &s.pageOneImageOption};
        case Picture::Page3: return {s.page3Image, s.page3ImageName, nullptr, &s.pageThreeImageOption};
        // Page4 breaks to the return after the switch, which also serves any value outside the
        // enum.
        case Picture::Page4: break;
    }
    return {s.page4Image, s.page4ImageName, nullptr, &s.pageFourImageOption};
}

// Puts a picture in its slot (none for an empty image), shown or not.
void fillSlot(const PictureSlot& slot, const TwPngData& image, const wxString& name, bool shown, int option) {
    slot.image = image;
    slot.name = name;
    // Only the members a slot has are written, so one call with shown true and option 2 both turns
    // a header on and sets a page picture to the user's own.
    if (slot.shown) *slot.shown = shown;
    if (slot.option) *slot.option = option;
}

}  // namespace

void TwSiteSettingsPictures::open(TwSiteSettings& s) {
    // A header without an image uses the theme default. Its name is cleared so no stale file name
    // is shown or written.
    m_draft.setLogoUseDefault(!s.headerImage);
    if (m_draft.logoUseDefault()) s.headerImageName.clear();
    m_draft.setBackgroundUseDefault(!s.bkImage);
    if (m_draft.backgroundUseDefault()) s.bkImageName.clear();
    // The theme background gets -1. A user background gets the value of the placement item its
    // stored value maps to, so the field holds a value the pop-up offers.
    s.bodyImageRepeat = m_draft.backgroundUseDefault()
                            ? -1
                            : choices::bodyImageRepeatForItem(choices::backgroundPlacementItem(s.bodyImageRepeat));
    // Options are kept to 0 (none), 1 (the theme's) and 2 (the user's); for example, 5 becomes 2.
    for (int* option : {&s.pageOneImageOption, &s.pageThreeImageOption, &s.pageFourImageOption})
        *option = std::clamp(*option, 0, 2);
}

std::vector<wxString> TwSiteSettingsPictures::extensions(Picture picture) {
    if (picture == Picture::SiteIcon) return {"ico"};
    // refusal() lowercases the file's extension, so only the lowercase entries can match there;
    // the uppercase ones reach the file picker's filter.
    return {"jpg", "jpeg", "JPG", "JPEG", "png", "PNG", "gif", "GIF", "bmp", "BMP"};
}

fs::path TwSiteSettingsPictures::folder(Picture picture) {
    switch (picture) {
        case Picture::Header: return TwStringToPath(TwDataFolder::getApplicationResourcesLogosDirectoryAsString());
        case Picture::Background:
            return TwStringToPath(TwDataFolder::getApplicationResourcesBackgroundsDirectoryAsString());
        case Picture::SiteIcon: return TwStringToPath(TwDataFolder::getApplicationResourcesFavIconsDirectoryAsString());
        // Page pictures start in the pictures folder of the photo sources, or an empty path when
        // none is found.
        default: return TwFindPhotoSourcePaths().pictures.value_or(fs::path());
    }
}

bool TwSiteSettingsPictures::browse(Picture picture) {
    const auto file = m_picker.chooseImageFile(folder(picture), extensions(picture));
    // False when the picker returns no file or the file is refused.
    return file && chooseFile(picture, *file);
}

// Why the file cannot be this picture; empty when it can.
wxString TwSiteSettingsPictures::refusal(Picture picture, const fs::path& file, TwPngData& png) {
    // extension() keeps the dot, and AfterFirst removes it. For example, "Photo.JPG" gives ".JPG",
    // then "JPG", then "jpg".
    const wxString extension = TwPathToString(file.extension()).AfterFirst('.').Lower();
    const std::vector<wxString> allowed = extensions(picture);
    if (std::find(allowed.begin(), allowed.end(), extension) == allowed.end())
        return picture == Picture::SiteIcon ? "a site icon must be an .ico file"
                                            : "it is not a picture type that can be used here (JPEG, PNG, GIF or BMP)";
    std::error_code ec;
    // The size is checked before reading, so a file over the limit is never loaded.
    const auto size = fs::file_size(file, ec);
    if (ec) return "it cannot be read";
    if (size > kLargestPictureFile) return "it is too large (more than 64 MB)";
    std::string bytes;
    if (!TwReadFile(file, bytes)) return "it cannot be read";
    // png is only meaningful when the result is empty. The site icon is decoded as icon data,
    // everything else as image data.
    png = picture == Picture::SiteIcon ? TwPngFromIconData(bytes) : TwPngFromImageData(bytes);
    if (!png) return "it is damaged, or too large to open";
    return {};
}

bool TwSiteSettingsPictures::chooseFile(Picture picture, const fs::path& file) {
    TwPngData png;
    if (const wxString why = refusal(picture, file, png); !why.empty()) {
        m_alerts.alert("Oh no!", L"\u201C" + TwPathToString(file.filename()) + L"\u201D cannot be used: " + why + ".");
        return false;
    }
    const wxString name = TwPathToString(file.filename());
    m_draft.edit([&](TwSiteSettings& s) {
        // A chosen file is always shown and set to option 2 (the user's own). Only its file name
        // is kept, not its folder.
        fillSlot(slotOf(s, picture), png, name, true, 2);
        // Turning the default switch off makes writeInto() keep the chosen image.
        if (picture == Picture::Header) m_draft.setLogoUseDefault(false);
        if (picture == Picture::Background) m_draft.setBackgroundUseDefault(false);
    });
    return true;
}

void TwSiteSettingsPictures::useTheme(Picture picture) {
    m_draft.edit([&](TwSiteSettings& s) {
        // The slot is emptied but stays shown with option 1, and the default switches go on, so
        // writeInto() writes no image and the theme's own is used.
        fillSlot(slotOf(s, picture), {}, {}, true, 1);
        if (picture == Picture::Header) m_draft.setLogoUseDefault(true);
        if (picture == Picture::Background) {
            // As in open(), the theme background has no placement of its own.
            s.bodyImageRepeat = -1;
            m_draft.setBackgroundUseDefault(true);
        }
        if (picture == Picture::SiteIcon) {
            const auto& theme = m_draft.theme();
            // The site icon gets the theme's icon data rather than staying empty. It uses the
            // chosen theme's display name, or the draft's theme name when no theme is installed.
            s.favIcon = TwSiteSettings::themeIcon(theme ? theme->displayName() : s.themeName);
        }
    });
}

void TwSiteSettingsPictures::remove(Picture picture) {
    m_draft.edit([&](TwSiteSettings& s) {
        // The image and name are cleared, the switch goes off and the option becomes 0. With the
        // image empty either way, writeInto() writes neither an image nor a name for the header or
        // background.
        fillSlot(slotOf(s, picture), {}, {}, false, 0);
        if (picture == Picture::Header) m_draft.setLogoUseDefault(true);
        if (picture == Picture::Background) {
            s.bodyImageRepeat = -1;
            m_draft.setBackgroundUseDefault(false);
        }
    });
}

// The header and background are blank while hidden and read "Theme Default" under their default
// switch. Page labels come from pageImageControls().
wxString TwSiteSettingsPictures::label(Picture picture) const {
    const TwSiteSettings& d = m_draft.settings();
    switch (picture) {
        case Picture::Header:
            if (!d.showHeaderImage) return {};
            return m_draft.logoUseDefault() ? wxString(kThemeDefault) : d.headerImageName;
        case Picture::Background:
            if (!d.showBackgroundImage) return {};
            return m_draft.backgroundUseDefault() ? wxString(kThemeDefault) : d.bkImageName;
        case Picture::SiteIcon: return d.favIconName;
        case Picture::Page1: return pageImageControls(1).label;
        case Picture::Page3: return pageImageControls(3).label;
        case Picture::Page4: return pageImageControls(4).label;
    }
    return {};
}

bool TwSiteSettingsPictures::removable(Picture picture) const {
    const TwSiteSettings& d = m_draft.settings();
    switch (picture) {
        case Picture::Header: return d.showHeaderImage;
        case Picture::Background: return d.showBackgroundImage;
        // The site icon can be removed only while it has data.
        case Picture::SiteIcon: return d.favIcon.has_value();
        case Picture::Page1: return pageImageControls(1).remove;
        case Picture::Page3: return pageImageControls(3).remove;
        case Picture::Page4: return pageImageControls(4).remove;
    }
    return false;
}

// Only the header and pages 3 and 4 have a theme file. Any other picture, or no theme, gives an
// empty path, which shown() treats as no picture.
fs::path TwSiteSettingsPictures::themeFile(Picture picture) const {
    const auto& theme = m_draft.theme();
    if (!theme) return {};
    switch (picture) {
        case Picture::Header: return theme->htmlFolder() / "images" / "logo.png";
        case Picture::Page3: return theme->htmlFolder() / "placeholders" / "contact_1.png";
        case Picture::Page4: return theme->htmlFolder() / "placeholders" / "about_1.png";
        default: return {};
    }
}

// The user's image is returned as held. The cases that break out read a theme file instead: a
// shown header under the default switch, or page 3 or 4 in image mode with option 1. The
// background under its default switch and page 1 with option 1 show nothing.
TwPngData TwSiteSettingsPictures::shown(Picture picture) const {
    const TwSiteSettings& d = m_draft.settings();
    switch (picture) {
        case Picture::Header:
            if (!d.showHeaderImage) return std::nullopt;
            if (!m_draft.logoUseDefault()) return d.headerImage;
            break;
        case Picture::Background:
            return d.showBackgroundImage && !m_draft.backgroundUseDefault() ? d.bkImage : std::nullopt;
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
    const fs::path file = themeFile(picture);
    // A missing or unreadable theme file shows nothing.
    if (file.empty() || !TwReadFile(file, bytes)) return std::nullopt;
    return TwPngFromImageData(bytes);
}

// Page 1 showing thumbnails sets only thumbnailRows, and page 3 or 4 in widget mode only widget.
// Otherwise the label is blank for option 0, "First thumbnail" for page 1 or "Theme Default" for
// pages 3 and 4 with option 1, and the stored file name for any other option.
TwPageImageControls TwSiteSettingsPictures::pageImageControls(int page) const {
    TwPageImageControls c;
    const TwSiteSettings& d = m_draft.settings();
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
    // Any page other than 1 or 4, such as 2, is treated as page 3.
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

void TwSiteSettingsPictures::favQuestionClick() { m_alerts.alert(kFavIconTitle, kFavIconText); }
