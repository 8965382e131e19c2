// The site settings editor: six tabs of settings (general, the four pages,
// the photo effect) chosen from a row of buttons, the theme's layout
// picture of the tab, and beside them a live preview of the page being
// edited. Nothing reaches the site until Apply. Every decision is the
// controller's; this window shows it and hands it the user's actions.
#pragma once

#include "TwSitePreview.h"
#include "TwSiteSettingsPanelController.h"
#include "TwWxImageFilePicker.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <array>
#include <memory>
#include <vector>

class TwSite;
class TwSiteCollection;
class TwSiteSettingsEffectTab;
class TwPictureWell;
class TwTextArea;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;
class wxDataViewListCtrl;
class wxPanel;
class wxRadioButton;
class wxSimplebook;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;
class wxWebView;
class wxWindow;

class TwSiteSettingsDialog : public wxDialog {
public:
    TwSiteSettingsDialog(wxWindow* parent, TwSite& site, TwSiteCollection& sites, TwAlerts& alerts,
                         std::vector<TwSitePhotoRef> photos);
    ~TwSiteSettingsDialog() override;

    // A window opens with the preview as the last one was left; this sets
    // it for the next opening.
    static void setPreviewShownAtOpening(bool shown);

    TwSiteSettingsPanelController& controller() { return m_controller; }
    // For tests and the main window.
    wxSimplebook* book() const { return m_book; }
    wxWebView* webView() const { return m_webView; }
    wxToggleButton* tabButton(int tab) const { return m_tabButtons[static_cast<std::size_t>(tab)]; }
    wxButton* applyButton() const { return m_apply; }
    wxDataViewListCtrl* effectList() const;
    wxStaticBitmap* effectPicture() const;
    bool previewLoaded() const { return m_previewLoaded; }
    void setExpanded(bool expanded);
    void selectTab(int tab);

private:
    void showPreviewColumn(bool shown);
    using TextArea = TwSiteSettingsPanelController::TextArea;
    using Picture = TwSiteSettingsPanelController::Picture;
    struct PageControls {
        wxCheckBox* add = nullptr;
        wxTextCtrl* title = nullptr;
        wxRadioButton* firstMode = nullptr;   // thumbnails (page 1), image (pages 3, 4)
        wxRadioButton* secondMode = nullptr;  // image (page 1), widget (pages 3, 4)
        wxChoice* layout = nullptr;
        wxStaticText* hint = nullptr;
        TwPictureWell* picture = nullptr;
        std::vector<TwTextArea*> areas;
    };

    void createWebView();
    wxWindow* buildNavigation(wxWindow* parent);
    wxWindow* buildGeneralTab(wxWindow* parent);
    wxWindow* buildPageTab(wxWindow* parent, int page);
    wxTextCtrl* textField(wxWindow* parent, const wxString& name, wxString TwSiteSettings::*field);
    wxCheckBox* checkField(wxWindow* parent, const wxString& name, const wxString& label, bool TwSiteSettings::*field);
    wxTextCtrl* numberField(wxWindow* parent, const wxString& name, int (TwSiteSettingsPanelController::*commit)(const wxString&));
    TwTextArea* textArea(wxWindow* parent, TextArea area, const wxString& placeholder);
    TwPictureWell* pictureWell(wxWindow* parent, Picture picture, const wxString& name, const wxString& defaultLabel);
    wxColourPickerCtrl* colourPicker(wxWindow* parent, const wxString& name,
                                     std::optional<TwColor> TwSiteSettings::*field);

    void refresh();
    void refreshPage(int page);
    void openTextEditor(TextArea area);
    void commitNumbers();
    void onApply();
    void onCancel();
    void finish(int result);
    void schedulePreview();
    void showPreviewPage();

    TwWxImageFilePicker m_picker;
    TwSiteSettingsPanelController m_controller;
    std::vector<TwSitePhotoRef> m_photos;
    std::unique_ptr<TwSitePreview> m_preview;
    std::unique_ptr<TwSiteSettingsEffectTab> m_effectTab;
    wxTimer m_previewTimer;
    bool m_expanded = true;
    bool m_previewLoaded = false;

    std::array<wxToggleButton*, TwSiteSettingsPanelController::kTabCount> m_tabButtons{};
    wxStaticBitmap* m_layoutPicture = nullptr;
    wxSimplebook* m_book = nullptr;
    wxPanel* m_settingsColumn = nullptr;
    wxPanel* m_previewColumn = nullptr;
    wxWebView* m_webView = nullptr;
    wxToggleButton* m_previewToggle = nullptr;
    wxButton* m_apply = nullptr;

    // General tab.
    std::vector<std::pair<wxTextCtrl*, wxString TwSiteSettings::*>> m_textFields;
    std::vector<std::pair<wxCheckBox*, bool TwSiteSettings::*>> m_checkFields;
    wxChoice* m_theme = nullptr;
    wxStaticBitmap* m_themePicture = nullptr;
    wxChoice* m_font = nullptr;
    wxChoice* m_bodySize = nullptr;
    wxChoice* m_buttonSize = nullptr;
    wxChoice* m_placement = nullptr;
    std::array<wxRadioButton*, 3> m_alignment{};
    std::vector<std::pair<wxColourPickerCtrl*, std::optional<TwColor> TwSiteSettings::*>> m_colours;
    std::vector<std::pair<TwPictureWell*, Picture>> m_wells;

    // Pages.
    std::array<PageControls, 4> m_pages;
    wxTextCtrl* m_thumbnailRows = nullptr;
    wxCheckBox* m_linkToGallery = nullptr;
    wxChoice* m_colorBox = nullptr;
    wxChoice* m_thumbnailSize = nullptr;
    wxTextCtrl* m_galleryRows = nullptr;
    std::vector<std::pair<TwTextArea*, TextArea>> m_areas;
};
