/*
 * Builds the site settings window around a TwSiteSettingsPanelController that holds the draft. A
 * row of toggle buttons picks one of six book pages: General, the four page tabs, and Photo
 * Effect. A preview column shows a generated page in a web view. Every change the controller
 * reports restarts a 250 ms timer, and when it fires TwSitePreview is updated from the applied
 * settings; its finished handler then loads the current tab's page. refresh copies the draft into
 * the controls. Apply commits the number fields and closes only if the controller accepts, while
 * Cancel and closing the window discard the draft.
 */
#include "TwSiteSettingsDialog.h"

#include "TwAccessibleName.h"
#include "TwDataFolder.h"
#include "TwFormWheel.h"
#include "TwPictureWell.h"
#include "TwScreenPlacement.h"
#include "TwSite.h"
#include "TwSiteCollection.h"
#include "TwSiteSettingsEffectTab.h"
#include "TwTextArea.h"
#include "TwTextEditorDialog.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/filesys.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/webview.h>

namespace {

// The settings column and the whole window with the preview beside it.
constexpr int kCollapsedWidth = 612;
// The expanded width minus the collapsed width, 415 DIP, is the room the preview column gets.
constexpr int kExpandedWidth = 1027;
// In DIP; the smallest height the window allows is 480.
constexpr int kHeight = 720;
// How long the settings rest before the preview is regenerated.
constexpr int kPreviewDelayMs = 250;
// The box, in DIP, that the theme's layout picture for the current tab is scaled into.
const wxSize kLayoutPicture(128, 90);

// The preview column stays as it was left from one opening to the next.
bool s_expanded = true;

wxColour colourOf(const std::optional<TwColor>& colour) {
    // A colour that is not set shows as white in the picker.
    if (!colour) return *wxWHITE;
    // Each component is clamped to 0..1 and rounded, so 0.5 gives lround(127.5) = 128.
    auto byte = [](double v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return wxColour(byte(colour->red), byte(colour->green), byte(colour->blue));
}

wxBitmap scaledPicture(const std::filesystem::path& file, const wxSize& box) {
    std::error_code ec;
    // An empty path, a missing file or a directory gives an empty bitmap, which clears the picture
    // box.
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return wxBitmap();
    wxImage image(TwPathToString(file));
    if (!image.IsOk()) return wxBitmap();
    // Unlike the picture well, this scales both up and down: a 64x45 picture in the 128x90 box is
    // doubled.
    const double scale = std::min(static_cast<double>(box.x) / image.GetWidth(),
                                  static_cast<double>(box.y) / image.GetHeight());
    image.Rescale(std::max(1, static_cast<int>(image.GetWidth() * scale)),
                  std::max(1, static_cast<int>(image.GetHeight() * scale)), wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

}  // namespace

TwSiteSettingsDialog::TwSiteSettingsDialog(wxWindow* parent, TwSite& site, TwSiteCollection& sites, TwAlerts& alerts,
                                           std::vector<TwSitePhotoRef> photos)
    : wxDialog(parent, wxID_ANY, "Site Settings: " + site.name(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_picker(this), m_controller(sites, alerts, m_picker), m_photos(std::move(photos)), m_previewTimer(this) {
    SetName("siteSettings");
    // The controller is opened before any control is built, since building the navigation and page
    // tabs reads tab labels from it. The first photo becomes the preview image, and an empty path
    // is passed when there are no photos.
    m_controller.open(site);
    m_controller.setPreviewImage(m_photos.empty() ? std::filesystem::path() : m_photos.front().fullSizePath);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    auto* settings = m_settingsColumn = new wxPanel(this);
    settings->SetName("settingsColumn");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(buildNavigation(settings), wxSizerFlags().Expand().Border(wxALL, FromDIP(8)));
    m_book = new wxSimplebook(settings);
    m_book->SetName("tabs");
    m_book->AddPage(buildGeneralTab(m_book), "General");
    // Book pages go in the order 0 General, 1 to 4 pages, 5 Photo Effect. These match the tab
    // numbers the navigation buttons pass to selectTab, which uses them directly as book indexes.
    for (int page = 1; page <= 4; ++page) m_book->AddPage(buildPageTab(m_book, page), m_controller.tabLabel(page));
    m_effectTab = std::make_unique<TwSiteSettingsEffectTab>(m_book, m_controller);
    m_book->AddPage(m_effectTab->panel(), "Photo Effect");
    column->Add(m_book, wxSizerFlags(1).Expand());
    settings->SetSizer(column);
    // The settings column is kept at least 20 DIP narrower than the collapsed window.
    settings->SetMinSize(wxSize(FromDIP(kCollapsedWidth - 20), -1));
    // The proportion is 0 while the preview shows; showPreviewColumn switches it to 1 when the
    // preview is hidden.
    body->Add(settings, wxSizerFlags(0).Expand());

    m_previewColumn = new wxPanel(this);
    m_previewColumn->SetName("previewColumn");
    auto* previewSizer = new wxBoxSizer(wxVERTICAL);
    m_previewColumn->SetSizer(previewSizer);
    // The preview column takes all the width the settings column leaves.
    body->Add(m_previewColumn, wxSizerFlags(1).Expand().Border(wxTOP | wxRIGHT | wxBOTTOM, FromDIP(8)));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* reset = new wxButton(this, wxID_ANY, "&Reset Theme Styles...");
    reset->SetName("reset");
    reset->SetToolTip("Set the pictures, fonts and colours back to the theme's own");
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // resetClick changes the draft, and refresh then shows the result in the controls.
        m_controller.resetClick();
        refresh();
    });
    m_previewToggle = new wxToggleButton(this, wxID_ANY, "&Preview");
    m_previewToggle->SetName("previewToggle");
    m_previewToggle->SetToolTip("Show or hide the preview of the page being edited");
    // The toggle's own state becomes the expanded flag, which is also kept for the next opening.
    m_previewToggle->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { setExpanded(m_previewToggle->GetValue()); });
    auto* cancel = new wxButton(this, wxID_CANCEL, "&Cancel");
    m_apply = new wxButton(this, wxID_OK, "&Apply");
    m_apply->SetName("apply");
    m_apply->SetDefault();
    // The bound handler does not skip the event, so the dialog's default OK handling never ends
    // it. onApply alone decides, and a refused apply leaves the window open.
    m_apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onApply(); });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onCancel(); });
    // Closing from the title bar takes the same discard path as Cancel. The event is not skipped,
    // so the default close handling does not run.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { onCancel(); });
    buttons->Add(reset, wxSizerFlags().CenterVertical());
    buttons->Add(m_previewToggle, wxSizerFlags().CenterVertical().Border(wxLEFT));
    buttons->AddStretchSpacer();
    buttons->Add(cancel, wxSizerFlags().Border(wxRIGHT));
    buttons->Add(m_apply);

    auto* root = new wxBoxSizer(wxVERTICAL);
    root->Add(body, wxSizerFlags(1).Expand());
    root->Add(new wxStaticLine(this), wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, FromDIP(8)));
    root->Add(buttons, wxSizerFlags().Expand().Border(wxALL, FromDIP(8)));
    SetSizer(root);
    // Escape acts as the Cancel button.
    SetEscapeId(wxID_CANCEL);

    m_preview = std::make_unique<TwSitePreview>();
    // Every finished generation loads the current tab's page; the result itself is not examined.
    m_preview->setFinishedHandler([this](const TwSiteGenerationResult&) { showPreviewPage(); });
    // The timer is owned by the dialog, so its ticks arrive here. Nothing is generated while the
    // preview is collapsed or the controller is closed.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (m_controller.isOpen() && m_expanded)
            m_preview->update(*m_controller.site(), m_controller.appliedSettings(), m_photos);
    });
    // StartOnce on a running timer restarts it, so a burst of quick edits gives a single
    // regeneration 250 ms after the last one.
    m_controller.setChangeHandler([this] { schedulePreview(); });

    // The state left by the previous dialog, or the one set with setPreviewShownAtOpening, decides
    // the opening layout.
    m_expanded = s_expanded;
    m_previewToggle->SetValue(m_expanded);
    showPreviewColumn(m_expanded);
    // The web view is made before schedulePreview below, which does nothing without it.
    if (m_expanded) createWebView();
    SetSize(FromDIP(wxSize(m_expanded ? kExpandedWidth : kCollapsedWidth, kHeight)));
    SetMinSize(FromDIP(wxSize(kCollapsedWidth, 480)));
    // selectTab also runs refresh, which fills every control from the draft, and tries to show the
    // preview page.
    selectTab(m_controller.tab());
    schedulePreview();
    // The tabs scroll: on a small screen the window is shorter, never cut off.
    TwFitDialogToScreen(this);
    // This runs last because it hooks only the controls already in the window tree.
    TwPassWheelToForm(this);
}

// Static: it changes the state that the next dialog opens with, not this dialog's own layout.
void TwSiteSettingsDialog::setPreviewShownAtOpening(bool shown) { s_expanded = shown; }

TwSiteSettingsDialog::~TwSiteSettingsDialog() {
    // The change handler is detached and the timer stopped before the preview goes, so no late
    // change or tick can start a new preview while it is being torn down.
    m_controller.setChangeHandler(nullptr);
    m_previewTimer.Stop();
    m_preview.reset();  // waits for a run under way
    m_effectTab.reset();
}

wxDataViewListCtrl* TwSiteSettingsDialog::effectList() const { return m_effectTab->list(); }
wxStaticBitmap* TwSiteSettingsDialog::effectPicture() const { return m_effectTab->picture(); }

// The web view (and WebKit's processes behind it) is made when the preview
// is first shown.
void TwSiteSettingsDialog::createWebView() {
    // The view is made at most once. After a missing-WebKit message has been added, the sizer's
    // item count makes later calls return.
    if (m_webView || m_previewColumn->GetSizer()->GetItemCount() > 0) return;
    wxSizer* sizer = m_previewColumn->GetSizer();
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
        sizer->Add(new wxStaticText(m_previewColumn, wxID_ANY, "The preview needs WebKit, which is not installed."),
                   wxSizerFlags().Border());
        return;
    }
    m_webView = wxWebView::New(m_previewColumn, wxID_ANY);
    m_webView->SetName("preview");
    m_webView->EnableContextMenu(false);
    m_webView->EnableHistory(false);
    // showPreviewPage clears this flag before each load, and the flag is set again here when the
    // load completes.
    m_webView->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent&) { m_previewLoaded = true; });
    // The preview never leaves the scratch folder: links open nothing.
    m_webView->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent& event) { event.Veto(); });
    // A navigation is allowed only when its URL starts with the file URL of the preview's scratch
    // folder.
    m_webView->Bind(wxEVT_WEBVIEW_NAVIGATING, [this](wxWebViewEvent& event) {
        if (!event.GetURL().StartsWith(wxFileSystem::FileNameToURL(TwPathToString(m_preview->folder()))))
            event.Veto();
    });
    sizer->Add(m_webView, wxSizerFlags(1).Expand());
    m_previewColumn->Layout();
}

wxWindow* TwSiteSettingsDialog::buildNavigation(wxWindow* parent) {
    auto* panel = new wxPanel(parent);
    m_layoutPicture = new wxStaticBitmap(panel, wxID_ANY, wxBitmap(), wxDefaultPosition, FromDIP(kLayoutPicture));
    m_layoutPicture->SetName("layoutPicture");
    m_layoutPicture->SetToolTip("The theme's layout of this page");

    // Each toggle is stored in m_tabButtons at its tab number, so the array index is the tab.
    auto makeButton = [&](int tab, const wxString& label) {
        auto* button = new wxToggleButton(panel, wxID_ANY, label);
        button->SetName(wxString::Format("tab%d", tab));
        // A click flips the toggle, but selectTab then sets every button from the controller's
        // tab. Only the current button stays pressed, even when the pressed one is clicked again.
        button->Bind(wxEVT_TOGGLEBUTTON, [this, tab](wxCommandEvent&) { selectTab(tab); });
        m_tabButtons[static_cast<std::size_t>(tab)] = button;
        return button;
    };
    auto* general = new wxBoxSizer(wxHORIZONTAL);
    general->Add(makeButton(0, "&General"), wxSizerFlags().Border(wxRIGHT, FromDIP(12)));
    general->Add(makeButton(5, "Photo &Effect"));
    auto* pages = new wxBoxSizer(wxHORIZONTAL);
    for (int page = 1; page <= 4; ++page) pages->Add(makeButton(page, m_controller.tabLabel(page)), wxSizerFlags(1));
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(general, wxSizerFlags().Border(wxBOTTOM, FromDIP(6)));
    buttons->Add(new wxStaticText(panel, wxID_ANY, "Pages"), wxSizerFlags().Border(wxBOTTOM, FromDIP(2)));
    buttons->Add(pages, wxSizerFlags().Expand());

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(buttons, wxSizerFlags(1).CenterVertical());
    row->Add(m_layoutPicture, wxSizerFlags().Border(wxLEFT, FromDIP(12)));
    panel->SetSizer(row);
    return panel;
}

void TwSiteSettingsDialog::selectTab(int tab) {
    // The buttons, the book and the layout picture follow the tab the controller reports
    // afterwards, not the argument.
    m_controller.selectTab(tab);
    const int current = m_controller.tab();
    for (int i = 0; i < TwSiteSettingsPanelController::kTabCount; ++i)
        m_tabButtons[static_cast<std::size_t>(i)]->SetValue(i == current);
    m_book->ChangeSelection(static_cast<std::size_t>(current));
    m_layoutPicture->SetBitmap(scaledPicture(m_controller.layoutPicture(), FromDIP(kLayoutPicture)));
    // refresh runs first so the controls show the draft, and then the preview switches to the new
    // tab's page if that page has been generated.
    refresh();
    showPreviewPage();
}

// Without the preview the settings take the whole width of the window.
void TwSiteSettingsDialog::showPreviewColumn(bool shown) {
    m_previewColumn->Show(shown);
    // A proportion of 1 gives the freed width to the settings column. A proportion of 0 keeps it
    // at its minimum and leaves the rest to the preview.
    if (wxSizer* body = m_settingsColumn->GetContainingSizer()) body->GetItem(m_settingsColumn)->SetProportion(shown ? 0 : 1);
}

void TwSiteSettingsDialog::setExpanded(bool expanded) {
    // The state is also stored in s_expanded so the next dialog opens the same way.
    m_expanded = s_expanded = expanded;
    m_previewToggle->SetValue(expanded);
    showPreviewColumn(expanded);
    if (expanded) createWebView();
    const wxSize size = GetSize();
    // Only the width changes. TwKeepOnScreen then pulls a widened window back inside its screen,
    // for example when it is expanded near the right edge.
    SetSize(wxSize(FromDIP(expanded ? kExpandedWidth : kCollapsedWidth), size.y));
    TwKeepOnScreen(this);
    Layout();
    // Expanding regenerates the preview, because changes made while it was collapsed started no
    // timer.
    if (expanded) schedulePreview();
}

void TwSiteSettingsDialog::schedulePreview() {
    // Without a web view, or while collapsed, nothing is scheduled.
    if (m_webView && m_expanded) m_previewTimer.StartOnce(kPreviewDelayMs);
}

void TwSiteSettingsDialog::showPreviewPage() {
    if (!m_webView || !m_preview || !m_expanded || !m_controller.isOpen()) return;
    // The page file depends on the tab and the applied settings. Until a generation has made it,
    // the file is missing and nothing is loaded.
    const auto page = m_preview->pageFile(m_controller.tab(), m_controller.appliedSettings());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(page, ec)) return;
    m_previewLoaded = false;
    const wxString url = wxFileSystem::FileNameToURL(TwPathToString(page));
    // The same page again: its style sheet changed, so nothing may come
    // from the cache.
    if (m_webView->GetCurrentURL() == url) {
        m_webView->Reload(wxWEBVIEW_RELOAD_NO_CACHE);
    } else {
        m_webView->LoadURL(url);
    }
}

void TwSiteSettingsDialog::refresh() {
    if (!m_controller.isOpen()) return;
    const TwSiteSettings& d = m_controller.draft();
    for (auto& [field, member] : m_textFields)
        if (field->GetValue() != d.*member) field->ChangeValue(d.*member);
    for (auto& [box, member] : m_flagBoxes) box->SetValue(d.*member);
    m_theme->SetSelection(m_controller.themeItem());
    m_themePicture->SetBitmap(scaledPicture(m_controller.themePreviewPicture(), FromDIP(wxSize(96, 68))));
    // The items are replaced before the selection is set, since the selection index refers to the
    // new list.
    m_font->Set(m_controller.fontItems());
    m_font->SetSelection(m_controller.fontItem());
    m_bodySize->SetSelection(m_controller.bodyFontSizeItem());
    m_buttonSize->SetSelection(m_controller.buttonSizeItem());
    m_placement->SetSelection(m_controller.backgroundPlacementItem());
    m_placement->Enable(m_controller.backgroundPlacementEnabled());
    // The controller's item is an index into m_alignment, and only that button is set here.
    m_alignment[static_cast<std::size_t>(m_controller.logoAlignmentItem())]->SetValue(true);
    for (auto& [picker, member] : m_colours) {
        // When a colour is set, its HTML form such as "#FF8000" is spoken; otherwise the
        // description says the theme's colour applies.
        picker->SetColour(colourOf(d.*member));
        // The colour in words a screen reader can say.
        TwSetAccessibleDescription(picker->GetPickerCtrl(), d.*member ? picker->GetColour().GetAsString(wxC2S_HTML_SYNTAX)
                                                                      : wxString("the theme's colour"));
    }
    for (auto& [well, picture] : m_wells) {
        well->show(m_controller.pictureShown(picture), m_controller.pictureLabel(picture));
        // Only these three wells get their buttons enabled here; the page pictures get theirs in
        // refreshPage.
        if (picture == Picture::Header || picture == Picture::Background || picture == Picture::SiteIcon)
            well->enableButtons(true, true, m_controller.pictureRemovable(picture));
    }
    for (int page = 1; page <= 4; ++page) refreshPage(page);
    for (auto& [area, which] : m_areas) area->setText(m_controller.text(which));
    m_colorBox->SetSelection(m_controller.colorBoxItem());
    m_thumbnailSize->SetSelection(m_controller.thumbnailSizeItem());
    // The row fields show the draft's numbers as text; typed values reach the draft only through
    // commitNumbers.
    m_thumbnailRows->ChangeValue(wxString::Format("%d", d.Page1thumbRows));
    m_galleryRows->ChangeValue(wxString::Format("%d", d.numberOfTableRows));
    m_effectTab->refresh();
}

void TwSiteSettingsDialog::refreshPage(int page) {
    // Pages 1 to 4 use m_pages[0] to m_pages[3], but m_tabButtons is indexed by tab, so page n
    // uses button n.
    PageControls& c = m_pages[static_cast<std::size_t>(page - 1)];
    const TwSiteSettings& d = m_controller.draft();
    c.add->SetValue(m_controller.pageShown(page));
    // The title field can be edited only while the page is shown.
    c.title->Enable(m_controller.pageShown(page));
    if (c.title->GetValue() != m_controller.pageTitle(page)) c.title->ChangeValue(m_controller.pageTitle(page));
    const wxString label = m_controller.tabLabel(page);
    // The label and the tooltip change together, and only when the label differs.
    if (m_tabButtons[static_cast<std::size_t>(page)]->GetLabel() != label) {
        m_tabButtons[static_cast<std::size_t>(page)]->SetLabel(label);
        m_tabButtons[static_cast<std::size_t>(page)]->SetToolTip(m_controller.pageTitle(page));
    }
    // Page 2 has only its shown flag, title and tab label here.
    if (page == 2) return;
    const TwPageImageControls controls = m_controller.pageImageControls(page);
    const Picture picture = page == 1 ? Picture::Page1 : page == 3 ? Picture::Page3 : Picture::Page4;
    c.picture->show(m_controller.pictureShown(picture), controls.label);
    c.picture->enableButtons(controls.browse, controls.useDefault, controls.remove);
    // On page 1 the first mode stands for thumbnails and the second for a picture.
    if (page == 1) {
        c.firstMode->SetValue(d.page1showThumbnails);
        c.secondMode->SetValue(!d.page1showThumbnails);
        m_thumbnailRows->Enable(controls.thumbnailRows);
        m_linkToGallery->SetValue(d.page1linktoGallery);
        m_linkToGallery->Enable(controls.linkToGallery);
        return;
    }
    // On pages 3 and 4 the first mode stands for an image and the second for a widget. The first
    // text area is enabled by the controller's widget flag.
    const bool image = page == 3 ? d.page3ImageorWidget : d.page4ImageorWidget;
    c.firstMode->SetValue(image);
    c.secondMode->SetValue(!image);
    c.layout->SetSelection(m_controller.pageLayoutItem(page));
    c.hint->SetLabel(m_controller.layoutHint(page));
    c.areas.front()->Enable(controls.widget);
}

void TwSiteSettingsDialog::openTextEditor(TextArea area) {
    if (!m_controller.isOpen()) return;
    // The editor is modal: openTextEditor supplies its starting text, and then either
    // applyTextEditor or cancelTextEditor follows.
    TwTextEditorDialog editor(this, "Edit Text", m_controller.openTextEditor(area));
    if (editor.ShowModal() == wxID_OK) {
        m_controller.applyTextEditor(editor.text());
    } else {
        m_controller.cancelTextEditor();
    }
    // refresh runs either way, so the text areas show the draft once the editor closes.
    refresh();
}

void TwSiteSettingsDialog::commitNumbers() {
    // Whatever number the controller returns for the typed text is written back, so each field
    // shows what the draft keeps.
    m_thumbnailRows->ChangeValue(wxString::Format("%d", m_controller.commitThumbnailRows(m_thumbnailRows->GetValue())));
    m_galleryRows->ChangeValue(wxString::Format("%d", m_controller.commitGalleryRows(m_galleryRows->GetValue())));
}

void TwSiteSettingsDialog::onApply() {
    // Typed row counts are committed first, so they are in the draft before apply runs.
    commitNumbers();
    // When apply returns false, the dialog stays open.
    if (m_controller.apply()) finish(wxID_OK);
}

void TwSiteSettingsDialog::onCancel() {
    // Cancel cannot be refused: the draft is dropped and the dialog always finishes.
    m_controller.cancel();
    finish(wxID_CANCEL);
}

void TwSiteSettingsDialog::finish(int result) {
    m_previewTimer.Stop();
    // Works for both modal and modeless use; a modeless dialog gets its return code and is hidden,
    // not destroyed.
    if (IsModal()) {
        EndModal(result);
    } else {
        SetReturnCode(result);
        Hide();
    }
}
