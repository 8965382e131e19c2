/*
 * Builds the photo effect tab: a list of effects with icons and, beside it, the site's first photo
 * rendered with the chosen effect. Picking a row hands it to the controller and then asks for a
 * picture; refresh moves the list to the controller's row. A picture is asked of the
 * TwEffectPreview member only while the controller's tab is the effect tab, and only when the
 * wanted request differs from the last one. The finished handler drops any result that no longer
 * matches m_request, so a late render of an older choice never replaces a newer one.
 */
#include "TwSiteSettingsEffectTab.h"

#include "TwDataFolder.h"
#include "TwSettingsTabLayout.h"
#include "TwSiteSettingsPanelController.h"

#include <algorithm>

#include <wx/dataview.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace layout = TwSettingsTabLayout;

namespace {

// The effect list: icons in a 40 × 40 box, and the first photo beside it in
// a frame that holds the largest picture the preview renders.
constexpr int kEffectIcon = 40;
constexpr int kEffectListWidth = 220;
// For a longest side L the frame is L + 4 wide and 3L/4 + 4 high; showPicture takes the 4 pixels
// off again before fitting the photo inside.
const wxSize kEffectPicture(TwEffectPreview::kLongestSide + 4, TwEffectPreview::kLongestSide * 3 / 4 + 4);

// An effect's icon with its twice-as-large picture ("_2x") for scaled
// screens; empty when the file is missing.
wxBitmapBundle effectIcon(const std::filesystem::path& file) {
    std::error_code ec;
    // With the error_code overload a failing check does not throw; it counts as missing and gives
    // an empty bundle, so the row shows text only.
    if (!std::filesystem::is_regular_file(file, ec)) return wxBitmapBundle();
    const wxLogNull quiet;  // a missing "_2x" file is no error
    // The bundle is looked up by folder, stem and "png", which is how wxWidgets finds both the
    // plain picture and its "_2x" companion.
    return wxBitmapBundle::FromFiles(TwPathToString(file.parent_path()), TwPathToString(file.stem()), "png");
}

}  // namespace

TwSiteSettingsEffectTab::TwSiteSettingsEffectTab(wxWindow* parent, TwSiteSettingsPanelController& controller)
    : m_controller(controller) {
    auto* panel = layout::tabPanel(parent, "effectTab");
    m_panel = panel;
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* effects = layout::group(panel, "Photo effect of the site");
    wxWindow* box = effects->GetStaticBox();
    // At least three rows; the list grows with the window.
    m_list = new wxDataViewListCtrl(box, wxID_ANY, wxDefaultPosition,
                                    panel->FromDIP(wxSize(kEffectListWidth, 3 * (kEffectIcon + 4) + 8)),
                                    wxDV_SINGLE | wxDV_NO_HEADER);
    m_list->SetName("effects");
    m_list->AppendIconTextColumn("Effect", wxDATAVIEW_CELL_INERT, panel->FromDIP(kEffectListWidth - 30));
    m_list->SetRowHeight(panel->FromDIP(kEffectIcon + 4));
    // Rows are appended in the controller's order, so a list row index is the same number that
    // effectIcon, effectRow and setEffectRow use.
    for (int row = 0; row < static_cast<int>(m_controller.effectRows().size()); ++row) {
        wxVector<wxVariant> cells(1);
        // Two blanks keep the name off its icon.
        cells[0] << wxDataViewIconText("  " + m_controller.effectRows()[static_cast<std::size_t>(row)],
                                       effectIcon(m_controller.effectIcon(row)));
        m_list->AppendItem(cells);
    }
    m_list->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent&) {
        const int row = m_list->GetSelectedRow();
        // A cleared selection, or the row the controller already has, changes nothing and asks for
        // no picture.
        if (row == wxNOT_FOUND || row == m_controller.effectRow()) return;
        m_controller.setEffectRow(row);
        requestPicture();
    });

    // The chosen row stays in sight when the window gets smaller.
    m_list->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // Scrolling waits until the size event has been handled and the list has its new size; the
        // lambda holds the list pointer, not the tab.
        m_list->CallAfter([list = m_list] {
            if (const wxDataViewItem item = list->GetSelection(); item.IsOk()) list->EnsureVisible(item);
        });
    });

    m_picture = new wxStaticBitmap(box, wxID_ANY, wxBitmap(), wxDefaultPosition, panel->FromDIP(kEffectPicture),
                                   wxBORDER_SUNKEN);
    m_picture->SetName("effectPreview");
    m_picture->SetMinSize(panel->FromDIP(kEffectPicture));
    m_caption = new wxStaticText(box, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                 wxSize(panel->FromDIP(kEffectPicture.x), -1), wxST_NO_AUTORESIZE);
    m_caption->SetName("effectCaption");
    auto* preview = new wxBoxSizer(wxVERTICAL);
    preview->Add(m_picture);
    preview->Add(m_caption, wxSizerFlags().Expand().Border(wxTOP, panel->FromDIP(4)));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_list, wxSizerFlags().Expand().Border(wxRIGHT, panel->FromDIP(8)));
    row->Add(preview);
    effects->Add(new wxStaticText(box, wxID_ANY, "Every photo of the site is shown with this effect."),
                 wxSizerFlags().Border(wxALL, panel->FromDIP(4)));
    effects->Add(row, wxSizerFlags(1).Expand().Border(wxALL, panel->FromDIP(4)));
    column->Add(effects, wxSizerFlags(1).Expand());
    layout::finishTab(panel, column);

    m_preview.setFinishedHandler(
        [this](const TwEffectPreviewRequest& request, const TwPngData& picture) { showPicture(request, picture); });
}

void TwSiteSettingsEffectTab::refresh() {
    // The list is moved only when it disagrees with the controller; the picture is asked for
    // either way, and requestPicture itself skips a request that has not changed.
    if (m_list->GetSelectedRow() != m_controller.effectRow()) {
        const wxDataViewItem item = m_list->RowToItem(m_controller.effectRow());
        m_list->Select(item);
        m_list->SetCurrentItem(item);  // the keyboard goes on from the selected row
        m_list->EnsureVisible(item);
    }
    requestPicture();
}

// The picture is rendered while the tab is shown, once for each photo and
// effect.
void TwSiteSettingsEffectTab::requestPicture() {
    // Off the effect tab m_request is left as it was, so a later refresh while the tab is shown
    // still sees a change and renders.
    if (m_controller.tab() != TwSiteSettingsPanelController::kEffectTab) return;
    const auto wanted = m_controller.effectPreview();
    // Two empty optionals compare equal too, so with no photos the message below is not set again
    // on every refresh.
    if (wanted == m_request) return;
    m_request = wanted;
    if (wanted) {
        m_preview.request(*wanted);
        return;
    }
    // No request means the site has no photo to show; the old picture is cleared so it cannot stay
    // under the new message.
    m_picture->SetBitmap(wxBitmap());
    m_caption->SetLabel("Add photos to the site to see the effect on them.");
}

void TwSiteSettingsEffectTab::showPicture(const TwEffectPreviewRequest& request, const TwPngData& picture) {
    if (request != m_request) return;  // an older choice
    wxImage image;
    if (picture) {
        wxMemoryInputStream stream(picture->data(), picture->size());
        image.LoadFile(stream, wxBITMAP_TYPE_PNG);
    }
    if (!image.IsOk()) {
        m_picture->SetBitmap(wxBitmap());
        m_caption->SetLabel("The site's first photo cannot be read.");
        return;
    }
    // Only shrinking is done. For a 300 × 225 box and an 800 × 600 photo the scale is min(1,
    // 0.375, 0.375) = 0.375, giving 300 × 225; a 200 × 100 photo keeps scale 1 and its own size.
    const wxSize box = m_picture->GetMinSize() - wxSize(4, 4);
    const double scale = std::min({1.0, static_cast<double>(box.x) / image.GetWidth(),
                                   static_cast<double>(box.y) / image.GetHeight()});
    // std::max keeps a very thin photo at least one pixel on each side after scaling.
    if (scale < 1.0)
        image.Rescale(std::max(1, static_cast<int>(image.GetWidth() * scale)),
                      std::max(1, static_cast<int>(image.GetHeight() * scale)), wxIMAGE_QUALITY_HIGH);
    m_picture->SetBitmap(wxBitmap(image));
    // An empty effect name is the no-effect row, so the caption says so instead of naming an
    // effect.
    m_caption->SetLabel(request.effect.empty() ? wxString("The site's first photo, without an effect.")
                                               : "The site's first photo with " + request.effect + ".");
}
