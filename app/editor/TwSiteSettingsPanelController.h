// The site settings editor without widgets. It edits a copy of one site's
// settings (the draft) together with the theme chosen in it; nothing
// reaches the site until apply() succeeds, and cancel() keeps only the tab
// being edited. The window shows what it says and hands it the user's
// actions; plain values (texts, checks, colours, radio modes) go through
// edit(), everything with a rule of its own through its operation.
#pragma once

#include "TwSiteSettings.h"
#include "TwPlatformServices.h"

#include <wx/string.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TwSite;
class TwSiteCollection;
class TwTheme;

// The editor's single-file open dialog.
// The effect tab's picture: a photo and the effect to show it with (empty
// for none).
struct TwEffectPreviewRequest {
    std::filesystem::path photo;
    wxString effect;
    bool operator==(const TwEffectPreviewRequest&) const = default;
};

class TwImageFilePicker {
public:
    virtual ~TwImageFilePicker() = default;
    // One file of the given extensions, starting in folder; none when
    // cancelled.
    virtual std::optional<std::filesystem::path> chooseImageFile(const std::filesystem::path& folder,
                                                                 const std::vector<wxString>& extensions) = 0;
};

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

class TwSiteSettingsPanelController {
public:
    enum Tab { kGeneralTab = 0, kPageTab1 = 1, kPageTab4 = 4, kEffectTab = 5, kTabCount = 6 };
    // The pictures the editor chooses.
    enum class Picture { Header, Background, SiteIcon, Page1, Page3, Page4 };
    // The text areas, each written into one block or widget.
    enum class TextArea { Page1Left, Page1Right, Page2Left, Page2Right, Page3Widget, Page3Text, Page4Widget, Page4Text };

    static constexpr const char* kThemeDefault = "Theme Default";
    static constexpr const char* kFirstThumbnail = "First thumbnail";
    static constexpr const char* kNoEffectRow = "None";
    static constexpr int kDefaultMaxTitleLength = 20;
    static constexpr int kMaxThumbnailRows = 1000;
    static constexpr int kMinGalleryRows = 1;
    static constexpr int kMaxGalleryRows = 10000;

    TwSiteSettingsPanelController(TwSiteCollection& sites, TwAlerts& alerts, TwImageFilePicker& picker);
    ~TwSiteSettingsPanelController();
    TwSiteSettingsPanelController(const TwSiteSettingsPanelController&) = delete;
    TwSiteSettingsPanelController& operator=(const TwSiteSettingsPanelController&) = delete;

    // Called after every change of the draft (the preview follows it).
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

    // Starts editing the site: its settings, the theme it names (the first
    // theme when it names none; no theme when that one is not installed).
    void open(TwSite& site);
    bool isOpen() const { return m_site != nullptr; }
    TwSite* site() const { return m_site; }

    // The settings the editor would write, as plain values.
    const TwSiteSettings& draft() const { return m_draft; }
    void edit(const std::function<void(TwSiteSettings&)>& change);
    // The site's settings with the draft written over them, as apply()
    // would leave them.
    TwSiteSettings appliedSettings() const;

    // False, with the "Oops!" alert, when no page is on; else writes the
    // draft into the site, saves the site collection and ends editing.
    bool apply();
    void cancel();  // keeps only the selected tab

    // Tabs.
    int tab() const { return m_tab; }
    void selectTab(int tab);
    wxString tabLabel(int tab) const;  // pages: the clipped title
    // The theme's layout picture of the current tab; empty when none.
    std::filesystem::path layoutPicture() const;

    // Theme.
    const std::shared_ptr<const TwTheme>& theme() const { return m_theme; }
    std::vector<wxString> themeNames() const;
    int themeItem() const;  // the theme's name without regard to case; else 0
    // Chooses the theme by name and resets the choices that depend on it.
    void chooseTheme(const wxString& name);
    // "Confirm Reset"; on OK the theme's choices again.
    void resetClick();
    std::filesystem::path themePreviewPicture() const;
    int maxTitleLength() const;
    wxString layoutHint(int page) const;  // pages 3 and 4

    // Pop-ups.
    const std::vector<wxString>& fontItems() const { return m_fontItems; }
    int fontItem() const;
    void setFontItem(int item);
    int bodyFontSizeItem() const;
    void setBodyFontSizeItem(int item);
    int buttonSizeItem() const;
    void setButtonSizeItem(int item);
    int backgroundPlacementItem() const;
    bool backgroundPlacementEnabled() const { return !m_bkUseDefault && m_draft.bkImage.has_value(); }
    void setBackgroundPlacementItem(int item);
    const std::vector<wxString>& colorBoxItems() const { return m_colorBoxItems; }
    int colorBoxItem() const;
    void setColorBoxItem(int item);
    int thumbnailSizeItem() const { return m_draft.thumbnailGeniusSize; }
    void setThumbnailSizeItem(int item);
    int logoAlignmentItem() const;
    void setLogoAlignmentItem(int item);
    int pageLayoutItem(int page) const;  // pages 3 and 4
    void setPageLayoutItem(int page, int item);

    // Pages 1..4.
    bool pageShown(int page) const;
    void setPageShown(int page, bool shown);
    wxString pageTitle(int page) const;
    // While typing: the title cut to the theme's limit (what the field shows).
    wxString setPageTitle(int page, const wxString& title);
    // Number fields, committed from their text; the value they show.
    int commitThumbnailRows(const wxString& text);
    int commitGalleryRows(const wxString& text);

    // Text areas (plain text).
    wxString text(TextArea area) const;
    void setText(TextArea area, const wxString& text);
    // The large text editor: opens on every click of an area (the text it
    // starts with), writes back on its Apply, forgets on its Cancel.
    wxString openTextEditor(TextArea area);
    std::optional<TextArea> editedArea() const { return m_editedArea; }
    void applyTextEditor(const wxString& text);
    void cancelTextEditor() { m_editedArea.reset(); }

    // Pictures.
    static std::vector<wxString> pictureExtensions(Picture picture);
    static std::filesystem::path pictureFolder(Picture picture);
    // The picker, then the file; false when cancelled or not a picture.
    bool browsePicture(Picture picture);
    bool choosePictureFile(Picture picture, const std::filesystem::path& file);
    void useThemePicture(Picture picture);  // header and icon "reload", page and background "default"
    void removePicture(Picture picture);
    bool logoUseDefault() const { return m_logoUseDefault; }
    bool backgroundUseDefault() const { return m_bkUseDefault; }
    wxString pictureLabel(Picture picture) const;
    bool pictureRemovable(Picture picture) const;
    // What the well shows: the custom picture, or the theme's file for a
    // header or background that uses the theme's; none when empty.
    TwPngData pictureShown(Picture picture) const;
    std::filesystem::path themePictureFile(Picture picture) const;
    TwPageImageControls pageImageControls(int page) const;  // pages 1, 3, 4
    void favQuestionClick();

    // Effect list: "None", then every preset in the store's order.
    const std::vector<wxString>& effectRows() const { return m_effectRows; }
    int effectRow() const;
    void setEffectRow(int row);
    // The row's icon in the shipped resources' "effects" folder.
    std::filesystem::path effectIcon(int row) const;
    // The photo the effect tab shows the chosen effect on (the site's first
    // photo; empty for a site without photos). open() and the end of
    // editing forget it.
    void setPreviewImage(std::filesystem::path photo) { m_previewImage = std::move(photo); }
    const std::filesystem::path& previewImage() const { return m_previewImage; }
    // What the effect tab shows now; none without a photo.
    std::optional<TwEffectPreviewRequest> effectPreview() const;

private:
    void changed();
    void setTheme(std::shared_ptr<const TwTheme> theme);
    void resetThemeChoices();
    void writeDraft(TwSiteSettings& target) const;
    TwSiteSettings::RtfData* block(TextArea area);
    const TwSiteSettings::RtfData* block(TextArea area) const;
    wxString* widget(TextArea area);
    const wxString* widget(TextArea area) const;

    TwSiteCollection& m_sites;
    TwAlerts& m_alerts;
    TwImageFilePicker& m_picker;
    std::function<void()> m_changed;

    TwSite* m_site = nullptr;
    TwSiteSettings m_draft;
    std::shared_ptr<const TwTheme> m_theme;
    int m_tab = 0;
    bool m_logoUseDefault = true;
    bool m_bkUseDefault = true;
    std::vector<wxString> m_fontItems;
    std::vector<wxString> m_colorBoxItems;
    std::vector<wxString> m_effectRows;
    std::filesystem::path m_previewImage;
    std::optional<TextArea> m_editedArea;
};
