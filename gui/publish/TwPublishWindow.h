// Publishing from the main window: the flow's controller with its real
// services, and its sheets. A sheet is a dialog that keeps the other
// windows disabled while it is open; sheets open one after another from
// the main loop, so no modal loop ever runs inside another.
#pragma once

#include "TwPublishBackends.h"
#include "TwPublishController.h"

#include <wx/window.h>

#include <memory>

class TwHostingSettingsDialog;
class TwAlerts;
class TwUploadingDialog;
class TwSavingDialog;
class wxDialog;
class wxWindowDisabler;

class TwPublishWindow : private TwPublishView {
public:
    TwPublishWindow(wxWindow* parent, TwAlerts& alerts, TwPublishHost host);
    ~TwPublishWindow() override;

    void publish(TwSite& site) { m_controller->publish(site); }
    // The settings menu command: the hosting settings sheet on its own.
    void showHostingSettings(TwSite& site);
    bool applicationShouldTerminate() { return m_controller->applicationShouldTerminate(); }

    TwPublishController& controller() { return *m_controller; }
    // The open sheet, if any (tests).
    wxDialog* openSheet() const { return m_sheet; }

private:
    // TwPublishView
    void alert(const wxString& title, const wxString& message) override;
    bool confirm(const wxString& title, const wxString& message, const wxString& action) override;
    bool confirmAction(const wxString& message, const wxString& detail, const wxString& action) override;
    void showSheet(TwPublishSheet sheet) override;
    void closeSheet(TwPublishSheet sheet) override;
    void publishChanged() override;
    void openWebAddress(const wxString& address) override;

    void present(wxDialog* sheet, TwPublishSheet kind);
    void openSettings(TwSite& site, std::function<void(int)> onEnd);

    wxWindow* m_parent;
    TwAlerts& m_alerts;
    std::function<bool()> m_saveSites;
    TwRememberedServerLogins m_logins;
    TwAccountBinding m_binding{m_logins};
    TwSnapshotGeneration m_generation;
    TwPublishUploads m_uploads;
    TwSkybinAccountService m_accountService;
    std::unique_ptr<TwPublishController> m_controller;

    wxDialog* m_sheet = nullptr;
    TwPublishSheet m_sheetKind = TwPublishSheet::Saving;
    std::unique_ptr<wxWindowDisabler> m_disabler;
};
