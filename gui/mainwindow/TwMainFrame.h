// The main window: toolbar, the site list (with a place for the photo
// sources below it), the photo grid with its caption panel and import
// progress, and the menus. It draws what its controller says and hands it
// every action.
#pragma once

#include "TwMainWindowController.h"
#include "TwPhotoSourceListController.h"
#include "TwWindowState.h"
#include "TwWxServices.h"

#include <wx/frame.h>

#include <memory>

class TwCaptionPanel;
class TwImportMessageBar;
class TwPhotoGrid;
class TwPhotoSourceListPanel;
class TwPublishWindow;
class TwSiteListPanel;
class wxButton;
class wxChoice;
class wxGauge;
class wxMenuItem;
class wxSlider;
class wxSplitterWindow;
class wxStaticText;

class TwMainFrame : public wxFrame, private TwMainWindowView {
public:
    enum {
        ID_NEW_SITE = wxID_HIGHEST + 1,
        ID_ADD_PHOTOS,
        ID_REMOVE_PHOTOS,
        ID_EDIT_SITE,
        ID_CHANGE_THEME,
        ID_PUBLISH,
        ID_HOSTING_SETTINGS,
        ID_DELETE_SITE,
        ID_RENAME_SITE,
        ID_ZOOM_IN,
        ID_ZOOM_OUT,
        ID_EDIT_CAPTION,
        ID_MOVE_TO_START,
        ID_MOVE_TO_END,
        ID_PREVIEW_IN_BROWSER,
        ID_CHECK_PUBLISHED_SITE,
        ID_SORT_BY_DATE,
        ID_SORT_BY_NAME,
        ID_SORT_BY_TITLE,
        ID_ADD_TO_SITE_FIRST = wxID_HIGHEST + 500,
    };

    TwMainFrame(TwImageLibrary& library, TwSiteCollection& sites,
                const std::filesystem::path& stateFile = TwWindowState::defaultFile());
    ~TwMainFrame() override;

    TwMainWindowController& controller() { return *m_controller; }
    TwPhotoGrid* grid() const { return m_grid; }
    TwSiteListPanel* siteList() const { return m_siteList; }
    TwPhotoSourceListController& photoSources() { return *m_sources; }
    TwPhotoSourceListPanel* photoSourceList() const { return m_sourceList; }
    wxSlider* zoomSlider() const { return m_zoom; }
    TwCaptionPanel* captionPanel() const { return m_caption; }
    TwImportMessageBar* importMessage() const { return m_importMessage; }
    TwPublishWindow& publishing() { return *m_publishing; }
    // Brings the window to the front (a second launch asks for it).
    void raiseToFront();

private:
    void buildMenus();
    wxWindow* buildToolbar(wxWindow* parent);
    wxWindow* buildRightPane(wxWindow* parent);
    void restoreState();
    void saveState();

    // TwMainWindowView
    void sitesChanged() override;
    void photosChanged() override;
    void stateChanged() override;
    void importChanged() override;
    void importReportChanged() override;
    void previewChanged() override;
    void beginEditingSiteName(int row) override;

    void showPhotoMenu(const wxPoint& where);
    void editCommand(int id);  // cut, copy, paste, undo, redo, select all
    void updateEditItem(wxUpdateUIEvent& event);
    void setZoom(double zoom);
    // F6 and Shift+F6: the site list, the photo sources and the grid in turn.
    void focusNextPane(bool backwards);
    void onClose(wxCloseEvent& event);

    TwWxServices m_services;
    std::unique_ptr<TwMainWindowController> m_controller;
    std::unique_ptr<TwPhotoSourceListController> m_sources;
    std::unique_ptr<TwPublishWindow> m_publishing;
    std::filesystem::path m_stateFile;

    wxSplitterWindow* m_splitter = nullptr;
    TwSiteListPanel* m_siteList = nullptr;
    TwPhotoSourceListPanel* m_sourceList = nullptr;
    TwPhotoGrid* m_grid = nullptr;
    TwCaptionPanel* m_caption = nullptr;
    TwImportMessageBar* m_importMessage = nullptr;
    wxStaticText* m_previewText = nullptr;
    wxButton* m_makeSite = nullptr;
    wxButton* m_editSite = nullptr;
    wxButton* m_publish = nullptr;
    wxChoice* m_effect = nullptr;
    wxSlider* m_zoom = nullptr;
    wxStaticText* m_label = nullptr;
    wxWindow* m_importBox = nullptr;
    wxStaticText* m_importText = nullptr;
    wxGauge* m_importGauge = nullptr;
    const TwSite* m_gridSite = nullptr;  // whose photos the grid holds
    const TwPhotoList* m_gridAlbum = nullptr;
    std::vector<wxString> m_gridNames;
};
