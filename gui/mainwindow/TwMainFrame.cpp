/*
 * Builds and runs the application's main window: a toolbar, a splitter with the site list and
 * photo sources on the left, and on the right the import message, photo grid, caption panel and a
 * status row, plus the menu bar. Buttons, menus and grid callbacks hand user actions to a
 * TwMainWindowController, many of them deferred with CallAfter so dialogs open from the main loop.
 * The controller reports back through sitesChanged, photosChanged, stateChanged, importChanged and
 * the other view methods, which refresh the widgets from its state. Geometry, sash, zoom, last
 * site and photo folder are loaded from the state file when the window is built and saved again on
 * close.
 */
#include "TwMainFrame.h"

#include "TwAboutBox.h"
#include "TwAccessibleName.h"
#include "TwCaptionPanel.h"
#include "TwDataFolder.h"
#include "TwFormWheel.h"
#include "TwImportMessageBar.h"
#include "TwPhotoDragPayload.h"
#include "TwPhotoGrid.h"
#include "TwPhotoSourceListPanel.h"
#include "TwPublishFlow.h"
#include "TwPublishWindow.h"
#include "TwScreenPlacement.h"
#include "TwSiteListPanel.h"
#include "TwSiteSettingsDialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dataobj.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textentry.h>
#include <wx/wrapsizer.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// The slider runs from 0 to this value and is divided by it to give the grid zoom, so a slider
// value of 34 is zoom 0.34.
constexpr int kZoomSteps = 100;
// What publishing needs, in the window's own words; a first look needs nothing.
constexpr const char* kPublishingNeeds =
    "To publish it you need a hosting account or your own server, set up under Site > Hosting Settings. "
    "Site > Preview in Browser shows it on this computer without one.";

}  // namespace

TwMainFrame::TwMainFrame(TwImageLibrary& library, TwSiteCollection& sites, const fs::path& stateFile)
    : wxFrame(nullptr, wxID_ANY, TwDataFolder::kApplicationName), m_stateFile(stateFile) {
    SetName("mainWindow");
    // Done before the controller is made, since the controller is given these services.
    m_services.setParent(this);
    m_controller = std::make_unique<TwMainWindowController>(library, sites, m_services.services());
    m_sources = std::make_unique<TwPhotoSourceListController>();
    // The icon bundle is used only if the theme yields a 48-pixel frame icon under that name, and
    // then only if the bundle is not empty.
    if (wxArtProvider::GetBitmap("folioset", wxART_FRAME_ICON, wxSize(48, 48)).IsOk()) {
        const wxIconBundle icons = wxArtProvider::GetIconBundle("folioset", wxART_FRAME_ICON);
        if (!icons.IsEmpty()) SetIcons(icons);
    }

    // Windows that come later: until then the buttons say how to reach the
    // same work from the command line.
    m_controller->setEditSiteHandler([this, allSites = &sites](TwSite& site) {
        // The dialog is modal and lives only for this call; allSites is captured as a pointer to
        // the collection the window was given.
        TwSiteSettingsDialog dialog(this, site, *allSites, m_services, TwPublishFlow::photoRecords(site));
        dialog.ShowModal();
    });
    // The publish window asks through these callbacks whether an import is running and whether the
    // sites were saved before publishing.
    m_publishing = std::make_unique<TwPublishWindow>(
        this, m_services,
        TwPublishHost{[this] { return m_controller->isImporting(); }, [this] { return m_controller->saveSitesBeforePublishing(); }});
    m_controller->setPublishHandler([this](TwSite& site) { m_publishing->publish(site); });
    m_controller->setCheckPublishedSiteHandler(
        [this](TwSite& site) { m_publishing->controller().checkPublishedSite(site); });
    m_controller->setSettingsHandler([this] {
        // Does nothing when no site is selected.
        if (const auto site = m_controller->selectedSite()) m_publishing->showHostingSettings(*site);
    });

    auto* root = new wxBoxSizer(wxVERTICAL);
    root->Add(buildToolbar(this), wxSizerFlags().Expand());
    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_THIN_SASH);
    m_splitter->SetName("splitter");
    // Neither pane can be dragged narrower than 120 DIP.
    m_splitter->SetMinimumPaneSize(FromDIP(120));
    // The panes' own wishes never make the window wider or taller than the
    // user made it.
    m_splitter->SetMinSize(FromDIP(wxSize(360, 200)));

    auto* left = new wxPanel(m_splitter);
    m_siteList = new TwSiteListPanel(left, *m_controller);
    // These minimum sizes keep either list from squeezing the other to nothing in the shared left
    // column.
    m_siteList->SetMinSize(FromDIP(wxSize(100, 60)));
    // The photos the desktop already keeps, below the sites.
    m_sourceList = new TwPhotoSourceListPanel(left, *m_sources, *m_controller);
    m_sourceList->SetMinSize(FromDIP(wxSize(100, 60)));
    auto* leftSizer = new wxBoxSizer(wxVERTICAL);
    leftSizer->Add(m_siteList, wxSizerFlags(1).Expand());
    leftSizer->Add(m_sourceList, wxSizerFlags(1).Expand());
    left->SetSizer(leftSizer);

    // The left column starts 220 DIP wide.
    m_splitter->SplitVertically(left, buildRightPane(m_splitter), FromDIP(220));
    // A gravity of 0 gives all extra width to the right pane when the window is resized, so the
    // lists keep their width.
    m_splitter->SetSashGravity(0.0);
    root->Add(m_splitter, wxSizerFlags(1).Expand());
    SetSizer(root);

    buildMenus();
    // The view is registered before the first refresh calls below, which read the controller's
    // state.
    m_controller->setView(this);
    sitesChanged();
    photosChanged();
    stateChanged();
    importChanged();
    // Runs after the widgets exist, because it sets the sash, the zoom slider and the selected
    // site.
    restoreState();
    Bind(wxEVT_CLOSE_WINDOW, &TwMainFrame::onClose, this);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        const int modifiers = event.GetModifiers();
        // F6 moves to the next pane and Shift+F6 to the previous one; any other modifier lets the
        // key through.
        if (event.GetKeyCode() == WXK_F6 && (modifiers == wxMOD_NONE || modifiers == wxMOD_SHIFT))
            return focusNextPane(modifiers == wxMOD_SHIFT);
        event.Skip();
    });
    // Loads the photo sources last, once the whole window and its view links are in place.
    m_sources->loadAllPhotoLibrarys();
}

TwMainFrame::~TwMainFrame() {
    // Reset first, while this window and its children still exist.
    m_publishing.reset();  // closes its sheet, one of this window's children
    // Clearing the views stops the controllers from calling into widgets that are about to be
    // destroyed.
    m_controller->setView(nullptr);
    m_sources->setView(nullptr);
    // The panels hold the controllers: they go first.
    DestroyChildren();
}

wxWindow* TwMainFrame::buildToolbar(wxWindow* parent) {
    auto* bar = new wxPanel(parent);
    // The toolbar buttons use the same IDs as the matching menu items, so stateChanged can enable
    // both sides from the same flags.
    m_makeSite = new wxButton(bar, ID_NEW_SITE, "&New Site");
    m_makeSite->SetBitmap(wxArtProvider::GetBitmap(wxART_NEW, wxART_BUTTON));
    m_makeSite->SetToolTip("Make a new site");
    m_editSite = new wxButton(bar, ID_EDIT_SITE, "&Edit Site");
    m_editSite->SetBitmap(wxArtProvider::GetBitmap(wxART_EDIT, wxART_BUTTON));
    m_editSite->SetToolTip("Edit your site's settings");
    m_publish = new wxButton(bar, ID_PUBLISH, "&Publish");
    m_publish->SetBitmap(wxArtProvider::GetBitmap(wxART_GO_UP, wxART_BUTTON));
    auto* effectLabel = new wxStaticText(bar, wxID_ANY, "Effec&t:");
    m_effect = new wxChoice(bar, wxID_ANY);
    m_effect->SetName("effect");
    m_effect->SetToolTip("The effect given to every photo of the site");
    TwSetAccessibleName(m_effect, "Effect", "The effect given to every photo of the site");
    auto* zoomLabel = new wxStaticText(bar, wxID_ANY, "&Zoom:");
    m_zoom = new wxSlider(bar, wxID_ANY, 34, 0, kZoomSteps, wxDefaultPosition, FromDIP(wxSize(140, -1)));
    m_zoom->SetName("zoom");
    m_zoom->SetToolTip("Thumbnail size");
    TwSetAccessibleName(m_zoom, "Zoom", "The size of the photos' thumbnails");
    TwLabelFor(effectLabel, m_effect);
    TwLabelFor(zoomLabel, m_zoom);

    // The buttons on the left, the effect and zoom on the right; in a narrow
    // window the right group moves to a second row instead of being cut off.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* button : {static_cast<wxWindow*>(m_makeSite), static_cast<wxWindow*>(m_editSite),
                             static_cast<wxWindow*>(m_publish)})
        buttons->Add(button, wxSizerFlags().Border(wxALL, FromDIP(6)));
    auto* view = new wxBoxSizer(wxHORIZONTAL);
    view->AddStretchSpacer();
    view->Add(effectLabel, wxSizerFlags().CentreVertical().Border(wxLEFT | wxRIGHT, FromDIP(4)));
    view->Add(m_effect, wxSizerFlags().CentreVertical());
    view->AddSpacer(FromDIP(16));
    view->Add(zoomLabel, wxSizerFlags().CentreVertical().Border(wxRIGHT, FromDIP(4)));
    view->Add(m_zoom, wxSizerFlags().CentreVertical().Border(wxTOP | wxBOTTOM | wxRIGHT, FromDIP(8)));
    // wxEXTEND_LAST_ON_EACH_LINE lets the effect and zoom group fill what is left of its row, and
    // its stretch spacer pushes the group to the right edge.
    auto* sizer = new wxWrapSizer(wxHORIZONTAL, wxEXTEND_LAST_ON_EACH_LINE);
    sizer->Add(buttons, wxSizerFlags().CentreVertical());
    sizer->Add(view, wxSizerFlags(1).Expand());
    bar->SetSizer(sizer);
    TwPassWheelToForm(bar);  // a wheel turn over the effect would change the site

    // Each toolbar action is deferred to the main loop, like the menu items that do the same work.
    m_makeSite->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CallAfter([this] { m_controller->makeSiteClick(); }); });
    m_editSite->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CallAfter([this] { m_controller->editWebsiteClick(); }); });
    m_publish->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CallAfter([this] { m_controller->publishClick(); }); });
    m_effect->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        // The row is read now, because the event object is gone by the time the deferred call
        // runs.
        const int row = event.GetSelection();
        CallAfter([this, row] { m_controller->chooseEffect(row); });  // a failed save is shown from the main loop
    });
    // Slider value 50 sets the grid zoom to 0.5.
    m_zoom->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { m_grid->setZoom(m_zoom->GetValue() / double(kZoomSteps)); });
    return bar;
}

wxWindow* TwMainFrame::buildRightPane(wxWindow* parent) {
    auto* pane = new wxPanel(parent);
    // The bar's close button tells the controller to drop its reports.
    m_importMessage = new TwImportMessageBar(pane, [this] { m_controller->dismissImportReports(); });
    m_grid = new TwPhotoGrid(pane);
    m_grid->setEmptyText("Choose a site on the left, or make a new one.");
    m_caption = new TwCaptionPanel(pane, *m_controller);

    auto* status = new wxPanel(pane);
    m_label = new wxStaticText(status, wxID_ANY, wxEmptyString);
    m_label->SetName("photoCount");
    m_previewText = new wxStaticText(status, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxST_ELLIPSIZE_END);
    m_previewText->SetName("previewStatus");
    m_importBox = new wxPanel(status);
    m_importText = new wxStaticText(m_importBox, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxST_ELLIPSIZE_MIDDLE);
    // The range of 100 is only a starting value; importChanged sets the real range from the
    // import's total.
    m_importGauge = new wxGauge(m_importBox, wxID_ANY, 100, wxDefaultPosition, FromDIP(wxSize(140, -1)));
    auto* cancel = new wxButton(m_importBox, wxID_ANY, "St&op");
    cancel->SetToolTip("Stop adding photos");
    auto* importSizer = new wxBoxSizer(wxHORIZONTAL);
    importSizer->Add(m_importText, wxSizerFlags(1).CentreVertical().Border(wxRIGHT));
    importSizer->Add(m_importGauge, wxSizerFlags().CentreVertical().Border(wxRIGHT));
    importSizer->Add(cancel, wxSizerFlags().CentreVertical());
    m_importBox->SetSizer(importSizer);
    auto* statusSizer = new wxBoxSizer(wxHORIZONTAL);
    statusSizer->Add(m_label, wxSizerFlags().CentreVertical().Border());
    statusSizer->Add(m_previewText, wxSizerFlags(1).CentreVertical().Border());
    // The import box gets twice the spare width that the preview text gets.
    statusSizer->Add(m_importBox, wxSizerFlags(2).CentreVertical().Border(wxALL, FromDIP(4)));
    status->SetSizer(statusSizer);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The message bar sits above the grid and takes only the height it needs; the grid takes all
    // the rest.
    sizer->Add(m_importMessage, wxSizerFlags().Expand());
    sizer->Add(m_grid, wxSizerFlags(1).Expand());
    sizer->Add(m_caption, wxSizerFlags().Expand());
    sizer->Add(status, wxSizerFlags().Expand());
    pane->SetSizer(sizer);

    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_controller->cancelImportClick(); });
    m_grid->onSelectionChanged = [this](const std::set<std::size_t>& selection) {
        m_controller->setPhotoSelection(selection);
    };
    m_grid->onMove = [this](const std::set<std::size_t>& moved, std::size_t destination) {
        m_controller->moveItemsAtIndexes(moved, destination);
    };
    m_grid->acceptsFiles = [this] { return m_controller->canDropOnGrid(); };
    // The file list is copied into the deferred call, since the vector passed in need not outlive
    // this callback.
    m_grid->onFilesDropped = [this](const std::vector<fs::path>& files) {
        CallAfter([this, files] { m_controller->dropFilesOnGrid(files); });
    };
    m_grid->onPhotosDropped = [this](const wxString& payload) {
        CallAfter([this, payload] { m_controller->dropOnGrid(TwDropData{{}, payload, false}); });
    };
    m_grid->onDeleteKey = [this] { CallAfter([this] { m_controller->deleteSelectedImages(); }); };
    m_grid->onContextMenu = [this](int, const wxPoint& where) { showPhotoMenu(where); };
    m_grid->onMoveSelection = [this](TwPhotoStep step) {
        // Returns whether a site is selected, which tells the grid whether the move key was
        // handled.
        m_controller->moveSelectedPhotos(step);  // at the start or the end nothing moves
        return m_controller->selectedSite() != nullptr;
    };
    // With no payload there is no drag data, so no drag starts.
    m_grid->makeDragData = [this]() -> wxDataObject* {
        const auto payload = m_controller->dragPayloadForSelection();
        if (!payload) return nullptr;
        auto* composite = new wxDataObjectComposite();
        auto* own = new wxCustomDataObject(wxDataFormat(kTwPhotoDragFormat));
        const wxScopedCharBuffer bytes = payload->utf8_str();
        own->SetData(bytes.length(), bytes.data());
        // The application's own photo format is added as the preferred one; the plain file list
        // added below lets other applications take the same photos as files.
        composite->Add(own, true);
        auto* files = new wxFileDataObject();
        for (const fs::path& file : m_controller->dragFilesForSelection()) files->AddFile(TwPathToString(file));
        composite->Add(files);
        return composite;
    };
    return pane;
}

void TwMainFrame::buildMenus() {
    auto* file = new wxMenu;
    file->Append(ID_NEW_SITE, "&New Site...\tCtrl+N", "Make a new site");
    file->Append(ID_ADD_PHOTOS, "&Add Photos...\tCtrl+O", "Add photos to the selected site");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "&Quit\tCtrl+Q");

    auto* edit = new wxMenu;
    edit->Append(wxID_UNDO, "&Undo\tCtrl+Z");
    edit->Append(wxID_REDO, "&Redo\tCtrl+Shift+Z");
    edit->AppendSeparator();
    edit->Append(wxID_CUT, "Cu&t\tCtrl+X");
    edit->Append(wxID_COPY, "&Copy\tCtrl+C");
    edit->Append(wxID_PASTE, "&Paste\tCtrl+V", "Paste photos or text");
    edit->Append(wxID_SELECTALL, "Select &All\tCtrl+A");
    edit->AppendSeparator();
    edit->Append(ID_REMOVE_PHOTOS, "&Remove Photos from Site...", "Remove the selected photos from the site");

    auto* site = new wxMenu;
    site->Append(ID_EDIT_SITE, "&Edit Site...\tCtrl+E");
    site->Append(ID_CHANGE_THEME, "Change &Theme...");
    site->Append(ID_RENAME_SITE, "Re&name Site\tF2");
    auto* sort = new wxMenu;
    sort->Append(ID_SORT_BY_DATE, "By &Date Taken", "Put the photos in the order they were taken");
    sort->Append(ID_SORT_BY_NAME, "By &Name", "Put the photos in the order of their file names");
    sort->Append(ID_SORT_BY_TITLE, "By &Title", "Put the photos in the order of their titles");
    site->AppendSubMenu(sort, "&Sort Photos");
    site->Append(ID_PREVIEW_IN_BROWSER, "Pre&view in Browser\tCtrl+Shift+P",
                 "Show the site in your web browser, without publishing it");
    site->Append(ID_PUBLISH, "&Publish...\tCtrl+P");
    site->Append(ID_CHECK_PUBLISHED_SITE, "&Check the published site",
                 "Publish the site, sending again what is missing on your server or differs there");
    site->Append(ID_HOSTING_SETTINGS, "&Hosting Settings...");
    site->AppendSeparator();
    site->Append(ID_DELETE_SITE, "&Delete Site...");

    auto* view = new wxMenu;
    view->Append(ID_ZOOM_IN, "Zoom &In\tCtrl++");
    view->Append(ID_ZOOM_OUT, "Zoom &Out\tCtrl+-");
    view->AppendSeparator();
    view->Append(wxID_REFRESH, "&Refresh\tF5", "Look again for photos on this computer");

    auto* help = new wxMenu;
    help->Append(wxID_HELP, wxString(TwDataFolder::kApplicationName) + " &Help\tF1");
    help->Append(wxID_ABOUT, wxString("&About ") + TwDataFolder::kApplicationName);

    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(edit, "&Edit");
    bar->Append(site, "&Site");
    bar->Append(view, "&View");
    bar->Append(help, "&Help");
    SetMenuBar(bar);

    // Dialogs are opened from the main loop, never inside a menu handler.
    const auto later = [this](auto action) { return [this, action](wxCommandEvent&) { CallAfter(action); }; };
    Bind(wxEVT_MENU, later([this] { m_controller->makeSiteClick(); }), ID_NEW_SITE);
    Bind(wxEVT_MENU, later([this] { m_controller->addImagesClick(); }), ID_ADD_PHOTOS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
    // All six edit items go through editCommand, which sends them to a focused text field or to
    // the photos.
    for (int id : {wxID_UNDO, wxID_REDO, wxID_CUT, wxID_COPY, wxID_PASTE, wxID_SELECTALL})
        Bind(wxEVT_MENU, [this, id](wxCommandEvent&) { editCommand(id); }, id);
    // The edit items are enabled only when they act. GTK's menu keys follow
    // the items, so they are brought up to date when the photos, the focus
    // or (on coming back to the window) the clipboard may have changed.
    for (int id : {wxID_UNDO, wxID_REDO, wxID_CUT, wxID_COPY, wxID_PASTE})
        Bind(wxEVT_UPDATE_UI, &TwMainFrame::updateEditItem, this, id);
    // Refreshes the menus whenever the focus moves to another child, because Cut, Copy and Paste
    // depend on which control has the focus.
    Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& event) {
        if (wxMenuBar* menus = GetMenuBar()) menus->UpdateMenus();
        event.Skip();
    });
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        if (event.GetActive()) {
            CallAfter([this] {
                // The clipboard may have changed while the window was inactive, so it is checked
                // again before the Paste item is updated.
                m_controller->checkClipboard();
                if (wxMenuBar* menus = GetMenuBar()) menus->UpdateMenus();
            });
        }
        event.Skip();
    });
    Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
        // Only a menu containing Paste, the Edit menu, re-reads the clipboard as it opens.
        if (event.GetMenu() && event.GetMenu()->FindItem(wxID_PASTE)) {
            m_controller->checkClipboard();
            event.GetMenu()->UpdateUI(this);
        }
        event.Skip();
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_caption->field()->SetFocus(); }, ID_EDIT_CAPTION);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_controller->moveSelectedPhotos(TwPhotoStep::ToStart); }, ID_MOVE_TO_START);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_controller->moveSelectedPhotos(TwPhotoStep::ToEnd); }, ID_MOVE_TO_END);
    Bind(wxEVT_MENU, later([this] { m_controller->deleteSelectedImages(); }), ID_REMOVE_PHOTOS);
    for (const auto& [id, key] : {std::pair{ID_SORT_BY_DATE, TwPhotoSortKey::DateTaken},
                                  std::pair{ID_SORT_BY_NAME, TwPhotoSortKey::Name},
                                  std::pair{ID_SORT_BY_TITLE, TwPhotoSortKey::Title}}) {
        // The key is copied into the capture, since a structured binding from the loop cannot be
        // captured directly.
        Bind(wxEVT_MENU, [this, key = key](wxCommandEvent&) { m_controller->sortPhotos(key); }, id);
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_controller->canSortPhotos()); }, id);
    }
    Bind(wxEVT_MENU, later([this] { m_controller->editWebsiteClick(); }), ID_EDIT_SITE);
    Bind(wxEVT_MENU, later([this] { m_controller->editWebsiteClick(); }), ID_CHANGE_THEME);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_siteList->beginEditing(m_controller->selectedRow()); }, ID_RENAME_SITE);
    Bind(wxEVT_MENU, later([this] { m_controller->publishClick(); }), ID_PUBLISH);
    Bind(wxEVT_MENU, later([this] { m_controller->previewInBrowserClick(); }), ID_PREVIEW_IN_BROWSER);
    Bind(wxEVT_MENU, later([this] { m_controller->checkPublishedSiteClick(); }), ID_CHECK_PUBLISHED_SITE);
    // Binding the site to a server happens in a sheet of its own: the item
    // follows it whenever the menu is shown.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_controller->state().checkPublishedSiteItem); },
         ID_CHECK_PUBLISHED_SITE);
    Bind(wxEVT_MENU, later([this] { m_controller->settingsClick(); }), ID_HOSTING_SETTINGS);
    Bind(wxEVT_MENU, later([this] { m_controller->deleteSelectedSite(); }), ID_DELETE_SITE);
    // Zoom in and out step by 0.1, and setZoom brings the slider to the grid's new zoom.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { setZoom(m_grid->zoom() + 0.1); }, ID_ZOOM_IN);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { setZoom(m_grid->zoom() - 0.1); }, ID_ZOOM_OUT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_sources->loadAllPhotoLibrarys(); }, wxID_REFRESH);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_controller->helpClick(); }, wxID_HELP);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { TwShowAboutBox(this); }, wxID_ABOUT);
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        // Maps a menu ID back to a site index: ID_ADD_TO_SITE_FIRST + 2 is names[2]. The range of
        // 1000 IDs matches the 1000 items showPhotoMenu adds at most.
        const int index = event.GetId() - ID_ADD_TO_SITE_FIRST;
        const std::vector<wxString> names = m_controller->addToSiteNames();
        if (index >= 0 && index < static_cast<int>(names.size())) {
            const wxString name = names[static_cast<std::size_t>(index)];
            // The name is looked up now, and the addition itself is deferred to the main loop.
            CallAfter([this, name] { m_controller->addSelectionToSite(name); });
        }
    }, ID_ADD_TO_SITE_FIRST, ID_ADD_TO_SITE_FIRST + 999);
}

// The edit keys go to a focused text field first, as in any editor; paste
// and select all otherwise act on the photos, undo and redo on the window's
// changes to the sites (a caption being typed is one of them).
void TwMainFrame::editCommand(int id) {
    // A focused text control gets the command first.
    if (auto* text = dynamic_cast<wxTextEntry*>(FindFocus())) {
        switch (id) {
            case wxID_UNDO:
                // An undo that the field cannot do falls out of the switch, so it goes on to the
                // window's own undo.
                if (!text->CanUndo()) break;
                text->Undo();
                return;
            case wxID_REDO:
                if (!text->CanRedo()) break;
                text->Redo();
                return;
            case wxID_CUT: text->Cut(); return;
            case wxID_COPY: text->Copy(); return;
            case wxID_PASTE: text->Paste(); return;
            case wxID_SELECTALL: text->SelectAll(); return;
        }
    }
    // Only paste and select all reach the photos, and undo and redo reach the sites; cut and copy
    // with no text field focused do nothing.
    if (id == wxID_PASTE) CallAfter([this] { m_controller->pasteClick(); });
    if (id == wxID_SELECTALL) m_controller->selectAllPhotos();
    if (id == wxID_UNDO) m_controller->undoClick();
    if (id == wxID_REDO) m_controller->redoClick();
}

void TwMainFrame::updateEditItem(wxUpdateUIEvent& event) {
    auto* text = dynamic_cast<wxTextEntry*>(FindFocus());
    // Undo and Redo name the window's change they would act on.
    const auto history = [&event](bool textActs, bool windowActs, const wxString& action, const wxString& item,
                                  const wxString& keys) {
        event.Enable(textActs || windowActs);
        // With the window's change named by the action "Sort", the item reads "&Undo
        // Sort\tCtrl+Z"; the plain "&Undo" is used when the text field would act or the action has
        // no name.
        event.SetText((textActs || action.empty() ? item : item + " " + action) + "\t" + keys);
    };
    switch (event.GetId()) {
        case wxID_UNDO:
            history(text && text->CanUndo(), m_controller->canUndo(), m_controller->undoName(), "&Undo", "Ctrl+Z");
            break;
        case wxID_REDO:
            history(text && text->CanRedo(), m_controller->canRedo(), m_controller->redoName(), "&Redo",
                    "Ctrl+Shift+Z");
            break;
        case wxID_CUT: event.Enable(text && text->CanCut()); break;
        case wxID_COPY: event.Enable(text && text->CanCopy()); break;
        // Paste follows the field when one is focused, and otherwise whether there are photos to
        // paste.
        case wxID_PASTE: event.Enable(text ? text->CanPaste() : m_controller->canPastePhotos()); break;
        default: break;
    }
}

void TwMainFrame::showPhotoMenu(const wxPoint& where) {
    wxMenu menu;
    auto* addTo = new wxMenu;
    const std::vector<wxString> names = m_controller->addToSiteNames();
    // No more than 1000 sites are listed, to stay within the menu ID range bound in buildMenus.
    for (std::size_t i = 0; i < names.size() && i < 1000; ++i)
        addTo->Append(ID_ADD_TO_SITE_FIRST + static_cast<int>(i), names[i]);
    const bool sitePhotos = m_controller->state().deleteImagesItem;  // photos of a site are selected
    // Needs both a site to add to and a selection to add.
    menu.AppendSubMenu(addTo, "Add to &Site")->Enable(!names.empty() && !m_controller->photoSelection().empty());
    menu.Append(ID_REMOVE_PHOTOS, "&Remove from Site...")->Enable(sitePhotos);
    menu.AppendSeparator();
    menu.Append(ID_EDIT_CAPTION, "Edit &Caption")->Enable(m_controller->captionFieldShown());
    menu.Append(ID_MOVE_TO_START, "Move to S&tart\tCtrl+Home")->Enable(sitePhotos);
    menu.Append(ID_MOVE_TO_END, "Move to &End\tCtrl+End")->Enable(sitePhotos);
    // PopupMenu returns only after the menu closes; the chosen item arrives as a menu event on
    // this frame.
    m_grid->PopupMenu(&menu, where);
    m_grid->SetFocus();  // GTK hands the focus back elsewhere when the menu closes
}

void TwMainFrame::focusNextPane(bool backwards) {
    std::vector<wxWindow*> panes;
    // Only panes that are visible and enabled join the cycle.
    for (wxWindow* pane : {static_cast<wxWindow*>(m_siteList->list()), static_cast<wxWindow*>(m_sourceList->tree()),
                           static_cast<wxWindow*>(m_grid)})
        if (pane->IsShownOnScreen() && pane->IsEnabled()) panes.push_back(pane);
    if (panes.empty()) return;
    wxWindow* focus = FindFocus();
    // A pane holds the focus when the focus is on the pane itself or on any window inside it.
    const auto holds = [focus](wxWindow* pane) { return focus && (focus == pane || pane->IsDescendant(focus)); };
    const auto current = std::find_if(panes.begin(), panes.end(), holds);
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(panes.size());
    std::ptrdiff_t next = backwards ? count - 1 : 0;  // from elsewhere: the first pane (the last going back)
    // Moves one pane on, wrapping round. With 3 panes and the focus on the third, forward gives (2
    // + 1) % 3 = 0, and backwards from the first gives (0 + 2) % 3 = 2.
    if (current != panes.end()) next = ((current - panes.begin()) + (backwards ? count - 1 : 1)) % count;
    panes[static_cast<std::size_t>(next)]->SetFocus();
}

void TwMainFrame::setZoom(double zoom) {
    m_grid->setZoom(zoom);
    // Reads back the grid's zoom, not the requested one, so the slider shows the zoom the grid
    // actually kept.
    m_zoom->SetValue(static_cast<int>(std::lround(m_grid->zoom() * kZoomSteps)));
}

// --- what the controller changed ----------------------------------------------------

void TwMainFrame::sitesChanged() { m_siteList->reload(); }

void TwMainFrame::photosChanged() {
    // The file names from this list decide below whether the grid can keep its pictures.
    const auto& photos = m_controller->photos();
    std::vector<wxString> names;
    for (const auto& photo : photos) names.push_back(photo.fileName);
    const TwSite* site = m_controller->selectedSite().get();
    const TwPhotoList* album = m_controller->shownAlbum();
    if (album) {
        // An album is recognised by its address, so showing the same album again rebuilds nothing.
        if (album != m_gridAlbum) {
            // The source's own thumbnails where it keeps them; its titles.
            std::vector<TwGridItem> items;
            items.reserve(album->size());
            for (std::size_t i = 0; i < album->size(); ++i) {
                const TwPhotoLibraryRef& photo = (*album)[i];
                // Where the photo keeps no picture, the cell gets an empty path.
                items.push_back({photo.imageRepresentation().value_or(fs::path()), wxString::FromUTF8(photo.title)});
            }
            m_grid->setItems(std::move(items));
            m_grid->setEmptyText("This album has no photos.");
            // Recording the album and clearing the site record means a later site view always
            // takes the full rebuild below.
            m_gridAlbum = album;
            m_gridSite = nullptr;
            m_gridNames.clear();
        }
    } else if (site == m_gridSite && !m_gridAlbum && names == m_gridNames) {
        // Same photos: titles only, nothing decoded again.
        std::vector<wxString> titles;
        for (const auto& photo : photos) titles.push_back(photo.title);
        m_grid->setTitles(titles);
    } else {
        std::vector<TwGridItem> items;
        for (const auto& photo : photos)
            items.push_back({photo.imageRepresentation().value_or(fs::path()), photo.title, TwPhotoToolTip(photo)});
        m_grid->setItems(std::move(items));
        m_gridSite = site;
        m_gridAlbum = nullptr;
        m_gridNames = std::move(names);
        m_grid->setEmptyText(site ? wxString("This site has no photos yet. Drop photos or folders here, paste them, "
                                             "or use File > Add Photos.\n\n") +
                                        kPublishingNeeds
                                  : wxString("Choose a site on the left, or make a new one."));
    }
    // The selection and the control states are refreshed in every case, even when the grid kept
    // its items.
    m_grid->setSelection(m_controller->photoSelection());
    stateChanged();
}

void TwMainFrame::stateChanged() {
    const TwMainWindowState state = m_controller->state();
    m_makeSite->Enable(state.makeSiteButton);
    // While a site is selected a new site starts from the list's header.
    m_makeSite->SetToolTip(state.makeSiteButton ? "Make a new site"
                                                : "Make a new site (first click SITES or an empty place in the list)");
    m_editSite->Enable(state.editButton);
    m_publish->Enable(state.publishButton);
    m_publish->SetToolTip(state.publishButton ? wxString("Publish your site to the web, to a hosting account or your "
                                                         "own server (set up under Site > Hosting Settings)")
                                              : wxString("Choose a site to publish. ") + kPublishingNeeds);
    // The effect names are replaced and selected again on every call, so the list always follows
    // the controller.
    m_effect->Set(m_controller->effectNames());
    m_effect->SetSelection(m_controller->effectSelection());
    m_effect->Enable(state.effectPopup);
    const bool showsPhotos = m_controller->selectedSite() || m_controller->shownAlbum();
    // The photo count is blank when neither a site nor an album is shown.
    m_label->SetLabel(showsPhotos ? m_controller->label() : wxString());
    if (wxMenuBar* bar = GetMenuBar()) {
        bar->Enable(ID_NEW_SITE, state.makeNewSiteItem);
        bar->Enable(ID_ADD_PHOTOS, state.addImageItem);
        bar->Enable(ID_REMOVE_PHOTOS, state.deleteImagesItem);
        bar->Enable(ID_EDIT_SITE, state.editSiteItem);
        bar->Enable(ID_CHANGE_THEME, state.changeThemeItem);
        // Renaming is allowed exactly when deleting the site is.
        bar->Enable(ID_RENAME_SITE, state.deleteSiteItem);
        bar->Enable(ID_PUBLISH, state.publishItem);
        bar->Enable(ID_PREVIEW_IN_BROWSER, state.publishItem);
        bar->Enable(ID_HOSTING_SETTINGS, state.settingsItem);
        bar->Enable(ID_DELETE_SITE, state.deleteSiteItem);
        bar->UpdateMenus();  // undo, redo, paste
    }
    const bool captionShown = m_controller->captionPanelShown();
    // The pane is laid out again only when the caption's visibility actually changes.
    if (m_caption->IsShown() != captionShown) {
        m_caption->Show(captionShown);
        m_caption->GetParent()->Layout();
    }
    m_caption->reload();
}

void TwMainFrame::importChanged() {
    const bool importing = m_controller->isImporting();
    m_importBox->Show(importing);
    if (importing) {
        m_importText->SetLabel(m_controller->importText());
        // The range is at least 1, so a total of 0 still gives a valid gauge. The value is capped
        // at the range, so a done count above the total shows a full bar.
        const auto total = static_cast<int>(std::max<std::size_t>(1, m_controller->importTotal()));
        m_importGauge->SetRange(total);
        m_importGauge->SetValue(std::min(total, static_cast<int>(m_controller->importDone())));
    }
    // The import box is laid out again whether it was shown or hidden.
    m_importBox->GetParent()->Layout();
}

void TwMainFrame::importReportChanged() { m_importMessage->showReports(m_controller->importReports()); }

void TwMainFrame::previewChanged() {
    m_previewText->SetLabel(m_controller->previewStatus());
    m_previewText->SetToolTip(m_controller->previewStatus());
    // The status row is laid out again so the new text gets its share of the width.
    m_previewText->GetParent()->Layout();
}

void TwMainFrame::beginEditingSiteName(int row) { m_siteList->beginEditing(row); }

// --- window state and quit -------------------------------------------------------

void TwMainFrame::restoreState() {
    // Loads the saved state from the file given at construction.
    const TwWindowState state = TwWindowState::load(m_stateFile);
    // Within the work area of the screen it was on (or of the first screen
    // when that one is gone); centred there at first start.
    const bool placed = state.x && state.y;
    // The size was saved in DIP and is scaled back to pixels here, while the position is used as
    // it is.
    const wxRect wanted(placed ? wxPoint(*state.x, *state.y) : wxPoint(), FromDIP(wxSize(state.width, state.height)));
    SetSize(TwFitToScreen(wanted, placed));
    if (state.maximized) Maximize();
    m_controller->setLastPhotoFolder(state.addPhotosFolder);
    // The sash, like the size, is kept in DIP, so it survives a change of screen scale.
    m_splitter->SetSashPosition(FromDIP(state.splitter));
    setZoom(state.zoom);
    // A blank name leaves the selection as it is.
    if (!state.lastSite.empty()) m_controller->selectSiteNamed(state.lastSite);
}

void TwMainFrame::saveState() {
    TwWindowState state;
    state.maximized = IsMaximized();
    // A maximized or minimized window does not report its normal geometry, so the geometry saved
    // earlier is kept instead.
    if (!state.maximized && !IsIconized()) {
        const wxPoint at = GetPosition();
        // The size is saved in DIP, the position in pixels, as restoreState expects.
        const wxSize size = ToDIP(GetSize());
        state.x = at.x;
        state.y = at.y;
        state.width = size.x;
        state.height = size.y;
    } else {
        const TwWindowState old = TwWindowState::load(m_stateFile);
        state.x = old.x;
        state.y = old.y;
        state.width = old.width;
        state.height = old.height;
    }
    state.splitter = ToDIP(m_splitter->GetSashPosition());
    state.zoom = m_grid->zoom();
    // No selected site leaves the last site blank, so none is selected on the next start.
    if (const auto site = m_controller->selectedSite()) state.lastSite = site->name();
    state.addPhotosFolder = m_controller->lastPhotoFolder();
    state.save(m_stateFile);
}

void TwMainFrame::raiseToFront() {
    // A minimized window is restored before it is shown and raised.
    if (IsIconized()) Iconize(false);
    Show();
    Raise();
    // Also asks the desktop to draw attention to the window, in case raising it is not allowed.
    RequestUserAttention();
}

void TwMainFrame::onClose(wxCloseEvent& event) {
    // When the close can be vetoed, the publish window is asked first, then the controller; if the
    // first refuses, the second is not asked. A close that cannot be vetoed skips both questions.
    if (event.CanVeto() && (!m_publishing->applicationShouldTerminate() || !m_controller->applicationShouldTerminate())) {
        event.Veto();
        return;
    }
    // The state is saved before Destroy, while the splitter, grid and controller can still be
    // read.
    saveState();
    Destroy();
}
