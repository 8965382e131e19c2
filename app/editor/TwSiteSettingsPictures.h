// The pictures the site settings editor chooses: the header logo, the
// background, the site icon and the pictures of pages 1, 3 and 4. A picture
// comes from the picker (starting in its folder of shipped pictures, or the
// user's Pictures folder for a page) and is kept as PNG in the draft; the
// header and background can use the theme's own instead.
#pragma once

#include "TwPngData.h"

#include <wx/string.h>

#include <filesystem>
#include <vector>

class TwAlerts;
class TwImageFilePicker;
class TwSiteSettings;
class TwSiteSettingsDraft;

// Enabled states and label of one page's image controls.
struct TwPageImageControls {
    wxString label;
    bool browse = false;
    bool useDefault = false;
    bool remove = false;
    bool linkToGallery = false;  // page 1
    bool thumbnailRows = false;  // page 1
    bool widget = false;         // pages 3 and 4
    bool operator==(const TwPageImageControls&) const = default;
};

class TwSiteSettingsPictures {
public:
    enum class Picture { Header, Background, SiteIcon, Page1, Page3, Page4 };

    TwSiteSettingsPictures(TwSiteSettingsDraft& draft, TwAlerts& alerts, TwImageFilePicker& picker)
        : m_draft(draft), m_alerts(alerts), m_picker(picker) {}

    // The header and background use the theme's pictures unless the site
    // has its own; the page picture options are known ones.
    void open(TwSiteSettings& s);

    // The picker, then the file; false when cancelled or refused (the
    // alert says why: not a picture type, damaged, too large).
    bool browse(Picture picture);
    bool chooseFile(Picture picture, const std::filesystem::path& file);
    void useTheme(Picture picture);  // header and icon "reload", page and background "default"
    void remove(Picture picture);

    wxString label(Picture picture) const;
    bool removable(Picture picture) const;
    // What the well shows: the custom picture, or the theme's file for a
    // header or page picture that uses the theme's; none when empty.
    TwPngData shown(Picture picture) const;
    TwPageImageControls pageImageControls(int page) const;  // pages 1, 3, 4
    void favQuestionClick();

private:
    static std::vector<wxString> extensions(Picture picture);
    static std::filesystem::path folder(Picture picture);
    static wxString refusal(Picture picture, const std::filesystem::path& file, TwPngData& png);
    std::filesystem::path themeFile(Picture picture) const;

    TwSiteSettingsDraft& m_draft;
    TwAlerts& m_alerts;
    TwImageFilePicker& m_picker;
};
