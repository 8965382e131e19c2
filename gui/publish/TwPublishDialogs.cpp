/*
 * Builds the sheets of the publishing flow from a TwPublishController that each sheet holds by
 * reference and does not own. Each constructor creates its controls, binds the buttons to the
 * controller's click handlers, lays them out and fits the dialog to the screen. The saving and
 * uploading sheets show the controller's state only when their update() is called; nothing here
 * polls it. Progress runs through a gauge of kGaugeRange steps filled by permille, so byte counts
 * of any size map onto one fixed range. The end sheet is drawn once, at construction, and has no
 * update.
 */
#include "TwPublishDialogs.h"

#include "TwPublishController.h"
#include "TwScreenPlacement.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Gauges here run 0..1000, so progress is shown in tenths of a percent whatever the byte totals
// are.
constexpr int kGaugeRange = 1000;

// Clamps done to total so an overshoot shows a full gauge, and returns 0 for a zero total instead
// of dividing by zero. Example: 250 of 1000 bytes gives 250*1000/1000 = 250; 1500 of 1000 gives
// 1000.
int permille(std::uintmax_t done, std::uintmax_t total) {
    if (total == 0) return 0;
    return static_cast<int>(std::min<std::uintmax_t>(done, total) * kGaugeRange / total);
}

// Turns a byte count into wx's human-readable size text for the uploading sheet's figures line.
wxString size(std::uintmax_t bytes) { return wxFileName::GetHumanReadableSize(wxULongLong(bytes), "0 B"); }

// The button row of a sheet: the others, then the main one on the right.
wxSizer* buttonRow(std::initializer_list<wxButton*> buttons) {
    // The leading stretch spacer pushes every button to the right edge; they keep the list's
    // order, so the last one passed sits rightmost.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    for (wxButton* button : buttons) row->Add(button, wxSizerFlags().Border(wxLEFT));
    return row;
}

}  // namespace

// Only wxCAPTION is given, so the sheet has no close box; Cancel and Escape are the ways out.
TwSavingDialog::TwSavingDialog(wxWindow* parent, TwPublishController& controller)
    : wxDialog(parent, wxID_ANY, "Saving Your Site", wxDefaultPosition, wxDefaultSize, wxCAPTION),
      m_controller(controller) {
    SetName("savingSheet");
    // A fixed size with an end ellipsis cuts long controller labels short instead of letting them
    // widen the dialog.
    m_label = new wxStaticText(this, wxID_ANY, "Saving your site...", wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    m_gauge = new wxGauge(this, wxID_ANY, kGaugeRange, wxDefaultPosition, wxSize(FromDIP(380), -1));
    m_cancel = new wxButton(this, wxID_CANCEL, "&Cancel");
    // Cancel only tells the controller; the sheet does not close itself here.
    m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_controller.cancelSaveClick(); });
    // Escape is routed to the Cancel button's id, so it reaches the same controller handler.
    SetEscapeId(wxID_CANCEL);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_label, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->Add(m_gauge, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->Add(buttonRow({m_cancel}), wxSizerFlags().Expand().DoubleBorder());
    SetSizerAndFit(sizer);
    TwFitDialogToScreen(this);
    m_cancel->SetFocus();
    // Draws the controller's current state before the sheet is first shown.
    update();
}

void TwSavingDialog::update() {
    const wxString label = m_controller.savingLabel();
    // An empty controller label falls back to the default text.
    m_label->SetLabel(label.empty() ? wxString("Saving your site...") : label);
    // With a known total the gauge shows the fraction done; with none it pulses as an
    // indeterminate bar.
    if (m_controller.savingTotal() > 0) m_gauge->SetValue(permille(m_controller.savingDone(), m_controller.savingTotal()));
    else m_gauge->Pulse();
    // Cancel is disabled exactly while the shown label reads "Canceling...", so this depends on
    // the controller's label matching that text.
    m_cancel->Enable(m_label->GetLabel() != "Canceling...");
}

TwUploadingDialog::TwUploadingDialog(wxWindow* parent, TwPublishController& controller)
    : wxDialog(parent, wxID_ANY, "Publishing Your Site", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxRESIZE_BORDER),
      m_controller(controller) {
    SetName("uploadingSheet");
    m_communicating = new wxStaticText(this, wxID_ANY, controller.communicatingText());
    m_lines = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(FromDIP(460), FromDIP(200)), 0, nullptr,
                            wxLB_SINGLE | wxLB_HSCROLL);
    m_lines->SetName("statusList");
    m_gauge = new wxGauge(this, wxID_ANY, kGaugeRange);
    m_figures = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    m_retry = new wxButton(this, wxID_ANY, "&Retry");
    m_retry->SetName("retryButton");
    m_cancel = new wxButton(this, wxID_CANCEL, "&Cancel");
    m_retry->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_controller.retryUploadClick(); });
    m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_controller.cancelUploadClick(); });
    SetEscapeId(wxID_CANCEL);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_communicating, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    // Proportion 1 gives the status list all extra height when the resizable sheet grows.
    sizer->Add(m_lines, wxSizerFlags(1).Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->Add(m_gauge, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->Add(m_figures, wxSizerFlags().Expand().Border(wxTOP).DoubleBorder(wxLEFT | wxRIGHT));
    sizer->Add(buttonRow({m_retry, m_cancel}), wxSizerFlags().Expand().DoubleBorder());
    SetSizerAndFit(sizer);
    TwFitDialogToScreen(this);
    update();
    // Focus is set after update(), which may move it to Retry, so Cancel always has the focus when
    // the sheet opens.
    m_cancel->SetFocus();
}

void TwUploadingDialog::update() {
    const std::vector<wxString>& lines = m_controller.statusLines();
    wxArrayString items;
    for (const wxString& line : lines) items.Add(line);
    // The list is only rebuilt when its lines differ, and then it scrolls to the newest line at
    // the bottom.
    if (m_lines->GetStrings() != items) {
        m_lines->Set(items);
        if (!items.IsEmpty()) m_lines->EnsureVisible(static_cast<int>(items.GetCount()) - 1);
    }
    m_communicating->SetLabel(m_controller.communicatingText());
    m_communicating->Show(m_controller.isCommunicating());
    const std::size_t files = m_controller.filesTotal();
    // The gauge follows bytes, not files; the files count appears only in the figures text.
    m_gauge->SetValue(permille(m_controller.bytesDone(), m_controller.bytesTotal()));
    // Blank until there are files, otherwise e.g. "3 of 10 files, <done size> of <total size>".
    m_figures->SetLabel(files == 0 ? wxString()
                                   : wxString::Format("%zu of %zu files, %s of %s", m_controller.filesDone(), files,
                                                      size(m_controller.bytesDone()), size(m_controller.bytesTotal())));
    // Whether Retry held the focus is read before enabling changes, so focus is moved to Retry
    // when it becomes usable, and handed to Cancel when a focused Retry is disabled.
    const bool hadFocus = FindFocus() == m_retry;
    m_retry->Enable(m_controller.canRetryUpload());
    m_cancel->Enable(m_controller.canCancelUpload());
    // After an error the next step is Retry; keep a focus for the keyboard.
    if (m_retry->IsEnabled() && !hadFocus) m_retry->SetFocus();
    else if (!m_retry->IsEnabled() && m_cancel->IsEnabled() && hadFocus) m_cancel->SetFocus();
    // Labels change and the communicating line may be hidden or shown, so the sizer is laid out
    // again.
    Layout();
}

TwPublishEndDialog::TwPublishEndDialog(wxWindow* parent, TwPublishController& controller, Kind kind)
    : wxDialog(parent, wxID_ANY, kind == Kind::ViewSite ? "Your Site Is Published" : "Your Skybin Account Is Full",
               wxDefaultPosition, wxDefaultSize, wxCAPTION) {
    const bool viewSite = kind == Kind::ViewSite;
    // A server without a web address: where the files went, no browser.
    const bool browser = !viewSite || controller.canViewSite();
    SetName(viewSite ? "viewSiteSheet" : "quotaSheet");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(this, wxID_ANY,
                                  !viewSite ? "Your site was not published: there is no room left in your Skybin "
                                              "account. Upgrade your plan to make room for it."
                                  : browser ? "Your site is on the web now. Do you want to view it?"
                                            : "Your site is on your server now, in this folder:");
    text->Wrap(FromDIP(420));
    sizer->Add(text, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    if (viewSite) {
        // A middle ellipsis keeps both the start and the end of a long address visible.
        auto* address = new wxStaticText(this, wxID_ANY, controller.siteAddress(), wxDefaultPosition, wxDefaultSize,
                                         wxST_ELLIPSIZE_MIDDLE);
        address->SetName("siteAddress");
        address->SetFont(address->GetFont().Bold());
        sizer->Add(address, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
        const std::vector<wxString>& warnings = controller.generationWarnings();
        if (!warnings.empty()) {
            auto* heading = new wxStaticText(this, wxID_ANY, TwPublishController::kWarningsTitle + wxString(":"));
            sizer->Add(heading, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
            // Long lines (paths) wrap: nothing of them is cut off.
            auto* list = new wxTextCtrl(this, wxID_ANY, wxJoin(wxArrayString(warnings.size(), warnings.data()), '\n', '\0'),
                                        wxDefaultPosition, FromDIP(wxSize(420, 120)),
                                        wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
            list->SetName("generationWarnings");
            sizer->Add(list, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
        }
    }
    // Three labels: View Site with a browser, Close without one, Upgrade for the quota sheet.
    auto* yes = new wxButton(this, wxID_OK, viewSite ? browser ? "&View Site" : "&Close" : "&Upgrade");
    auto* no = new wxButton(this, wxID_CANCEL, viewSite ? "&Not Now" : "&Cancel");
    // The handlers capture the controller by reference, so it has to outlive this dialog; viewSite
    // is copied.
    yes->Bind(wxEVT_BUTTON, [&controller, viewSite](wxCommandEvent&) {
        if (viewSite) controller.viewSiteYesClick();
        else controller.quotaUpgradeClick();
    });
    no->Bind(wxEVT_BUTTON, [&controller, viewSite](wxCommandEvent&) {
        if (viewSite) controller.viewSiteNoClick();
        else controller.quotaCancelClick();
    });
    SetAffirmativeId(wxID_OK);
    // Without a browser, Not Now is hidden, so Escape goes to the Close button instead.
    SetEscapeId(browser ? wxID_CANCEL : wxID_OK);
    no->Show(browser);
    sizer->Add(buttonRow({no, yes}), wxSizerFlags().Expand().DoubleBorder());
    SetSizerAndFit(sizer);
    TwFitDialogToScreen(this);
    // Enter and the keyboard focus both go to the main button.
    yes->SetDefault();
    yes->SetFocus();
}
