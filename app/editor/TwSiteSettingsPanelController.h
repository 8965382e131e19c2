// The site settings editor without widgets. It edits a copy of one site's
// settings (the draft) together with the theme chosen in it; nothing
// reaches the site until apply() succeeds, and cancel() keeps only the tab
// being edited. The window shows what it says and hands it the user's
// actions; plain values (texts, checks, colours, radio modes) go through
// edit(), everything with a rule of its own through its operation.
//
// The editor is made of parts that share the draft: the theme choice, the
// pop-ups, the page tabs, the pictures, the text areas and the effect list.
// This class owns them, opens and closes the draft, and is the one
// interface the window and its tests talk to.
#pragma once

#include "TwImageFilePicker.h"
#include "TwPlatformServices.h"
#include "TwSiteSettingsDraft.h"
#include "TwSiteSettingsEffectList.h"
#include "TwSiteSettingsPages.h"
#include "TwSiteSettingsPictures.h"
#include "TwSiteSettingsPopUps.h"
#include "TwSiteSettingsTexts.h"
#include "TwSiteSettingsThemeChoice.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TwSite;
class TwSiteCollection;
class TwTheme;

class TwSiteSettingsPanelController {
public:
    enum Tab { kGeneralTab = 0, kPageTab1 = 1, kPageTab4 = 4, kEffectTab = 5, kTabCount = 6 };
    // The pictures the editor chooses.
    using Picture = TwSiteSettingsPictures::Picture;
    // The text areas, each written into one block or widget.
    using TextArea = TwSiteSettingsTexts::TextArea;

    TwSiteSettingsPanelController(TwSiteCollection& sites, TwAlerts& alerts, TwImageFilePicker& picker);
    TwSiteSettingsPanelController(const TwSiteSettingsPanelController&) = delete;
    TwSiteSettingsPanelController& operator=(const TwSiteSettingsPanelController&) = delete;

    // Called after every change of the draft (the preview follows it).
    void setChangeHandler(std::function<void()> handler) { m_draft.setChangeHandler(std::move(handler)); }

    // Starts editing the site: its settings, the theme it names (the first
    // theme when it names none; no theme when that one is not installed).
    void open(TwSite& site);
    bool isOpen() const { return m_draft.site() != nullptr; }
    TwSite* site() const { return m_draft.site(); }

    // The settings the editor would write, as plain values.
    const TwSiteSettings& draft() const { return m_draft.settings(); }
    void edit(const std::function<void(TwSiteSettings&)>& change) { m_draft.edit(change); }
    // The site's settings with the draft written over them, as apply()
    // would leave them.
    TwSiteSettings appliedSettings() const { return m_draft.applied(); }

    // False, with the "Oops!" alert, when no page is on; else writes the
    // draft into the site, saves the site collection and ends editing.
    bool apply();
    void cancel();  // keeps only the selected tab

    // Tabs.
    int tab() const { return m_draft.tab(); }
    void selectTab(int tab);
    wxString tabLabel(int tab) const;  // pages: the clipped title
    std::filesystem::path layoutPicture() const { return m_theme.layoutPicture(); }

    // Theme.
    const std::shared_ptr<const TwTheme>& theme() const { return m_draft.theme(); }
    std::vector<wxString> themeNames() const { return m_theme.themeNames(); }
    int themeItem() const { return m_theme.themeItem(); }
    void chooseTheme(const wxString& name) { m_theme.chooseTheme(name); }
    void resetClick() { m_theme.resetClick(); }
    std::filesystem::path themePreviewPicture() const { return m_theme.themePreviewPicture(); }
    int maxTitleLength() const { return m_theme.maxTitleLength(); }
    wxString layoutHint(int page) const { return m_theme.layoutHint(page); }

    // Pop-ups.
    const std::vector<wxString>& fontItems() const { return m_popUps.fontItems(); }
    int fontItem() const { return m_popUps.fontItem(); }
    void setFontItem(int item) { m_popUps.setFontItem(item); }
    int bodyFontSizeItem() const { return m_popUps.bodyFontSizeItem(); }
    void setBodyFontSizeItem(int item) { m_popUps.setBodyFontSizeItem(item); }
    int buttonSizeItem() const { return m_popUps.buttonSizeItem(); }
    void setButtonSizeItem(int item) { m_popUps.setButtonSizeItem(item); }
    int backgroundPlacementItem() const { return m_popUps.backgroundPlacementItem(); }
    bool backgroundPlacementEnabled() const { return m_popUps.backgroundPlacementEnabled(); }
    void setBackgroundPlacementItem(int item) { m_popUps.setBackgroundPlacementItem(item); }
    const std::vector<wxString>& colorBoxItems() const { return m_popUps.colorBoxItems(); }
    int colorBoxItem() const { return m_popUps.colorBoxItem(); }
    void setColorBoxItem(int item) { m_popUps.setColorBoxItem(item); }
    int thumbnailSizeItem() const { return m_popUps.thumbnailSizeItem(); }
    void setThumbnailSizeItem(int item) { m_popUps.setThumbnailSizeItem(item); }
    int logoAlignmentItem() const { return m_popUps.logoAlignmentItem(); }
    void setLogoAlignmentItem(int item) { m_popUps.setLogoAlignmentItem(item); }
    int pageLayoutItem(int page) const { return m_popUps.pageLayoutItem(page); }
    void setPageLayoutItem(int page, int item) { m_popUps.setPageLayoutItem(page, item); }

    // Pages 1..4.
    bool pageShown(int page) const { return m_pages.shown(page); }
    void setPageShown(int page, bool shown) { m_pages.setShown(page, shown); }
    wxString pageTitle(int page) const { return m_pages.title(page); }
    // While typing: the title cut to the theme's limit (what the field shows).
    wxString setPageTitle(int page, const wxString& title) { return m_pages.setTitle(page, title); }
    // Number fields, committed from their text; the value they show.
    int commitThumbnailRows(const wxString& text) { return m_pages.commitThumbnailRows(text); }
    int commitGalleryRows(const wxString& text) { return m_pages.commitGalleryRows(text); }

    // Text areas (plain text) and the large text editor.
    wxString text(TextArea area) const { return m_texts.text(area); }
    void setText(TextArea area, const wxString& text) { m_texts.setText(area, text); }
    wxString openTextEditor(TextArea area) { return m_texts.openTextEditor(area); }
    std::optional<TextArea> editedArea() const { return m_texts.editedArea(); }
    void applyTextEditor(const wxString& text) { m_texts.applyTextEditor(text); }
    void cancelTextEditor() { m_texts.cancelTextEditor(); }

    // Pictures.
    bool browsePicture(Picture picture) { return m_pictures.browse(picture); }
    bool choosePictureFile(Picture picture, const std::filesystem::path& file) {
        return m_pictures.chooseFile(picture, file);
    }
    void useThemePicture(Picture picture) { m_pictures.useTheme(picture); }
    void removePicture(Picture picture) { m_pictures.remove(picture); }
    bool logoUseDefault() const { return m_draft.logoUseDefault(); }
    bool backgroundUseDefault() const { return m_draft.backgroundUseDefault(); }
    wxString pictureLabel(Picture picture) const { return m_pictures.label(picture); }
    bool pictureRemovable(Picture picture) const { return m_pictures.removable(picture); }
    TwPngData pictureShown(Picture picture) const { return m_pictures.shown(picture); }
    TwPageImageControls pageImageControls(int page) const { return m_pictures.pageImageControls(page); }
    void favQuestionClick() { m_pictures.favQuestionClick(); }

    // Effect list.
    const std::vector<wxString>& effectRows() const { return m_effects.rows(); }
    int effectRow() const { return m_effects.row(); }
    void setEffectRow(int row) { m_effects.setRow(row); }
    std::filesystem::path effectIcon(int row) const { return m_effects.icon(row); }
    // open() and the end of editing forget the photo.
    void setPreviewImage(std::filesystem::path photo) { m_effects.setPreviewImage(std::move(photo)); }
    const std::filesystem::path& previewImage() const { return m_effects.previewImage(); }
    std::optional<TwEffectPreviewRequest> effectPreview() const { return m_effects.preview(); }

private:
    void close();

    TwSiteCollection& m_sites;
    TwAlerts& m_alerts;
    TwSiteSettingsDraft m_draft;
    TwSiteSettingsPopUps m_popUps;
    TwSiteSettingsThemeChoice m_theme;
    TwSiteSettingsPages m_pages;
    TwSiteSettingsPictures m_pictures;
    TwSiteSettingsTexts m_texts;
    TwSiteSettingsEffectList m_effects;
};
