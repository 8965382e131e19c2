// The per-site hosting settings sheet without widgets: log in to the
// service (or create an account there), choose the post location the site
// publishes to, and bind the site to it; or name the user's own server and
// its login, remember the login and bind the site to the server. The
// service's requests run off the main thread; the sheet shows a busy state
// meanwhile.
#pragma once

#include "TwHostingAccountCollection.h"
#include "TwObjectStoreSettings.h"
#include "TwServerLoginStore.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class TwSite;

class TwHostingSettingsView {
public:
    virtual ~TwHostingSettingsView() = default;
    virtual void settingsChanged() = 0;  // mode, texts, list or busy state
    virtual void alert(const wxString& title, const wxString& message) = 0;
    // A question with a button naming the action and "Cancel"; true for the action.
    virtual bool confirm(const wxString& message, const wxString& detail, const wxString& action) = 0;
    // 1: the site is bound; -1: it was unbound; 0: cancelled.
    virtual void endSheet(int code) = 0;
    // Only ever called with http or https addresses.
    virtual void openWebAddress(const wxString& address) = 0;
};

// The service's account requests. Each answer comes on the main thread.
class TwHostingAccountService {
public:
    virtual ~TwHostingAccountService() = default;
    // "success" (the account collection then holds the account with its post
    // locations), "refused", "unreachable" or "error", with a reason.
    using Done = std::function<void(const wxString& result, const wxString& reason)>;
    virtual void logIn(const wxString& email, const wxString& password, Done done) = 0;
    // "success", the service's error codes ("1001,1004"), or "ERROR" when
    // no answer came.
    virtual void createAccount(const wxString& email, const wxString& password, const wxString& siteName,
                               Done done) = 0;
};

class TwHostingSettingsController {
public:
    static constexpr const char* kLoginFailedTitle = "Oops!";
    static constexpr const char* kLoginFailed = "Incorrect username or password, please try again.";

    enum class Mode { Login, CreateAccount, Locations };
    // Where the site is published.
    enum class Target { Service, Server, ObjectStore };

    struct Services {
        TwHostingSettingsView& view;
        TwHostingAccountService& service;
        TwServerLoginStore& logins;
        std::function<bool()> saveSites;
        // Whether passwords go to the desktop keyring (else the data folder).
        bool keyring = false;
        // Whether an ssh-agent runs: a new SFTP login then uses its keys.
        bool sshAgent = false;
        // Remembered object-storage logins; null: the shared ones.
        TwObjectStoreLogins* objectStores = nullptr;
    };

    TwHostingSettingsController(Services services, TwSite& site, TwHostingAccountCollection& accounts);
    ~TwHostingSettingsController();
    TwHostingSettingsController(const TwHostingSettingsController&) = delete;
    TwHostingSettingsController& operator=(const TwHostingSettingsController&) = delete;

    Target target() const { return m_target; }
    void chooseTarget(Target target);
    Mode mode() const { return m_mode; }
    bool isBusy() const { return m_busy; }
    wxString title() const;
    // Where the password is kept, for the login and server views.
    wxString passwordNote() const;

    // Login and create-account fields.
    wxString email;
    wxString password;
    wxString siteName;    // the new account's site
    bool remember = true;  // remember the e-mail as the default account

    void loginClick();            // Go: log in (both fields empty: unbind the site)
    void createAccountClick();    // create the account, then log in
    void showCreateAccount();     // "Create an account..."
    void changeClick();           // back to the login view
    void cancelClick();

    // Post locations of the account.
    wxString accountEmail() const { return m_account ? m_account->username : wxString(); }
    std::vector<wxString> locationNames() const;
    int selectedLocation() const { return m_selected; }
    void selectLocation(int index);
    bool canClose() const { return !m_busy && m_account && m_selected >= 0; }
    // Binds the site to the chosen location; where another site is
    // published, only once the user agreed to replace it.
    void closeClick();
    void refreshClick();
    void manageClick();

    // The user's own server.
    enum class ServerLogin { Password, KeyFile, Agent };
    wxString serverAddress;   // sftp://user@host/folder/, ftps://... or ftp://...
    ServerLogin serverLogin = ServerLogin::Password;  // SFTP only; FTP takes a password
    wxString serverPassword;  // the password, or the key file's passphrase; empty: the remembered one
    wxString keyFile;         // SFTP: a private key file in place of a password
    wxString webAddress;      // optional http(s) address where the site is seen
    // Transfers at once (1 to 8); a publish lowers it where the server refuses more.
    int connections = TwServerLogin::kDefaultConnections;
    // Under the address while it is a plain ftp:// one: the password and
    // files go unencrypted. Using such a server asks first.
    wxString serverAddressWarning() const;
    bool offersKeyFile() const;  // the address is an SFTP one: a key file or the agent may log in
    // serverLogin as it applies to the address.
    ServerLogin effectiveServerLogin() const;
    // The password field's label: "&Password:" or "Pass&phrase:"; none for the agent.
    wxString serverPasswordLabel() const;
    // The site's server login has a password (or, for its key file, a
    // passphrase): an empty field keeps it.
    bool passwordRemembered() const { return m_passwordRemembered && effectiveServerLogin() == m_rememberedLogin; }
    // What is wrong with the address and the web address, under the fields.
    wxString serverAddressError() const { return m_addressError; }
    wxString webAddressError() const { return m_webAddressError; }
    // Checks both addresses; true when they are right.
    bool checkServerFields();
    // Remembers the login and binds the site to the server; with the
    // address emptied, the site no longer publishes to a server.
    void useServerClick();

    // S3-compatible storage.
    TwObjectStoreSettings& objectStore() { return m_objectStore; }
    // Remembers the storage's login and binds the site to its s3:// address;
    // with the address emptied, the site no longer publishes there.
    void useObjectStoreClick();

private:
    void showLocations(TwHostingAccountCollection::Object account);
    void loggedIn(const wxString& result, const wxString& reason, const wxString& email);
    void setBusy(bool busy);
    void unbindServer();
    // The login's key file and passphrase from the fields; false when told why not.
    bool takeKeyFile(TwServerLogin& login);

    Services m_services;
    TwSite& m_site;
    TwHostingAccountCollection& m_accounts;
    TwObjectStoreSettings m_objectStore;
    Target m_target = Target::Service;
    Mode m_mode = Mode::Login;
    wxString m_addressError;
    wxString m_webAddressError;
    bool m_passwordRemembered = false;
    ServerLogin m_rememberedLogin = ServerLogin::Password;
    bool m_busy = false;
    TwHostingAccountCollection::Object m_account;
    int m_selected = -1;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
