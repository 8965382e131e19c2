// The effect tab of the site settings window: the effect list with an icon
// on each row, and beside it the site's first photo with the chosen effect,
// rendered off the main thread while the tab is shown. The window owns it;
// its widgets belong to the tab panel.
#pragma once

#include "TwEffectPreview.h"

#include <memory>
#include <optional>

class TwSiteSettingsPanelController;
class wxDataViewListCtrl;
class wxStaticBitmap;
class wxStaticText;
class wxWindow;

class TwSiteSettingsEffectTab {
public:
    TwSiteSettingsEffectTab(wxWindow* parent, TwSiteSettingsPanelController& controller);
    TwSiteSettingsEffectTab(const TwSiteSettingsEffectTab&) = delete;
    TwSiteSettingsEffectTab& operator=(const TwSiteSettingsEffectTab&) = delete;

    wxWindow* panel() const { return m_panel; }
    wxDataViewListCtrl* list() const { return m_list; }
    wxStaticBitmap* picture() const { return m_picture; }

    // Selects the controller's row and, while the tab is shown, asks for
    // its picture.
    void refresh();

private:
    void requestPicture();
    void showPicture(const TwEffectPreviewRequest& request, const TwPngData& picture);

    TwSiteSettingsPanelController& m_controller;
    TwEffectPreview m_preview;  // its end waits for a render under way
    std::optional<TwEffectPreviewRequest> m_request;  // what the tab shows or waits for
    wxWindow* m_panel = nullptr;
    wxDataViewListCtrl* m_list = nullptr;
    wxStaticBitmap* m_picture = nullptr;
    wxStaticText* m_caption = nullptr;
};
