/*
 * Drives the per-site hosting settings sheet without widgets. It offers three targets: the hosting
 * service, the user's own server, and S3-compatible storage. The constructor picks the starting
 * account, mode and target from the site's binding, remembered accounts and the site's publishTo
 * address. Service requests answer through callbacks that hold a weak copy of m_alive, and m_busy
 * makes the click handlers return while one is pending. Each finishing click records the binding
 * on the site, calls saveSites when one is given, and ends the sheet through the view with 1, -1
 * or 0.
 */
#include "TwHostingSettingsController.h"

#include "TwAppSettings.h"
#include "TwDataFolder.h"
#include "TwPlatformServices.h"
#include "TwPublishFlow.h"
#include "TwSite.h"
#include "TwSshKeyFormat.h"

#include <wx/intl.h>
#include <wx/tokenzr.h>

#include <algorithm>

namespace {

// The account module's refusals of a new account.
wxString createFailureText(const wxString& codes) {
    // Codes arrive comma-separated and are trimmed on both sides; "1002, 1005" gives two lines
    // joined by a newline, and an unknown code adds no line.
    wxString text;
    wxStringTokenizer tokens(codes, ",");
    while (tokens.HasMoreTokens()) {
        const wxString code = tokens.GetNextToken().Trim().Trim(false);
        wxString line;
        if (code == "1001") line = "An account with this e-mail address exists already: log in with it.";
        else if (code == "1002") line = "This site name is taken: choose another one.";
        else if (code == "1003") line = "A site name is made of lower-case letters, digits and hyphens.";
        else if (code == "1004") line = "The e-mail address is not valid.";
        else if (code == "1005") line = "The password needs at least 6 characters.";
        if (!line.empty()) text += (text.empty() ? "" : "\n") + line;
    }
    // When no code is known, e.g. "9999", the raw codes are shown in a generic message.
    return text.empty() ? "The service did not create the account (" + codes + "). Please try again." : text;
}

}  // namespace

TwHostingSettingsController::TwHostingSettingsController(Services services, TwSite& site,
                                                         TwHostingAccountCollection& accounts)
    : m_services(std::move(services)),
      m_site(site),
      m_accounts(accounts),
      m_objectStore(m_services.objectStores ? *m_services.objectStores : TwObjectStoreLogins::shared()) {
    // The site's own account, else the remembered default account.
    TwHostingAccountCollection::Object account = TwPublishFlow::boundAccount(site);
    // If no account is bound, the lookup tries the e-mail stored on the site, then the remembered
    // default account.
    if (!account && !site.skybinUserName().empty()) account = accounts.getAccountByEmail(site.skybinUserName());
    const wxString remembered = TwAppSettings::sharedInstance()->defaultAccount();
    if (!account && !remembered.empty()) account = accounts.getAccountByEmail(remembered);
    // An account that needs no password opens straight on its locations; otherwise the e-mail
    // field is prefilled from the account, the site, or the remembered default, in that order.
    if (account && !account->needsPassword()) {
        showLocations(account);
    } else {
        email = account ? account->username : !site.skybinUserName().empty() ? site.skybinUserName() : remembered;
    }
    // A site bound to a bucket opens on it and its remembered login.
    if (TwObjectStoreAddress::isObjectStoreUrl(site.publishTo())) {
        m_target = Target::ObjectStore;
        m_objectStore.load(site.publishTo());
    }
    // A site bound to a server opens on the server and its remembered login.
    if (const auto address = TwServerAddress::parse(site.publishTo())) {
        m_target = Target::Server;
        serverAddress = address->url();
        // With a remembered login the fields are filled from it, and the return skips the agent
        // default below so the remembered choice stands.
        if (const auto login = m_services.logins.find(*address)) {
            keyFile = login->keyFile;
            webAddress = login->webAddress;
            connections = login->connections;
            m_passwordRemembered = !login->password.empty();
            // A key file wins over the agent, which wins over a password.
            serverLogin = !login->keyFile.empty() ? ServerLogin::KeyFile
                          : login->sshAgent       ? ServerLogin::Agent
                                                  : ServerLogin::Password;
            // passwordRemembered() compares against this to tell whether an empty password field
            // may keep the stored secret.
            m_rememberedLogin = serverLogin;
            return;
        }
    }
    // No key file named: the agent's keys, when an agent runs.
    if (m_services.sshAgent) serverLogin = ServerLogin::Agent;
}

// Pending service callbacks then find the weak pointer expired and do nothing.
TwHostingSettingsController::~TwHostingSettingsController() { m_alive.reset(); }

void TwHostingSettingsController::chooseTarget(Target target) {
    // Switching is refused while a request runs.
    if (m_busy || m_target == target) return;
    m_target = target;
    m_services.view.settingsChanged();
}

wxString TwHostingSettingsController::title() const {
    // The server and storage targets use one title whatever the mode.
    if (m_target != Target::Service) return "Where \"" + m_site.name() + "\" Is Published";
    switch (m_mode) {
    case Mode::Login: return "Log in to Skybin";
    case Mode::CreateAccount: return "Create a Skybin Account";
    case Mode::Locations: return "Where \"" + m_site.name() + "\" Is Published";
    }
    return {};
}

wxString TwHostingSettingsController::passwordNote() const {
    if (m_target == Target::Server && effectiveServerLogin() == ServerLogin::Agent)
        return m_services.sshAgent ? "Folioset logs in with the keys your SSH agent holds; nothing secret is stored."
                                   : "No SSH agent runs in this session: start one and add your key with ssh-add.";
    const bool server = m_target == Target::Server;
    // Server secrets go through the login store, which reports its own keyring use; the service's
    // password follows Services::keyring.
    const bool keyring = server ? m_services.logins.passwordsInKeyring() : m_services.keyring;
    if (server && effectiveServerLogin() == ServerLogin::KeyFile)
        return keyring ? "A passphrase of your key is kept in the desktop keyring."
                       : "No desktop keyring is running: a passphrase of your key is kept, encrypted, in the data "
                         "folder.";
    return keyring ? "Your password is kept in the desktop keyring."
                              : "No desktop keyring is running: your password is kept, encrypted, in the data folder.";
}

void TwHostingSettingsController::setBusy(bool busy) {
    m_busy = busy;
    m_services.view.settingsChanged();
}

void TwHostingSettingsController::loginClick() {
    if (m_busy) return;
    // Emptying both fields is the way to unbind the site from the service.
    if (email.empty() && password.empty()) {
        // Both fields emptied: the site is no longer bound.
        m_site.setSkybinUserName("");
        m_site.setSkybinURLSlug("");
        m_site.setPublishTo("");
        if (m_services.saveSites) m_services.saveSites();
        m_services.view.endSheet(-1);
        return;
    }
    // The e-mail is trimmed, but the password is sent exactly as typed.
    const wxString typedEmail = email.Strip(wxString::both);
    if (typedEmail.empty() || password.empty()) {
        m_services.view.alert(kLoginFailedTitle, "Please enter your e-mail address and your password.");
        return;
    }
    setBusy(true);
    std::weak_ptr<bool> alive = m_alive;
    // typedEmail is captured so loggedIn looks up the address that was sent, even if the field has
    // changed meanwhile.
    m_services.service.logIn(typedEmail, password, [this, alive, typedEmail](const wxString& result, const wxString& reason) {
        if (alive.lock()) loggedIn(result, reason, typedEmail);
    });
}

void TwHostingSettingsController::loggedIn(const wxString& result, const wxString& reason, const wxString& typed) {
    setBusy(false);
    // "error" and any other result fall through to the last message.
    if (result != "success") {
        if (result == "unreachable") {
            m_services.view.alert(kLoginFailedTitle, "Skybin cannot be reached (" + reason +
                                                         "). Check your internet connection and try again.");
        } else if (result == "refused") {
            m_services.view.alert(kLoginFailedTitle, kLoginFailed);
        } else {
            m_services.view.alert(kLoginFailedTitle, "Skybin gave an answer that cannot be used (" + reason +
                                                         "). Please try again later.");
        }
        return;
    }
    // The password is cleared only after a successful login, so a failed attempt keeps it for
    // retrying.
    password.clear();
    std::string error;
    // A failed save only alerts; the login still goes on to the locations.
    if (!m_accounts.saveXMLFile(&error))
        m_services.view.alert("Oh no!", "Your account could not be saved (" + wxString::FromUTF8(error) + ").");
    // Storing an empty string clears the default account when remember is off.
    TwAppSettings::sharedInstance()->setDefaultAccount(remember ? typed : wxString());
    // If the collection has no account under that e-mail, showLocations falls back to the login
    // mode.
    showLocations(m_accounts.getAccountByEmail(typed));
}

void TwHostingSettingsController::createAccountClick() {
    if (m_busy) return;
    const wxString typedEmail = email.Strip(wxString::both);
    const wxString typedSite = siteName.Strip(wxString::both);
    if (typedEmail.empty() || password.empty() || typedSite.empty()) {
        m_services.view.alert(kLoginFailedTitle, "Please enter an e-mail address, a password and a site name.");
        return;
    }
    setBusy(true);
    std::weak_ptr<bool> alive = m_alive;
    m_services.service.createAccount(
        typedEmail, password, typedSite, [this, alive, typedEmail](const wxString& result, const wxString& reason) {
            if (!alive.lock()) return;
            if (result == "success") {
                // m_busy is cleared directly because loginClick returns at once while busy;
                // loginClick sets busy again itself.
                m_busy = false;
                email = typedEmail;
                // Logs in with the password still held in the field.
                loginClick();
                return;
            }
            setBusy(false);
            // "ERROR" means no answer came; any other result is read as the service's error codes.
            m_services.view.alert(kLoginFailedTitle, result == "ERROR"
                                                         ? "Skybin cannot be reached (" + reason +
                                                               "). Check your internet connection and try again."
                                                         : createFailureText(result));
        });
}

void TwHostingSettingsController::showCreateAccount() {
    if (m_busy) return;
    m_mode = Mode::CreateAccount;
    m_services.view.settingsChanged();
}

void TwHostingSettingsController::changeClick() {
    if (m_busy) return;
    m_mode = Mode::Login;
    if (m_account) email = m_account->username;
    password.clear();
    m_services.view.settingsChanged();
}

void TwHostingSettingsController::cancelClick() { m_services.view.endSheet(0); }

void TwHostingSettingsController::showLocations(TwHostingAccountCollection::Object account) {
    m_account = std::move(account);
    // Without an account the sheet returns to the login view.
    m_mode = m_account ? Mode::Locations : Mode::Login;
    m_selected = -1;
    if (m_account) {
        const std::vector<TwPostLocation> active = m_account->getActiveSitePostLocations();
        if (m_site.skybinUserName() == m_account->username)
            m_selected = static_cast<int>(m_account->getActivePostLocationIndexByUID(m_site.slug()));
        // A sole active location is preselected when the site's own one was not found.
        if (m_selected < 0 && active.size() == 1) m_selected = 0;
    }
    m_services.view.settingsChanged();
}

std::vector<wxString> TwHostingSettingsController::locationNames() const {
    std::vector<wxString> names;
    if (!m_account) return names;
    for (const TwPostLocation& location : m_account->getActiveSitePostLocations())
        names.push_back(location.friendlyName.empty() ? location.url : location.friendlyName);
    return names;
}

void TwHostingSettingsController::selectLocation(int index) {
    const int count = static_cast<int>(locationNames().size());
    // Any out-of-range index becomes -1, which makes canClose() false.
    m_selected = index >= 0 && index < count ? index : -1;
    m_services.view.settingsChanged();
}

void TwHostingSettingsController::closeClick() {
    if (!canClose()) return;
    const TwPostLocation* location = m_account->getActivePostLocationByIndex(m_selected);
    if (!location) return;
    long number = 0;
    // A uid that does not parse leaves number at 0.
    location->uid.ToLong(&number);
    // If another site is published at this location, the user must agree before that site is
    // unbound and this one takes its place.
    if (const auto published = TwPublishFlow::siteBoundTo(m_account->username, number, m_site)) {
        const wxString detail = wxString::Format(
            _("Publishing '%s' removes the pages of '%s' from that address."), m_site.name(), published->name());
        if (!m_services.view.confirm(TwPublishFlow::replaceQuestion(*published, m_site), detail, _("Replace")))
            return;
        TwPublishFlow::unbind(*published);
    }
    TwPublishFlow::bind(m_site, *m_account, *location);
    // Clearing publishTo keeps an earlier server or storage address from taking precedence over
    // the service binding.
    m_site.setPublishTo("");  // the service's location, not a server
    if (m_services.saveSites) m_services.saveSites();
    m_services.view.endSheet(1);
}

void TwHostingSettingsController::refreshClick() {
    if (m_busy || !m_account) return;
    // With a stored password the account is logged in again to refresh its locations; without one
    // the login view asks for it.
    const wxString stored = m_accounts.passwordFor(*m_account);
    if (stored.empty()) {
        changeClick();
        return;
    }
    email = m_account->username;
    password = stored;
    loginClick();
}

void TwHostingSettingsController::manageClick() {
    const wxString address = TwAppSettings::sharedInstance()->get(TwAppSettings::kServiceDashboardURL);
    // Only http or https addresses are opened, as the view's contract requires.
    if (TwIsWebAddress(address)) m_services.view.openWebAddress(address);
}

bool TwHostingSettingsController::offersKeyFile() const {
    const auto address = TwServerAddress::parse(serverAddress.Strip(wxString::both));
    // A parsed address decides by its scheme; text that does not parse yet still counts as SFTP if
    // it starts with "sftp:".
    return address ? address->scheme == TwServerAddress::Scheme::Sftp
                   : serverAddress.Strip(wxString::both).Lower().StartsWith("sftp:");
}

TwHostingSettingsController::ServerLogin TwHostingSettingsController::effectiveServerLogin() const {
    // Any address that is not SFTP logs in with a password, whatever serverLogin holds.
    return offersKeyFile() ? serverLogin : ServerLogin::Password;
}

wxString TwHostingSettingsController::serverPasswordLabel() const {
    switch (effectiveServerLogin()) {
        case ServerLogin::Password: return "&Password:";
        case ServerLogin::KeyFile: return "Pass&phrase:";
        case ServerLogin::Agent: break;
    }
    // The agent needs no secret, so its label is empty.
    return {};
}

bool TwHostingSettingsController::takeKeyFile(TwServerLogin& login) {
    login.keyFile = keyFile.Strip(wxString::both);
    if (login.keyFile.empty()) {
        m_services.view.alert(kLoginFailedTitle, "Please choose your private key file.");
        return false;
    }
    using Status = TwSshKeyFormat::PrivateKeyFile::Status;
    const Status status = TwSshKeyFormat::InspectPrivateKey(TwStringToPath(login.keyFile)).status;
    if (status == Status::Unreadable) {
        m_services.view.alert(kLoginFailedTitle, "The key file cannot be read: " + login.keyFile);
        return false;
    }
    if (status == Status::NotAPrivateKey) {
        m_services.view.alert(kLoginFailedTitle, "The file " + login.keyFile +
                                                     " holds no private key. Choose the private half of the key "
                                                     "(the file without \".pub\").");
        return false;
    }
    // An unencrypted key needs no passphrase, and the password field is ignored.
    if (status != Status::Encrypted) return true;
    login.password = serverPassword;
    if (login.password.empty()) {
        // Left empty: the passphrase remembered for this key.
        const auto known = m_services.logins.find(login.address);
        // A remembered passphrase is reused only when it belongs to the same key file.
        if (known && known->keyFile == login.keyFile) login.password = known->password;
    }
    if (login.password.empty()) {
        m_services.view.alert(kLoginFailedTitle, "The key file is protected by a passphrase: please enter it.");
        return false;
    }
    return true;
}

wxString TwHostingSettingsController::serverAddressWarning() const {
    const auto address = TwServerAddress::parse(serverAddress.Strip(wxString::both));
    if (!address || address->scheme != TwServerAddress::Scheme::Ftp) return {};
    return "ftp:// sends your password and files unencrypted. Use sftp:// or ftps:// if your server offers it.";
}

bool TwHostingSettingsController::checkServerFields() {
    m_addressError.clear();
    m_webAddressError.clear();
    const wxString typed = serverAddress.Strip(wxString::both);
    wxString error;
    if (typed.empty()) m_addressError = "Enter the address of the folder your site goes to.";
    else if (!TwServerAddress::parse(typed, &error)) m_addressError = error;
    const wxString web = webAddress.Strip(wxString::both);
    // The web address is optional: it is checked only when filled in.
    if (!web.empty() && !TwIsWebAddress(web))
        m_webAddressError = "A web address starts with http:// or https://.";
    // The view is refreshed so the error texts appear under the fields.
    m_services.view.settingsChanged();
    return m_addressError.empty() && m_webAddressError.empty();
}

void TwHostingSettingsController::unbindServer() {
    m_site.setPublishTo("");
    if (m_services.saveSites) m_services.saveSites();
    m_services.view.endSheet(-1);
}

void TwHostingSettingsController::useServerClick() {
    if (m_busy || m_target != Target::Server) return;
    // The address emptied on a site bound to a server: unbound.
    if (serverAddress.Strip(wxString::both).empty() && !m_site.publishTo().empty()) {
        unbindServer();
        return;
    }
    if (!checkServerFields()) return;
    TwServerLogin login;
    // checkServerFields has just parsed this same trimmed text without error, so parse returns a
    // value here.
    login.address = *TwServerAddress::parse(serverAddress.Strip(wxString::both));
    login.webAddress = webAddress.Strip(wxString::both);
    // Out-of-range counts are pulled into range, e.g. 12 becomes kMaxConnections.
    login.connections = std::clamp(connections, TwServerLogin::kMinConnections, TwServerLogin::kMaxConnections);
    switch (effectiveServerLogin()) {
        case ServerLogin::KeyFile:
            if (!takeKeyFile(login)) return;
            break;
        case ServerLogin::Agent:
            login.sshAgent = true;
            break;
        case ServerLogin::Password:
            login.password = serverPassword;
            if (login.password.empty()) {
                // Left empty: the password remembered for this server and user.
                const auto known = m_services.logins.find(login.address);
                // A stored password is not reused when that login uses a key file.
                if (!known || known->password.empty() || known->logsInWithKey()) {
                    m_services.view.alert(kLoginFailedTitle, "Please enter the server's password.");
                    return;
                }
                login.password = known->password;
            }
            break;
    }
    // Plain FTP goes ahead only after the user confirms it.
    if (login.address.scheme == TwServerAddress::Scheme::Ftp &&
        !m_services.view.confirm("Use plain FTP?",
                                 "Your password and every file of the site go over the network unencrypted, so "
                                 "anyone on the way can read or change them. Use sftp:// or ftps:// if your server "
                                 "offers it.",
                                 "Use Plain FTP"))
        return;
    wxString error;
    if (!m_services.logins.remember(login, &error)) {
        m_services.view.alert("Oh no!", "The server's login could not be remembered (" + error + ").");
        return;
    }
    // The typed secret is cleared only once the login store has kept it.
    serverPassword.clear();
    m_site.setPublishTo(login.address.url());
    if (m_services.saveSites) m_services.saveSites();
    m_services.view.endSheet(1);
}

void TwHostingSettingsController::useObjectStoreClick() {
    if (m_busy || m_target != Target::ObjectStore) return;
    // The same unbind rule as for servers applies: an emptied address on a bound site clears
    // publishTo.
    if (m_objectStore.address.Strip(wxString::both).empty() && !m_site.publishTo().empty()) {
        unbindServer();
        return;
    }
    wxString error;
    const auto address = m_objectStore.remember(&error);
    if (!address) {
        // With an empty error only the view is refreshed.
        if (!error.empty()) m_services.view.alert(kLoginFailedTitle, error);
        m_services.view.settingsChanged();
        return;
    }
    m_site.setPublishTo(*address);
    if (m_services.saveSites) m_services.saveSites();
    m_services.view.endSheet(1);
}
