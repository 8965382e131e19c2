// Every setting of one site, with its default. The settings editor edits
// it, the generator reads it (and fills in a few fields), the site store
// saves and loads it. Plain fields: the store, the editor and the
// generator read and write them directly.
#pragma once

#include "TwColor.h"
#include "TwImageExportSettings.h"
#include "TwPlist.h"
#include "TwPngData.h"

#include <wx/string.h>

#include <optional>
#include <string>

class TwSiteSettings {
public:
    using RtfData = std::optional<std::string>;  // an RTF document; none when absent

    // The defaults; the theme is "Portfolio" when loaded, else the first
    // theme, and the site icon is that theme's html/favicon.ico. The theme
    // registry must be loaded first.
    TwSiteSettings();

    // Texts never hold "none": a field without a value is empty.
    wxString outputDir;
    wxString themeName;
    wxString page1FileName = "index.html";
    wxString page2FileName = "gallery.html";
    wxString page3FileName = "contact.html";
    wxString page4FileName = "about.html";
    wxString page1Title = "Home";
    wxString page2Title = "Gallery";
    wxString page3Title = "Contact";
    wxString page4Title = "About";
    wxString tagLine;
    wxString imageEffect;
    wxString footer;
    wxString fontFamily = "default";
    wxString title = "My Site";
    wxString author;
    wxString copyright;
    wxString signature;
    wxString contactinfo = "My Address \n1972 My Street\nMy City.";
    wxString page3Widget;
    wxString page4Widget;
    wxString page1ImageName;
    wxString page2ImageName;
    wxString page3ImageName;
    wxString page4ImageName;
    wxString colorBoxTheme = kDefaultColorBoxTheme;
    wxString logoText;
    wxString favImageName;
    wxString logoTextAlignment = "center";
    wxString bkImageName;
    wxString favIconName;
    wxString headerImageName;

    std::optional<TwColor> buttonFontColor;
    std::optional<TwColor> bodyBackgroundColor;
    std::optional<TwColor> bodyFontColor;

    RtfData page1Block1, page1Block2;
    RtfData page2Block1, page2Block2;
    RtfData page3Block1, page3Block2;
    RtfData page4Block1, page4Block2;

    TwPngData headerImage;
    TwPngData page1Image, page2Image, page3Image, page4Image;
    TwPngData bkImage;
    TwPngData favIcon;

    // What the last generation wrote (paths, export settings, effects);
    // replaced as a whole after each generation.
    TwPlistValue saveInfo = TwPlistValue::dictionary();
    // How the full-size photos are exported.
    TwImageExportSettings fullSizeExportSettings;

    int thumbnailWidth = 150;
    int thumbnailHeight = 150;
    int numberOfTableRows = 7;
    int numberOfTableColumns = 7;
    bool popUpImages = true;
    bool showPhotoDetails = false;   // the date taken and camera line under each photo in the lightbox
    bool captionsFromPhotos = true;  // a photo added without a caption gets its file's title
    bool uploadFullSizeImages = true;
    // Published JPEGs with full colour detail (4:4:4) instead of 4:2:0.
    bool bestQualityPhotos = false;
    // Published photos whose files carry no copyright get "© <author>".
    bool authorCopyrightInPhotos = false;
    int Page1thumbRows = 1;
    int genuisSizeIndex = 0;
    int page1Layout = 0;
    int page2Layout = 0;
    int page3Layout = 0;
    int page4Layout = 0;
    bool showPage1 = true;
    bool showPage2 = true;
    bool showPage3 = false;
    bool showPage4 = false;
    bool page4ImageorWidget = true;
    bool page1showThumbnails = true;
    bool page1linktoGallery = true;
    bool page3ImageorWidget = true;
    int bodyFontSize = 0;
    int bodyImageRepeat = -1;
    float buttonFontSize = 0.0f;
    bool showHeaderImage = true;
    bool showBackgroundImage = true;
    int editPage = 0;  // not stored
    int thumbnailGeniusSize = 0;
    int pageOneImageOption = 1;
    int pageThreeImageOption = 1;
    int pageFourImageOption = 1;

    static constexpr const char* kDefaultColorBoxTheme = "Default";

    // The site icon of a theme (its html/favicon.ico as PNG); none when the
    // theme or the file is missing.
    static TwPngData themeIcon(const wxString& themeName);
};
