// The hosting settings sheet: the choice between the hosting service, the
// user's own server and S3-compatible storage; for the service a login view (or the create-account
// view) and the post-location view of the logged-in account, for a server
// its address and login, for storage its bucket, endpoint and keys. It draws what its controller says; the controller
// decides.
#pragma once

#include "TwHostingSettingsController.h"

#include <wx/dialog.h>

#include <functional>
#include <memory>

// Forward declarations are enough here because the members below only hold pointers to these
// controls.
class wxButton;
class wxCheckBox;
class wxChoice;
class wxFilePickerCtrl;
class wxListBox;
class wxPanel;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class wxActivityIndicator;

// The view interface is inherited privately, so outside code cannot call the view methods on the
// dialog and reaches the logic only through controller().
class TwHostingSettingsDialog : public wxDialog, private TwHostingSettingsView {
public:
    // onEnd gets the sheet's end code once (1 bound, -1 unbound, 0 cancelled).
    TwHostingSettingsDialog(wxWindow* parent, TwSite& site, TwHostingAccountCollection& accounts,
                            TwHostingAccountService& service, TwServerLoginStore& logins,
                            std::function<bool()> saveSites, bool keyring, std::function<void(int)> onEnd);
    ~TwHostingSettingsDialog() override;

    // Returns a reference into the controller the dialog owns, so it must not be kept past the
    // dialog's destruction.
    TwHostingSettingsController& controller() { return *m_controller; }

private:
    // TwHostingSettingsView
    void settingsChanged() override;
    void alert(const wxString& title, const wxString& message) override;
    bool confirm(const wxString& message, const wxString& detail, const wxString& action) override;
    void endSheet(int code) override;
    void openWebAddress(const wxString& address) override;

    // Each section is built on its own; buildChoice gives a sizer, the others give panels that can
    // be shown or hidden as one unit.
    wxSizer* buildChoice();
    wxPanel* buildLogin();
    wxPanel* buildLocations();
    wxPanel* buildServer();
    wxPanel* buildObjectStore();
    void readFields();
    void readServerFields();
    void showServer();
    void readObjectStoreFields();
    void showObjectStore();

    // Receives the end code described at the constructor.
    std::function<void(int)> m_onEnd;
    // Declared after m_onEnd, so members being destroyed in reverse order means the controller
    // goes before the callback.
    std::unique_ptr<TwHostingSettingsController> m_controller;
    // Records that the sheet has ended; the constructor's note promises onEnd a single end code.
    bool m_ended = false;

    // One radio button for each of the three hosting choices: service, own server, storage.
    wxRadioButton* m_toService = nullptr;
    wxRadioButton* m_toServer = nullptr;
    wxRadioButton* m_toStorage = nullptr;

    // Controls of the service login panel, also used for the create-account view.
    wxPanel* m_login = nullptr;
    wxStaticText* m_loginTitle = nullptr;
    wxTextCtrl* m_email = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxStaticText* m_siteNameLabel = nullptr;
    wxTextCtrl* m_siteName = nullptr;
    wxCheckBox* m_remember = nullptr;
    wxStaticText* m_note = nullptr;
    wxButton* m_go = nullptr;
    wxButton* m_create = nullptr;
    wxButton* m_loginCancel = nullptr;
    wxActivityIndicator* m_busy = nullptr;

    // Controls of the logged-in account's post-location panel.
    wxPanel* m_locations = nullptr;
    wxStaticText* m_account = nullptr;
    wxListBox* m_list = nullptr;
    wxButton* m_refresh = nullptr;
    wxButton* m_change = nullptr;
    wxButton* m_manage = nullptr;
    wxButton* m_close = nullptr;
    wxButton* m_locationsCancel = nullptr;

    // Controls of the own-server panel; the address and web address each have their own error
    // label.
    wxPanel* m_server = nullptr;
    wxTextCtrl* m_address = nullptr;
    wxStaticText* m_addressError = nullptr;
    wxStaticText* m_loginKindLabel = nullptr;
    wxChoice* m_loginKind = nullptr;
    wxStaticText* m_passwordLabel = nullptr;
    wxStaticText* m_addressWarning = nullptr;
    wxTextCtrl* m_serverPassword = nullptr;
    wxStaticText* m_keyLabel = nullptr;
    wxFilePickerCtrl* m_keyFile = nullptr;
    wxTextCtrl* m_webAddress = nullptr;
    wxStaticText* m_webAddressError = nullptr;
    wxSpinCtrl* m_connections = nullptr;
    wxStaticText* m_serverNote = nullptr;
    wxButton* m_use = nullptr;

    // S3-compatible storage.
    wxPanel* m_storage = nullptr;
    // Storage fields; the bucket, endpoint, region, access key and web address each have an error
    // label below.
    wxTextCtrl* m_bucket = nullptr;
    wxTextCtrl* m_endpoint = nullptr;
    wxTextCtrl* m_region = nullptr;
    wxTextCtrl* m_accessKey = nullptr;
    wxTextCtrl* m_secret = nullptr;
    wxCheckBox* m_public = nullptr;
    wxTextCtrl* m_storageWeb = nullptr;
    wxStaticText* m_bucketError = nullptr;
    wxStaticText* m_endpointError = nullptr;
    wxStaticText* m_regionError = nullptr;
    wxStaticText* m_accessKeyError = nullptr;
    wxStaticText* m_storageWebError = nullptr;
    wxStaticText* m_storageNote = nullptr;
    wxButton* m_useStorage = nullptr;
};
