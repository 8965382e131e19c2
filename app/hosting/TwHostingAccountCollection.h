// The collection of remembered hosting-service accounts (accounts.xml,
// mode 0600).
#pragma once

#include "TwHostingAccount.h"
#include "TwManagedArray.h"

#include <set>

class TwHostingAccountCollection : public TwManagedArray<TwHostingAccount> {
public:
    static void initializeSingletonInstance();
    static TwHostingAccountCollection* sharedInstance();
    static TwHostingAccountCollection* sharedSingleton() { return sharedInstance(); }
    // Ends the shared collection; the next start-up reads accounts.xml afresh.
    static void releaseSingleton();
    // Start-up: the shared collection on the data folder's accounts.xml,
    // loaded without asking the desktop keyring anything: a keyring asked
    // at start-up may hold the window back behind its unlock prompt. Where
    // passwords live is settled when one is first needed (passwordFor, or
    // a save): where a keyring runs, passwords are kept there, and the
    // ones still stored in the file move into it then, once.
    static TwHostingAccountCollection* loadSharedFromDataFolder();

    TwHostingAccountCollection();

    // Keep passwords in the desktop keyring under this service address
    // (empty: in accounts.xml, encrypted).
    void setKeyringService(const wxString& service);
    bool usesKeyring() const;

    // The account's password, read from the keyring when it is kept there.
    wxString passwordFor(TwHostingAccount& account);

    std::optional<TwPlistValue> newSerializedObject(const TwHostingAccount& account) const override;
    Object newDeSerializeObject(const TwPlistValue& dictionary) const override;

    Object getAccountByEmail(const wxString& email) const;
    bool postLocationExists(long uid) const;
    bool hasAccounts() const { return count() > 0; }
    Object getFirstAccount() const { return getObjectByIndex(0); }
    wxString getAsString() const;

    // Sends the account-list request and applies it: "success", or "error"
    // with the reason in *error. The caller saves the collection.
    wxString refreshAccountData(const wxString& username, const wxString& password, wxString* error = nullptr);

    // Applies a successful account-list reply for this login: updates the
    // account with that user name, or appends a new one.
    void applyAccountData(const wxString& username, const wxString& password, const Json::Value& userAccount,
                          const Json::Value& skybinAccounts);

private:
    // Asks once whether a keyring runs, when a password is first needed.
    void settleKeyring() const;

    mutable bool m_keyringSettled = true;
    mutable wxString m_keyringService;
    mutable bool m_passwordsInFile = false;  // read from accounts.xml, not yet moved to a keyring
    std::set<wxString> m_askedKeyring;       // accounts whose keyring item was looked up
};
