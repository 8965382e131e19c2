/*
 * Runs the view side of the publishing flow. The constructor hands this window, as the
 * TwPublishView, to a TwPublishController. The controller then calls back to alert, confirm and
 * open or close sheets. At most one sheet is held in m_sheet with its kind, and a wxWindowDisabler
 * keeps every other window disabled until the sheet closes or is replaced.
 */
#include "TwPublishWindow.h"

#include "TwAlertDialogs.h"
#include "TwAppSettings.h"
#include "TwHostingAccountCollection.h"
#include "TwHostingSettingsDialog.h"
#include "TwPlatformServices.h"
#include "TwPublishDialogs.h"

#include <wx/utils.h>

TwPublishWindow::TwPublishWindow(wxWindow* parent, TwAlerts& alerts, TwPublishHost host)
    : m_parent(parent), m_alerts(alerts), m_saveSites(host.saveSites) {
    TwPublishView& view = *this;
    // Converting to the private base is allowed inside the class. m_binding, m_generation and
    // m_uploads are declared before m_controller, so they are built first.
    m_controller = std::make_unique<TwPublishController>(
        view, std::move(host), m_binding, m_generation, m_uploads,
        TwAppSettings::sharedInstance()->get(TwAppSettings::kServicePlansURL));
}

TwPublishWindow::~TwPublishWindow() {
    // The disabler goes before the sheet, so the other windows are enabled again, and the
    // controller is released last.
    m_disabler.reset();
    if (m_sheet) m_sheet->Destroy();
    m_controller.reset();
}

void TwPublishWindow::alert(const wxString& title, const wxString& message) { m_alerts.alert(title, message); }

// A question about the open sheet's work stands over that sheet.
bool TwPublishWindow::confirm(const wxString& title, const wxString& message, const wxString& action) {
    if (!m_sheet) return m_alerts.confirm(title, message, action);
    return TwAskToConfirm(m_sheet, title, message, action);
}

bool TwPublishWindow::confirmAction(const wxString& message, const wxString& detail, const wxString& action) {
    wxWindow* parent = m_sheet ? static_cast<wxWindow*>(m_sheet) : m_parent;
    // The action's label doubles as the title, with message as the main sentence and detail below
    // it.
    return TwAskToConfirm(parent, action, message, detail, action);
}

void TwPublishWindow::present(wxDialog* sheet, TwPublishSheet kind) {
    // The old disabler is dropped first, re-enabling what it disabled, before the new sheet gets
    // its own.
    m_disabler.reset();
    if (m_sheet) m_sheet->Destroy();
    m_sheet = sheet;
    m_sheetKind = kind;
    sheet->CentreOnParent();
    sheet->Show();
    sheet->Raise();
    // Everything but the sheet waits until it closes.
    m_disabler = std::make_unique<wxWindowDisabler>(sheet);
}

void TwPublishWindow::openSettings(TwSite& site, std::function<void(int)> onEnd) {
    TwHostingAccountCollection* accounts = TwHostingAccountCollection::sharedInstance();
    // Without the shared account collection nothing opens and onEnd is never called.
    if (!accounts) return;
    present(new TwHostingSettingsDialog(m_parent, site, *accounts, m_accountService, m_logins, m_saveSites,
                                        accounts->usesKeyring(), std::move(onEnd)),
            TwPublishSheet::HostingSettings);
}

void TwPublishWindow::showHostingSettings(TwSite& site) {
    // Ignored while the controller is busy or any sheet is open, so this menu path never replaces
    // a flow's sheet.
    if (m_controller->isBusy() || m_sheet) return;
    openSettings(site, [this](int) { closeSheet(TwPublishSheet::HostingSettings); });
}

void TwPublishWindow::showSheet(TwPublishSheet sheet) {
    switch (sheet) {
    case TwPublishSheet::HostingSettings:
        // With no current site nothing opens. A dialog end code of 1 reaches the controller as
        // true.
        if (TwSite* site = m_controller->site())
            openSettings(*site, [this](int code) { m_controller->hostingSettingsEnded(code == 1); });
        return;
    case TwPublishSheet::Saving:
        present(new TwSavingDialog(m_parent, *m_controller), sheet);
        return;
    case TwPublishSheet::Uploading:
        present(new TwUploadingDialog(m_parent, *m_controller), sheet);
        return;
    case TwPublishSheet::ViewSite:
        present(new TwPublishEndDialog(m_parent, *m_controller, TwPublishEndDialog::Kind::ViewSite), sheet);
        return;
    case TwPublishSheet::Quota:
        present(new TwPublishEndDialog(m_parent, *m_controller, TwPublishEndDialog::Kind::Quota), sheet);
        return;
    }
}

void TwPublishWindow::closeSheet(TwPublishSheet sheet) {
    // A close for a kind other than the open sheet's is ignored, so a late close cannot shut a
    // newer sheet.
    if (!m_sheet || m_sheetKind != sheet) return;
    m_disabler.reset();
    m_sheet->Hide();
    // Destroyed from the main loop: the sheet's own button may be calling.
    m_sheet->Destroy();
    m_sheet = nullptr;
    if (m_parent) m_parent->Raise();
}

void TwPublishWindow::publishChanged() {
    // Only the saving and uploading sheets show progress; any other sheet, or none, is left alone.
    if (auto* saving = dynamic_cast<TwSavingDialog*>(m_sheet)) saving->update();
    if (auto* uploading = dynamic_cast<TwUploadingDialog*>(m_sheet)) uploading->update();
}

void TwPublishWindow::openWebAddress(const wxString& address) {
    if (TwIsWebAddress(address)) wxLaunchDefaultBrowser(address);
}
