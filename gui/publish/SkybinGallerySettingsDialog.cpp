/*
 * Shows the Skybin sign-in and site-location sheet as a thin view over a
 * SkybinGallerySettingsController, which the constructor creates with the dialog itself among the
 * controller's services. Two panels share the dialog: a login panel that also serves account
 * creation, and a locations panel listing the account's sites. Button and Enter handlers copy the
 * typed fields into the controller with readFields, then call one of its click methods.
 * settingsChanged reads the controller's mode, busy flag and data back into the widgets and shows
 * exactly one of the two panels. endSheet hands the result code to the caller's callback at most
 * once.
 */
#include "SkybinGallerySettingsDialog.h"

#include "TwPlatformServices.h"

#include <wx/activityindicator.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

SkybinGallerySettingsDialog::SkybinGallerySettingsDialog(wxWindow* parent, TwGallery& site,
                                                         SkybinAccountArray& accounts, SkybinAccountService& service,
                                                         std::function<bool()> saveSites, bool keyring,
                                                         std::function<void(int)> onEnd)
    : wxDialog(parent, wxID_ANY, "Hosting Settings", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX),
      m_onEnd(std::move(onEnd)) {
    SetName("hostingSettingsSheet");
    // The controller gets the dialog as its view, plus the account service, the save callback and
    // the keyring flag. It is created before either panel so that every handler bound below can
    // reach it; a settingsChanged call made during this construction returns early because
    // m_controller is still empty.
    m_controller = std::make_unique<SkybinGallerySettingsController>(
        SkybinGallerySettingsController::Services{*this, service, std::move(saveSites), keyring}, site, accounts);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(buildLogin(), wxSizerFlags(1).Expand());
    sizer->Add(buildLocations(), wxSizerFlags(1).Expand());
    SetSizer(sizer);
    // Escape is tied to wxID_CANCEL, the id both Cancel buttons carry, and their handlers call
    // cancelClick.
    SetEscapeId(wxID_CANCEL);
    // The close event is handled without Skip, so the default close does not end the dialog;
    // cancelClick on the controller decides what happens, as with the Cancel buttons.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { m_controller->cancelClick(); });
    // First fill of the widgets from the controller, now that both panels exist and the early
    // return in settingsChanged no longer applies.
    settingsChanged();
}

SkybinGallerySettingsDialog::~SkybinGallerySettingsDialog() = default;

wxPanel* SkybinGallerySettingsDialog::buildLogin() {
    m_login = new wxPanel(this);
    m_login->SetName("loginView");
    m_loginTitle = new wxStaticText(m_login, wxID_ANY, "");
    m_loginTitle->SetFont(m_loginTitle->GetFont().Bold());
    auto* grid = new wxFlexGridSizer(2, wxSize(FromDIP(8), FromDIP(6)));
    grid->AddGrowableCol(1);
    const auto label = [this](const wxString& text) { return new wxStaticText(m_login, wxID_ANY, text); };
    m_email = new wxTextCtrl(m_login, wxID_ANY, "", wxDefaultPosition, wxSize(FromDIP(260), -1), wxTE_PROCESS_ENTER);
    m_email->SetName("email");
    m_password = new wxTextCtrl(m_login, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD | wxTE_PROCESS_ENTER);
    m_password->SetName("password");
    m_siteNameLabel = label("&Site name:");
    m_siteName = new wxTextCtrl(m_login, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    m_siteName->SetName("siteName");
    grid->Add(label("&E-mail:"), wxSizerFlags().CentreVertical().Right());
    grid->Add(m_email, wxSizerFlags().Expand());
    grid->Add(label("&Password:"), wxSizerFlags().CentreVertical().Right());
    grid->Add(m_password, wxSizerFlags().Expand());
    grid->Add(m_siteNameLabel, wxSizerFlags().CentreVertical().Right());
    grid->Add(m_siteName, wxSizerFlags().Expand());
    m_remember = new wxCheckBox(m_login, wxID_ANY, "&Remember this account for new sites");
    m_note = new wxStaticText(m_login, wxID_ANY, "");
    m_note->SetName("passwordNote");
    m_busy = new wxActivityIndicator(m_login);
    m_create = new wxButton(m_login, wxID_ANY, "");
    m_loginCancel = new wxButton(m_login, wxID_CANCEL, "&Cancel");
    m_go = new wxButton(m_login, wxID_ANY, "");
    m_go->SetName("goButton");

    // Shared by the go button and by Enter in the text fields. The typed values are copied into
    // the controller first, then the current mode picks between creating an account and logging
    // in.
    const auto go = [this](wxCommandEvent&) {
        readFields();
        if (m_controller->mode() == SkybinGallerySettingsController::Mode::CreateAccount)
            m_controller->createAccountClick();
        else
            m_controller->loginClick();
    };
    m_go->Bind(wxEVT_BUTTON, go);
    // wxTE_PROCESS_ENTER on these fields is what makes them send wxEVT_TEXT_ENTER, so Enter in any
    // of the three acts as the go button.
    for (wxTextCtrl* field : {m_email, m_password, m_siteName}) field->Bind(wxEVT_TEXT_ENTER, go);
    // One button with two meanings. In CreateAccount mode it reads "Back to Log In" and goes back
    // through changeClick; otherwise it opens account creation. The fields are read first so that
    // what was typed carries across the switch.
    m_create->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        readFields();
        if (m_controller->mode() == SkybinGallerySettingsController::Mode::CreateAccount) m_controller->changeClick();
        else m_controller->showCreateAccount();
    });
    m_loginCancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_controller->cancelClick(); });

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_create, wxSizerFlags().CentreVertical());
    buttons->AddStretchSpacer();
    buttons->Add(m_busy, wxSizerFlags().CentreVertical().Border(wxRIGHT));
    buttons->Add(m_loginCancel, wxSizerFlags().Border(wxLEFT));
    buttons->Add(m_go, wxSizerFlags().Border(wxLEFT));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_loginTitle, wxSizerFlags().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->Add(grid, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->Add(m_remember, wxSizerFlags().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->Add(m_note, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->Add(buttons, wxSizerFlags().Expand().DoubleBorder());
    m_login->SetSizer(sizer);
    return m_login;
}

wxPanel* SkybinGallerySettingsDialog::buildLocations() {
    m_locations = new wxPanel(this);
    m_locations->SetName("locationsView");
    m_account = new wxStaticText(m_locations, wxID_ANY, "");
    m_account->SetName("accountLabel");
    auto* prompt = new wxStaticText(m_locations, wxID_ANY, "P&ublish this site to:");
    m_list = new wxListBox(m_locations, wxID_ANY, wxDefaultPosition, wxSize(FromDIP(380), FromDIP(120)));
    m_list->SetName("locationList");
    m_refresh = new wxButton(m_locations, wxID_ANY, "Re&fresh");
    m_change = new wxButton(m_locations, wxID_ANY, "Change &Account...");
    m_manage = new wxButton(m_locations, wxID_ANY, "&Manage...");
    m_manage->SetToolTip("Open your Skybin dashboard in the browser");
    m_locationsCancel = new wxButton(m_locations, wxID_CANCEL, "&Cancel");
    m_close = new wxButton(m_locations, wxID_OK, "&Use This Site");
    m_close->SetName("closeButton");

    // GetSelection may give wxNOT_FOUND when nothing is selected; the controller receives that
    // value unchanged.
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { m_controller->selectLocation(m_list->GetSelection()); });
    // A double-click makes the same closeClick call as the Use This Site button.
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { m_controller->closeClick(); });
    m_refresh->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_controller->refreshClick(); });
    m_change->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_controller->changeClick(); });
    m_manage->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_controller->manageClick(); });
    m_locationsCancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_controller->cancelClick(); });
    // The wxID_OK button is handled without Skip, so wxDialog's own OK handling never runs and
    // ending the sheet is left to the controller.
    m_close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_controller->closeClick(); });

    auto* left = new wxBoxSizer(wxHORIZONTAL);
    left->Add(m_refresh);
    left->Add(m_change, wxSizerFlags().Border(wxLEFT));
    left->Add(m_manage, wxSizerFlags().Border(wxLEFT));
    auto* right = new wxBoxSizer(wxHORIZONTAL);
    right->AddStretchSpacer();
    right->Add(m_locationsCancel);
    right->Add(m_close, wxSizerFlags().Border(wxLEFT));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_account, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->Add(prompt, wxSizerFlags().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->Add(m_list, wxSizerFlags(1).Expand().Border(wxTOP).DoubleBorder(wxLEFT | wxRIGHT));
    sizer->Add(left, wxSizerFlags().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->Add(right, wxSizerFlags().Expand().DoubleBorder());
    m_locations->SetSizer(sizer);
    return m_locations;
}

// Copies the login panel's four inputs into the controller's public fields. It runs before each
// login-panel action so the controller never acts on stale text.
void SkybinGallerySettingsDialog::readFields() {
    m_controller->email = m_email->GetValue();
    m_controller->password = m_password->GetValue();
    m_controller->siteName = m_siteName->GetValue();
    m_controller->remember = m_remember->GetValue();
}

void SkybinGallerySettingsDialog::settingsChanged() {
    if (!m_controller || !m_locations) return;  // still being built
    using Mode = SkybinGallerySettingsController::Mode;
    const Mode mode = m_controller->mode();
    const bool busy = m_controller->isBusy();
    const bool locations = mode == Mode::Locations;
    const bool creating = mode == Mode::CreateAccount;
    // Worked out before any Show or SetTitle call, by comparing what is visible now with what the
    // mode needs. For example, going from Login to Locations finds m_locations hidden while
    // locations is true, so switched becomes true and the dialog is refitted and refocused below.
    const bool switched = m_locations->IsShown() != locations || m_siteName->IsShown() != creating ||
                          GetTitle() != m_controller->title();
    SetTitle(m_controller->title());
    if (!locations) {
        m_loginTitle->SetLabel(creating ? "Make a new Skybin account and its site." : "Log in with your Skybin account.");
        // Values are only pushed when they differ, and through ChangeValue, which sends no
        // wxEVT_TEXT. A refresh while the user types therefore keeps the caret where it is.
        if (m_email->GetValue() != m_controller->email) m_email->ChangeValue(m_controller->email);
        if (m_password->GetValue() != m_controller->password) m_password->ChangeValue(m_controller->password);
        m_remember->SetValue(m_controller->remember);
        m_siteNameLabel->Show(creating);
        m_siteName->Show(creating);
        m_note->SetLabel(m_controller->passwordNote());
        m_note->Wrap(FromDIP(360));
        m_go->SetLabel(creating ? "C&reate Account" : "&Log In");
        m_create->SetLabel(creating ? "&Back to Log In" : "C&reate an Account...");
        // While the controller is busy, every login input and both action buttons are disabled and
        // the activity indicator spins. The Cancel button stays enabled.
        for (wxWindow* field : std::initializer_list<wxWindow*>{m_email, m_password, m_siteName, m_remember, m_go, m_create})
            field->Enable(!busy);
        if (busy) m_busy->Start();
        else m_busy->Stop();
        m_go->SetDefault();
    } else {
        m_account->SetLabel("Logged in as " + m_controller->accountEmail());
        wxArrayString names;
        for (const wxString& name : m_controller->locationNames()) names.Add(name);
        // The list is rebuilt only when the names have changed, so repeated refreshes keep its
        // scroll position. The selection is then set from the controller, and wxNOT_FOUND clears
        // it.
        if (m_list->GetStrings() != names) m_list->Set(names);
        if (m_controller->selectedLocation() >= 0) m_list->SetSelection(m_controller->selectedLocation());
        else m_list->SetSelection(wxNOT_FOUND);
        for (wxWindow* button : std::initializer_list<wxWindow*>{m_refresh, m_change, m_list}) button->Enable(!busy);
        // Use This Site follows canClose rather than the busy flag.
        m_close->Enable(m_controller->canClose());
        m_close->SetDefault();
    }
    m_login->Show(!locations);
    m_locations->Show(locations);
    // Only a change of panel, site-name row or title refits the dialog and moves focus. Other
    // updates, such as the busy flag toggling, just relayout, so focus is not pulled from the
    // field in use. Focus goes to the list, or else to E-mail when it is empty, or otherwise to
    // Password.
    if (switched) {
        GetSizer()->SetSizeHints(this);
        Fit();
        if (locations) m_list->SetFocus();
        else if (m_email->GetValue().empty()) m_email->SetFocus();
        else m_password->SetFocus();
    }
    Layout();
}

void SkybinGallerySettingsDialog::alert(const wxString& title, const wxString& message) {
    wxMessageDialog(this, message, title, wxOK | wxICON_WARNING).ShowModal();
}

void SkybinGallerySettingsDialog::endSheet(int code) {
    // m_ended makes the callback run at most once, however many times endSheet is called.
    if (m_ended) return;
    m_ended = true;
    if (m_onEnd) m_onEnd(code);
}

void SkybinGallerySettingsDialog::openWebAddress(const wxString& address) {
    // Addresses that TwIsWebAddress rejects are ignored, and no browser opens for them.
    if (TwIsWebAddress(address)) wxLaunchDefaultBrowser(address);
}
