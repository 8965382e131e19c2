/*
 * Shows the hosting-settings sheet as a view over a TwHostingSettingsController, which the
 * constructor creates with the dialog itself among the controller's services. A row of radio
 * buttons picks the target. The hosting service uses a login panel, which also handles account
 * creation, and a locations panel; a server of the user's own and S3-compatible object storage
 * each have a panel of their own. settingsChanged shows exactly one of the four panels. Handlers
 * copy widget values into the controller through readFields, readServerFields or
 * readObjectStoreFields before calling its click or check methods. settingsChanged, showServer and
 * showObjectStore write the controller's state, errors and notes back, refitting the sheet when
 * rows appear or vanish.
 */
#include "TwHostingSettingsDialog.h"

#include "TwAlertDialogs.h"
#include "TwPlatformServices.h"
#include "TwScreenPlacement.h"
#include "TwServerLogins.h"
#include "TwThemeColours.h"

#include <wx/activityindicator.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

TwHostingSettingsDialog::TwHostingSettingsDialog(wxWindow* parent, TwSite& site,
                                                 TwHostingAccountCollection& accounts, TwHostingAccountService& service,
                                                 TwServerLoginStore& logins, std::function<bool()> saveSites,
                                                 bool keyring, std::function<void(int)> onEnd)
    : wxDialog(parent, wxID_ANY, "Hosting Settings", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX),
      m_onEnd(std::move(onEnd)) {
    SetName("hostingSettingsSheet");
    // The controller must be built before any panel, because buildServer reads its connections
    // count and buildObjectStore asks whether a secret is remembered. sshAgentRuns is sampled
    // once, here, and handed in with the other services.
    m_controller = std::make_unique<TwHostingSettingsController>(
        TwHostingSettingsController::Services{*this, service, logins, std::move(saveSites), keyring,
                                              TwServerLogins::sshAgentRuns()},
        site,
        accounts);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The target choice row sits above the four panels. Each panel takes proportion 1, but only
    // one is visible at a time.
    sizer->Add(buildChoice(), wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->Add(buildLogin(), wxSizerFlags(1).Expand());
    sizer->Add(buildLocations(), wxSizerFlags(1).Expand());
    sizer->Add(buildServer(), wxSizerFlags(1).Expand());
    sizer->Add(buildObjectStore(), wxSizerFlags(1).Expand());
    SetSizer(sizer);
    SetEscapeId(wxID_CANCEL);
    // The close event is handled without Skip, so closing the window goes through the controller's
    // cancelClick instead of the default close.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { m_controller->cancelClick(); });
    // First fill of every widget from the controller; the panels all exist now, so the early
    // return in settingsChanged no longer applies.
    settingsChanged();
}

TwHostingSettingsDialog::~TwHostingSettingsDialog() = default;

// Only the first button carries wxRB_GROUP, so all three form one group. A click only tells the
// controller the new target; settingsChanged later sets all three values from the controller's
// target.
wxSizer* TwHostingSettingsDialog::buildChoice() {
    using Target = TwHostingSettingsController::Target;
    auto* label = new wxStaticText(this, wxID_ANY, "Publish to:");
    m_toService = new wxRadioButton(this, wxID_ANY, "&Hosting service", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_toService->SetName("toService");
    m_toServer = new wxRadioButton(this, wxID_ANY, "Your own ser&ver");
    m_toServer->SetName("toServer");
    m_toService->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_controller->chooseTarget(Target::Service); });
    m_toServer->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_controller->chooseTarget(Target::Server); });
    m_toStorage = new wxRadioButton(this, wxID_ANY, "S3-compatible &storage");
    m_toStorage->SetName("toObjectStore");
    m_toStorage->Bind(wxEVT_RADIOBUTTON,
                      [this](wxCommandEvent&) { m_controller->chooseTarget(Target::ObjectStore); });
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(label, wxSizerFlags().CentreVertical());
    row->Add(m_toService, wxSizerFlags().CentreVertical().DoubleBorder(wxLEFT));
    row->Add(m_toServer, wxSizerFlags().CentreVertical().DoubleBorder(wxLEFT));
    row->Add(m_toStorage, wxSizerFlags().CentreVertical().DoubleBorder(wxLEFT));
    return row;
}

wxPanel* TwHostingSettingsDialog::buildLogin() {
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

    const auto go = [this](wxCommandEvent&) {
        readFields();
        if (m_controller->mode() == TwHostingSettingsController::Mode::CreateAccount)
            m_controller->createAccountClick();
        else
            m_controller->loginClick();
    };
    m_go->Bind(wxEVT_BUTTON, go);
    for (wxTextCtrl* field : {m_email, m_password, m_siteName}) field->Bind(wxEVT_TEXT_ENTER, go);
    m_create->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        readFields();
        if (m_controller->mode() == TwHostingSettingsController::Mode::CreateAccount) m_controller->changeClick();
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

wxPanel* TwHostingSettingsDialog::buildLocations() {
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

    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { m_controller->selectLocation(m_list->GetSelection()); });
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { m_controller->closeClick(); });
    m_refresh->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_controller->refreshClick(); });
    m_change->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_controller->changeClick(); });
    m_manage->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_controller->manageClick(); });
    m_locationsCancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_controller->cancelClick(); });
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

wxPanel* TwHostingSettingsDialog::buildServer() {
    m_server = new wxPanel(this);
    m_server->SetName("serverView");
    auto* title = new wxStaticText(m_server, wxID_ANY, "Publish to a folder on a server of your own.");
    title->SetFont(title->GetFont().Bold());
    const auto label = [this](const wxString& text) { return new wxStaticText(m_server, wxID_ANY, text); };
    // Server errors are coloured by TwErrorTextColour from the panel's background, and they start
    // empty until a check fills them.
    const auto error = [this](const char* name) {
        auto* text = new wxStaticText(m_server, wxID_ANY, "");
        text->SetName(name);
        text->SetForegroundColour(TwErrorTextColour(m_server->GetBackgroundColour()));
        return text;
    };
    m_address = new wxTextCtrl(m_server, wxID_ANY, "", wxDefaultPosition, wxSize(FromDIP(320), -1), wxTE_PROCESS_ENTER);
    m_address->SetName("serverAddress");
    m_address->SetHint("sftp://user@example.com/public_html/");
    m_address->SetToolTip("sftp://, ftps:// or ftp://, with your user name and the folder your site goes to");
    m_addressError = error("serverAddressError");
    m_loginKindLabel = label("&Log in with:");
    m_loginKind = new wxChoice(m_server, wxID_ANY);
    m_loginKind->SetName("serverLogin");
    // In the order of TwHostingSettingsController::ServerLogin.
    m_loginKind->Append("Password");
    m_loginKind->Append("Key file");
    m_loginKind->Append("SSH agent");
    // Changing the login kind stores it in the controller, then redraws the panel so the key-file
    // and password rows match the new kind.
    m_loginKind->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        readServerFields();
        showServer();
    });
    m_passwordLabel = label("&Password:");
    m_addressWarning = new wxStaticText(m_server, wxID_ANY, "");
    m_addressWarning->SetName("serverAddressWarning");
    m_serverPassword =
        new wxTextCtrl(m_server, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD | wxTE_PROCESS_ENTER);
    m_serverPassword->SetName("serverPassword");
    m_keyLabel = label("&Key file:");
    m_keyFile = new wxFilePickerCtrl(m_server, wxID_ANY, "", "Choose Your Private Key", wxFileSelectorDefaultWildcardStr,
                                     wxDefaultPosition, wxDefaultSize,
                                     wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL);
    m_keyFile->SetName("keyFile");
    m_keyFile->SetInitialDirectory(wxGetHomeDir() + "/.ssh");
    m_keyFile->SetToolTip("A private key in place of the password (SFTP only)");
    // Reading order: the key file comes before its passphrase.
    m_keyFile->MoveAfterInTabOrder(m_loginKind);
    m_webAddress = new wxTextCtrl(m_server, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    m_webAddress->SetName("webAddress");
    m_webAddress->SetHint("https://example.com/ (optional)");
    m_webAddress->SetToolTip("Where the folder is seen on the web, if it is");
    m_webAddressError = error("webAddressError");
    // The spin range comes from TwServerLogin's limits and its start value from the controller,
    // which therefore must already exist here.
    m_connections = new wxSpinCtrl(m_server, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                   TwServerLogin::kMinConnections, TwServerLogin::kMaxConnections,
                                   m_controller->connections);
    m_connections->SetName("connections");
    m_connections->SetToolTip("How many files go up at once; a server that allows fewer sessions gets fewer");

    auto* grid = new wxFlexGridSizer(2, wxSize(FromDIP(8), FromDIP(6)));
    grid->AddGrowableCol(1);
    grid->Add(label("Server &address:"), wxSizerFlags().CentreVertical().Right());
    grid->Add(m_address, wxSizerFlags().Expand());
    // The address's error and its plain-FTP note share one row: the row
    // of a hidden note would still take the grid's gap.
    auto* addressNotes = new wxBoxSizer(wxVERTICAL);
    addressNotes->Add(m_addressError, wxSizerFlags().Expand());
    addressNotes->Add(m_addressWarning, wxSizerFlags().Expand());
    // A zero spacer fills the label column, so the notes sit under the address field rather than
    // under its label.
    grid->AddSpacer(0);
    grid->Add(addressNotes, wxSizerFlags().Expand());
    grid->Add(m_loginKindLabel, wxSizerFlags().CentreVertical().Right());
    grid->Add(m_loginKind);
    grid->Add(m_keyLabel, wxSizerFlags().CentreVertical().Right());
    grid->Add(m_keyFile, wxSizerFlags().Expand());
    grid->Add(m_passwordLabel, wxSizerFlags().CentreVertical().Right());
    grid->Add(m_serverPassword, wxSizerFlags().Expand());
    grid->Add(label("&Web address:"), wxSizerFlags().CentreVertical().Right());
    grid->Add(m_webAddress, wxSizerFlags().Expand());
    // Same trick for the web-address error, which gets a row of its own under its field.
    grid->AddSpacer(0);
    grid->Add(m_webAddressError, wxSizerFlags().Expand());
    grid->Add(label("C&onnections:"), wxSizerFlags().CentreVertical().Right());
    grid->Add(m_connections);

    m_serverNote = new wxStaticText(m_server, wxID_ANY, "");
    m_serverNote->SetName("serverPasswordNote");
    auto* cancel = new wxButton(m_server, wxID_CANCEL, "&Cancel");
    m_use = new wxButton(m_server, wxID_OK, "&Use This Server");
    m_use->SetName("useServerButton");

    const auto use = [this](wxCommandEvent&) {
        readServerFields();
        m_controller->useServerClick();
        // A wrong address takes the focus, to be put right at once.
        if (!m_controller->serverAddressError().empty())
            m_address->SetFocus();
        else if (!m_controller->webAddressError().empty())
            m_webAddress->SetFocus();
    };
    m_use->Bind(wxEVT_BUTTON, use);
    // Enter in the address, password or web-address field acts as the Use button; the key-file
    // picker and the connections spinner are not bound.
    for (wxTextCtrl* field : {m_address, m_serverPassword, m_webAddress}) field->Bind(wxEVT_TEXT_ENTER, use);
    // A shown error goes as soon as the field is right; the key file is
    // offered while the address is an SFTP one.
    const auto typed = [this](wxCommandEvent& event) {
        // Skip lets the text event go on to any other handlers.
        event.Skip();
        readServerFields();
        // Validation while typing only runs when an error is already shown, so a half-typed
        // address raises no error until Use is pressed. Otherwise showServer just updates the rows
        // from the new values.
        if (!m_controller->serverAddressError().empty() || !m_controller->webAddressError().empty())
            m_controller->checkServerFields();
        else
            showServer();
    };
    m_address->Bind(wxEVT_TEXT, typed);
    m_webAddress->Bind(wxEVT_TEXT, typed);
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_controller->cancelClick(); });

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(cancel);
    buttons->Add(m_use, wxSizerFlags().Border(wxLEFT));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(title, wxSizerFlags().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->Add(grid, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->Add(m_serverNote, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->AddStretchSpacer();
    sizer->Add(buttons, wxSizerFlags().Expand().DoubleBorder());
    m_server->SetSizer(sizer);
    return m_server;
}

void TwHostingSettingsDialog::readServerFields() {
    m_controller->serverAddress = m_address->GetValue();
    m_controller->serverPassword = m_serverPassword->GetValue();
    // With no selection the previous login kind is kept. Otherwise the index is cast straight to
    // ServerLogin, which relies on the Append order above.
    if (m_loginKind->GetSelection() != wxNOT_FOUND)
        m_controller->serverLogin = static_cast<TwHostingSettingsController::ServerLogin>(m_loginKind->GetSelection());
    m_controller->keyFile = m_keyFile->GetPath();
    m_controller->webAddress = m_webAddress->GetValue();
    m_controller->connections = m_connections->GetValue();
}

// The server view's fields, errors and key-file row; the sheet grows when
// a row comes or goes.
void TwHostingSettingsDialog::showServer() {
    // ChangeValue is used only when the text differs. It sends no wxEVT_TEXT, so the typed handler
    // that itself calls showServer is not set off again, and the caret stays where the user left
    // it.
    const auto set = [](wxTextCtrl* field, const wxString& value) {
        if (field->GetValue() != value) field->ChangeValue(value);
    };
    set(m_address, m_controller->serverAddress);
    set(m_serverPassword, m_controller->serverPassword);
    set(m_webAddress, m_controller->webAddress);
    if (m_keyFile->GetPath() != m_controller->keyFile) m_keyFile->SetPath(m_controller->keyFile);
    if (m_connections->GetValue() != m_controller->connections) m_connections->SetValue(m_controller->connections);
    using Login = TwHostingSettingsController::ServerLogin;
    // The choice shows serverLogin, the user's pick, while the rows follow effectiveServerLogin.
    // Agent hides the password row; KeyFile shows the key row and keeps the password row for the
    // key's passphrase.
    const Login login = m_controller->effectiveServerLogin();
    const bool choice = m_controller->offersKeyFile();
    const bool key = login == Login::KeyFile;
    const bool password = login != Login::Agent;
    // The cast back to int relies on the same Append order as readServerFields.
    m_loginKind->SetSelection(static_cast<int>(m_controller->serverLogin));
    // rows is worked out before the Show calls, so it records whether any row's visibility is
    // about to change.
    bool rows = m_loginKind->IsShown() != choice || m_keyFile->IsShown() != key || m_serverPassword->IsShown() != password;
    m_loginKindLabel->Show(choice);
    m_loginKind->Show(choice);
    m_keyLabel->Show(key);
    m_keyFile->Show(key);
    m_passwordLabel->SetLabel(m_controller->serverPasswordLabel());
    // The hint says Remembered when a password is stored, otherwise explains the optional
    // passphrase for a key file, and is empty for a plain password.
    m_serverPassword->SetHint(m_controller->passwordRemembered() ? "Remembered"
                              : key                              ? "Only if the key has one"
                                                                 : "");
    m_passwordLabel->Show(password);
    m_serverPassword->Show(password);
    for (auto [label, text] : {std::pair{m_addressError, m_controller->serverAddressError()},
                               std::pair{m_addressWarning, m_controller->serverAddressWarning()},
                               std::pair{m_webAddressError, m_controller->webAddressError()}}) {
        // Each note is shown only when its text is non-empty, and a note appearing or vanishing
        // also counts as a row change.
        rows = rows || label->IsShown() != !text.empty();
        label->SetLabel(text);
        label->Wrap(FromDIP(320));
        label->Show(!text.empty());
    }
    m_serverNote->SetLabel(m_controller->passwordNote());
    m_serverNote->Wrap(FromDIP(420));
    // Refit only when rows changed and the server panel is already visible. When settingsChanged
    // switches to this panel, it calls showServer before showing it, so IsShown is false here and
    // settingsChanged's own switched branch does the fit.
    if (rows && m_server->IsShown()) {
        GetSizer()->SetSizeHints(this);
        Fit();
        // Called after Fit, so it sees the sheet's new size.
        TwKeepOnScreen(this);
    }
    m_server->Layout();
}

wxPanel* TwHostingSettingsDialog::buildObjectStore() {
    m_storage = new wxPanel(this);
    m_storage->SetName("objectStoreView");
    auto* title = new wxStaticText(m_storage, wxID_ANY, "Publish to a bucket of S3-compatible object storage.");
    title->SetFont(title->GetFont().Bold());
    const auto label = [this](const wxString& text) { return new wxStaticText(m_storage, wxID_ANY, text); };
    // Every storage text field gets wxTE_PROCESS_ENTER, so Enter in any of them, the secret
    // included, triggers Use.
    const auto field = [this](const char* name, const wxString& hint, long style = 0) {
        auto* text = new wxTextCtrl(m_storage, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, style | wxTE_PROCESS_ENTER);
        text->SetName(name);
        text->SetHint(hint);
        return text;
    };
    // Storage errors use a fixed colour, unlike the server panel's, which are taken from the panel
    // background.
    const auto error = [this](const char* name) {
        auto* text = new wxStaticText(m_storage, wxID_ANY, "");
        text->SetName(name);
        text->SetForegroundColour(wxColour(0xc0, 0x1c, 0x28));
        return text;
    };
    m_bucket = field("bucketAddress", "s3://bucket/site/");
    m_bucket->SetMinSize(wxSize(FromDIP(320), -1));
    m_bucket->SetToolTip("The bucket and the folder in it your site goes to");
    m_endpoint = field("endpoint", "https://storage.example.com (empty: Amazon S3)");
    m_endpoint->SetToolTip("The storage's address; leave it empty for Amazon S3");
    m_region = field("region", "us-east-1");
    m_accessKey = field("accessKeyId", "");
    m_secret = field("secretKey", "", wxTE_PASSWORD);
    // The Remembered hint is set once, from the form's state at build time; showObjectStore never
    // changes it.
    if (m_controller->objectStore().secretRemembered()) m_secret->SetHint("Remembered");
    m_public = new wxCheckBox(m_storage, wxID_ANY, "Make the site &public (anyone may read it; the bucket becomes a "
                                                   "website)");
    m_public->SetName("makePublic");
    m_storageWeb = field("storageWebAddress", "https://photos.example.com/ (optional)");
    m_storageWeb->SetToolTip("Where the site is seen on the web, such as a CDN in front of the bucket");
    m_bucketError = error("bucketAddressError");
    m_endpointError = error("endpointError");
    m_regionError = error("regionError");
    m_accessKeyError = error("accessKeyIdError");
    m_storageWebError = error("storageWebAddressError");

    auto* grid = new wxFlexGridSizer(2, wxSize(FromDIP(8), FromDIP(6)));
    grid->AddGrowableCol(1);
    // Adds a label and its control. When a problem label is given, it adds a second row with an
    // empty label cell and the error under the control; the secret key passes nullptr and so gets
    // no error row.
    const auto row = [&](const wxString& text, wxWindow* control, wxStaticText* problem) {
        grid->Add(label(text), wxSizerFlags().CentreVertical().Right());
        grid->Add(control, wxSizerFlags().Expand());
        if (!problem) return;
        grid->AddSpacer(0);
        grid->Add(problem, wxSizerFlags().Expand());
    };
    row("&Bucket:", m_bucket, m_bucketError);
    row("&Endpoint:", m_endpoint, m_endpointError);
    row("Re&gion:", m_region, m_regionError);
    row("Access &key ID:", m_accessKey, m_accessKeyError);
    row("Secre&t key:", m_secret, nullptr);
    row("&Web address:", m_storageWeb, m_storageWebError);

    m_storageNote = new wxStaticText(m_storage, wxID_ANY, "");
    m_storageNote->SetName("secretNote");
    auto* cancel = new wxButton(m_storage, wxID_CANCEL, "&Cancel");
    m_useStorage = new wxButton(m_storage, wxID_OK, "&Use This Storage");
    m_useStorage->SetName("useStorageButton");
    const auto use = [this](wxCommandEvent&) {
        readObjectStoreFields();
        m_controller->useObjectStoreClick();
        // The first wrong field takes the focus.
        const TwObjectStoreSettings& form = m_controller->objectStore();
        // The pairs follow the form's top-to-bottom order, so with both the region and the access
        // key wrong, the region field gets focus.
        for (auto [problem, control] : {std::pair{&form.addressError, m_bucket}, std::pair{&form.endpointError, m_endpoint},
                                        std::pair{&form.regionError, m_region},
                                        std::pair{&form.accessKeyError, m_accessKey},
                                        std::pair{&form.webAddressError, m_storageWeb}}) {
            if (problem->empty()) continue;
            control->SetFocus();
            break;
        }
    };
    m_useStorage->Bind(wxEVT_BUTTON, use);
    for (wxTextCtrl* text : {m_bucket, m_endpoint, m_region, m_accessKey, m_secret, m_storageWeb})
        text->Bind(wxEVT_TEXT_ENTER, use);
    // A shown error goes as soon as its field is right.
    const auto typed = [this](wxCommandEvent& event) {
        // Skip lets the text event go on to any other handlers.
        event.Skip();
        readObjectStoreFields();
        const TwObjectStoreSettings& form = m_controller->objectStore();
        // With no error on show, typing only stores the values. check and showObjectStore run only
        // to clear or update errors that are already visible.
        if (form.addressError.empty() && form.endpointError.empty() && form.regionError.empty() &&
            form.accessKeyError.empty() && form.webAddressError.empty())
            return;
        m_controller->objectStore().check();
        showObjectStore();
    };
    // The secret field and the public checkbox are not bound here; their values reach the form
    // only when this handler or Use reads all the fields.
    for (wxTextCtrl* text : {m_bucket, m_endpoint, m_region, m_accessKey, m_storageWeb}) text->Bind(wxEVT_TEXT, typed);
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_controller->cancelClick(); });

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(cancel);
    buttons->Add(m_useStorage, wxSizerFlags().Border(wxLEFT));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(title, wxSizerFlags().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->Add(grid, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->Add(m_public, wxSizerFlags().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->Add(m_storageNote, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    sizer->AddStretchSpacer();
    sizer->Add(buttons, wxSizerFlags().Expand().DoubleBorder());
    m_storage->SetSizer(sizer);
    return m_storage;
}

void TwHostingSettingsDialog::readObjectStoreFields() {
    // Writes straight into the controller's TwObjectStoreSettings through a reference, including
    // the public checkbox, which has no handler of its own.
    TwObjectStoreSettings& form = m_controller->objectStore();
    form.address = m_bucket->GetValue();
    form.endpoint = m_endpoint->GetValue();
    form.region = m_region->GetValue();
    form.accessKeyId = m_accessKey->GetValue();
    form.secret = m_secret->GetValue();
    form.webAddress = m_storageWeb->GetValue();
    form.makePublic = m_public->GetValue();
}

// The storage view's fields and errors; the sheet grows when an error comes or goes.
void TwHostingSettingsDialog::showObjectStore() {
    const TwObjectStoreSettings& form = m_controller->objectStore();
    // ChangeValue only on a difference, so no wxEVT_TEXT reaches the typed handler, which itself
    // calls showObjectStore, and the caret stays put.
    const auto set = [](wxTextCtrl* text, const wxString& value) {
        if (text->GetValue() != value) text->ChangeValue(value);
    };
    set(m_bucket, form.address);
    set(m_endpoint, form.endpoint);
    set(m_region, form.region);
    set(m_accessKey, form.accessKeyId);
    set(m_secret, form.secret);
    set(m_storageWeb, form.webAddress);
    m_public->SetValue(form.makePublic);
    bool rows = false;
    for (auto [label, text] : {std::pair{m_bucketError, form.addressError}, std::pair{m_endpointError, form.endpointError},
                               std::pair{m_regionError, form.regionError},
                               std::pair{m_accessKeyError, form.accessKeyError},
                               std::pair{m_storageWebError, form.webAddressError}}) {
        // rows becomes true as soon as any error label's visibility is about to flip, whether the
        // error is appearing or going away.
        rows = rows || label->IsShown() != !text.empty();
        label->SetLabel(text);
        label->Wrap(FromDIP(320));
        label->Show(!text.empty());
    }
    m_storageNote->SetLabel(form.secretNote());
    m_storageNote->Wrap(FromDIP(420));
    // Refit only when the storage panel is already visible; on a switch to it, settingsChanged's
    // own switched branch resizes the sheet instead.
    if (rows && m_storage->IsShown()) {
        GetSizer()->SetSizeHints(this);
        Fit();
        TwKeepOnScreen(this);
    }
    m_storage->Layout();
}

// Copies the login panel's four inputs into the controller before a login-panel action, so the
// controller never acts on stale text.
void TwHostingSettingsDialog::readFields() {
    m_controller->email = m_email->GetValue();
    m_controller->password = m_password->GetValue();
    m_controller->siteName = m_siteName->GetValue();
    m_controller->remember = m_remember->GetValue();
}

void TwHostingSettingsDialog::settingsChanged() {
    if (!m_controller || !m_locations) return;  // still being built
    using Mode = TwHostingSettingsController::Mode;
    const Mode mode = m_controller->mode();
    const bool busy = m_controller->isBusy();
    const bool server = m_controller->target() == TwHostingSettingsController::Target::Server;
    const bool storage = m_controller->target() == TwHostingSettingsController::Target::ObjectStore;
    // The locations panel only applies to the hosting service. For example, target Server with
    // mode Locations still gives locations false and shows the server panel.
    const bool locations = !server && !storage && mode == Mode::Locations;
    const bool creating = mode == Mode::CreateAccount;
    // Compared before anything is shown or hidden, so a change of target panel, login/locations
    // panel, site-name row or title all count as a switch.
    const bool switched = m_server->IsShown() != server || m_storage->IsShown() != storage ||
                          m_locations->IsShown() != locations ||
                          m_siteName->IsShown() != creating || GetTitle() != m_controller->title();
    SetTitle(m_controller->title());
    // The radio values are set from the controller on every call, so they always match its target;
    // all three are disabled while it is busy.
    m_toServer->SetValue(server);
    m_toStorage->SetValue(storage);
    m_toService->SetValue(!server && !storage);
    m_toServer->Enable(!busy);
    m_toStorage->Enable(!busy);
    m_toService->Enable(!busy);
    // Only the visible panel's widgets are refreshed, and each branch makes its own action button
    // the default for Enter.
    if (server) {
        showServer();
        m_use->SetDefault();
    } else if (storage) {
        showObjectStore();
        m_useStorage->SetDefault();
    } else if (!locations) {
        m_loginTitle->SetLabel(creating ? "Make a new Skybin account and its site." : "Log in with your Skybin account.");
        if (m_email->GetValue() != m_controller->email) m_email->ChangeValue(m_controller->email);
        if (m_password->GetValue() != m_controller->password) m_password->ChangeValue(m_controller->password);
        m_remember->SetValue(m_controller->remember);
        m_siteNameLabel->Show(creating);
        m_siteName->Show(creating);
        m_note->SetLabel(m_controller->passwordNote());
        m_note->Wrap(FromDIP(360));
        m_go->SetLabel(creating ? "C&reate Account" : "&Log In");
        m_create->SetLabel(creating ? "&Back to Log In" : "C&reate an Account...");
        for (wxWindow* field : std::initializer_list<wxWindow*>{m_email, m_password, m_siteName, m_remember, m_go, m_create})
            field->Enable(!busy);
        // The activity indicator lives in the login panel only; it spins while the controller is
        // busy.
        if (busy) m_busy->Start();
        else m_busy->Stop();
        m_go->SetDefault();
    } else {
        m_account->SetLabel("Logged in as " + m_controller->accountEmail());
        wxArrayString names;
        for (const wxString& name : m_controller->locationNames()) names.Add(name);
        // The list is rebuilt only when the names changed, keeping its scroll position;
        // wxNOT_FOUND clears the selection.
        if (m_list->GetStrings() != names) m_list->Set(names);
        if (m_controller->selectedLocation() >= 0) m_list->SetSelection(m_controller->selectedLocation());
        else m_list->SetSelection(wxNOT_FOUND);
        for (wxWindow* button : std::initializer_list<wxWindow*>{m_refresh, m_change, m_list}) button->Enable(!busy);
        // Use This Site follows canClose rather than the busy flag.
        m_close->Enable(m_controller->canClose());
        m_close->SetDefault();
    }
    m_login->Show(!server && !storage && !locations);
    m_locations->Show(locations);
    m_server->Show(server);
    m_storage->Show(storage);
    // A switch resizes the sheet to the new panel and keeps it on screen, then picks a field to
    // focus. That field is the server address when empty, else the password; the bucket when
    // empty, else the secret; the location list; or E-mail when empty, else Password.
    if (switched) {
        GetSizer()->SetSizeHints(this);
        Fit();
        TwKeepOnScreen(this);
        // The first field to fill takes the focus, unless the user is
        // arrowing through the choice.
        wxWindow* first = server    ? (m_address->GetValue().empty() ? m_address : m_serverPassword)
                          : storage ? (m_bucket->GetValue().empty() ? m_bucket : m_secret)
                          : locations ? static_cast<wxWindow*>(m_list)
                          : m_email->GetValue().empty() ? m_email
                                                        : m_password;
        const wxWindow* focus = FindFocus();
        if (focus != m_toServer && focus != m_toService && focus != m_toStorage) first->SetFocus();
    }
    Layout();
}

void TwHostingSettingsDialog::alert(const wxString& title, const wxString& message) {
    TwShowAlert(this, title, message);
}

bool TwHostingSettingsDialog::confirm(const wxString& message, const wxString& detail, const wxString& action) {
    // The same action string is passed to TwAskToConfirm twice, and its answer is returned
    // unchanged.
    return TwAskToConfirm(this, action, message, detail, action);
}

void TwHostingSettingsDialog::endSheet(int code) {
    // m_ended makes the callback run at most once, however many times endSheet is called.
    if (m_ended) return;
    m_ended = true;
    if (m_onEnd) m_onEnd(code);
}

void TwHostingSettingsDialog::openWebAddress(const wxString& address) {
    // Addresses that TwIsWebAddress rejects are ignored, and no browser opens for them.
    if (TwIsWebAddress(address)) wxLaunchDefaultBrowser(address);
}
