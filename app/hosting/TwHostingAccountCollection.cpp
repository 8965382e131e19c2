/*
 * Keeps the process-wide list of hosting accounts, persisted through TwManagedArray to
 * accounts.xml, and decides lazily whether passwords go to the desktop keyring or stay encrypted
 * in the file. That decision, settleKeyring, runs on the first usesKeyring call, from passwordFor
 * or from newSerializedObject during a save; newDeSerializeObject makes no keyring call. Loading
 * flags passwords that came from the file. The first passwordFor then triggers a save in which
 * newSerializedObject stores each password in the keyring and leaves it out of the file.
 * Account-list replies from the service are merged in by user name through applyAccountData.
 */
#include "TwHostingAccountCollection.h"

#include "TwAccountListRequest.h"
#include "TwAppSettings.h"
#include "TwJsonValues.h"
#include "TwNotifications.h"
#include "TwPasswordStore.h"
#include "TwTraceLog.h"


#include <memory>

namespace {
// Owns the single instance; sharedInstance returns null before initializeSingletonInstance and
// after releaseSingleton.
std::unique_ptr<TwHostingAccountCollection> g_shared;

wxString jsonText(const Json::Value& value) {
    return value.isString() ? wxString::FromUTF8(value.asString()) : wxString();
}

// Accepts a JSON number or numeric text: "1024" gives 1024, while "abc" or null give the fallback.
std::int64_t jsonInteger(const Json::Value& value, std::int64_t fallback) {
    if (const auto number = TwJson::ToInt64(value)) return *number;
    if (value.isString()) {
        long long parsed = 0;
        if (wxString::FromUTF8(value.asString()).ToLongLong(&parsed)) return parsed;
    }
    return fallback;
}
}  // namespace

void TwHostingAccountCollection::initializeSingletonInstance() {
    // Repeated calls keep the existing instance and its state.
    if (!g_shared) g_shared = std::make_unique<TwHostingAccountCollection>();
}

TwHostingAccountCollection* TwHostingAccountCollection::sharedInstance() { return g_shared.get(); }

void TwHostingAccountCollection::releaseSingleton() { g_shared.reset(); }

TwHostingAccountCollection* TwHostingAccountCollection::loadSharedFromDataFolder() {
    initializeSingletonInstance();
    TwHostingAccountCollection* accounts = sharedInstance();
    accounts->setSaveDir(TwDataFolder::getApplicationSupportDirectoryAsString());
    accounts->setSaveFileName("accounts.xml");
    accounts->m_keyringService.clear();
    // Only this path clears m_keyringSettled. A collection built directly starts settled with an
    // empty service, which means file storage, unless setKeyringService is called.
    accounts->m_keyringSettled = false;
    accounts->m_passwordsInFile = false;
    accounts->m_askedKeyring.clear();
    accounts->loadXMLFile();
    return accounts;
}

TwHostingAccountCollection::TwHostingAccountCollection() : TwManagedArray<TwHostingAccount>(TW_SKYBIN_ARRAY_CHANGE_NOTIFICATION, 0600) {}

void TwHostingAccountCollection::setKeyringService(const wxString& service) {
    m_keyringService = service;
    // Marking the collection settled makes an explicit service, or an empty one for file storage,
    // override the automatic probe.
    m_keyringSettled = true;
}

void TwHostingAccountCollection::settleKeyring() const {
    if (m_keyringSettled) return;
    m_keyringSettled = true;
    // The service address comes from the account-host setting, and only when a Secret Service
    // runs; otherwise it stays empty and passwords stay in the file.
    if (TwPasswordStore::usesKeyring())
        m_keyringService = TwAppSettings::sharedInstance()->get(TwAppSettings::kServiceAccountHostURL);
}

bool TwHostingAccountCollection::usesKeyring() const {
    settleKeyring();
    return !m_keyringService.empty();
}

wxString TwHostingAccountCollection::passwordFor(TwHostingAccount& account) {
    if (!usesKeyring()) return account.password;
    // The first password needed where a keyring runs: the ones still in the
    // file move into it (the save puts them there and leaves them out of
    // the file).
    if (m_passwordsInFile && saveXMLFile()) m_passwordsInFile = false;
    // The keyring is looked up at most once per user name for each collection, because insert
    // reports false on a repeat, and only for an empty password that did not come from the file. A
    // failed lookup is not retried.
    if (account.password.empty() && !account.passwordFromFile() && m_askedKeyring.insert(account.username).second)
        if (auto stored = TwPasswordStore::load(m_keyringService, account.username)) account.password = *stored;
    return account.password;
}

std::optional<TwPlistValue> TwHostingAccountCollection::newSerializedObject(const TwHostingAccount& account) const {
    // A password the keyring would not take stays in the file, so it is not lost.
    const bool inKeyring = usesKeyring() && !account.password.empty() &&
                           TwPasswordStore::save(m_keyringService, account.username, account.password);
    // When the keyring took the password it is left out of the file. Otherwise the dictionary
    // carries the encrypted or undecrypted text. The keyring write happens on every save.
    return account.getSerializedDictionary(!inKeyring);
}

TwHostingAccountCollection::Object TwHostingAccountCollection::newDeSerializeObject(const TwPlistValue& dictionary) const {
    auto account = std::make_shared<TwHostingAccount>();
    account->deserializeFromDictionary(dictionary);
    // An entry without a user name yields null instead of an account.
    if (account->username.empty()) return nullptr;
    // Passwords kept in a keyring are read when needed (passwordFor).
    if (account->passwordFromFile()) m_passwordsInFile = true;
    return account;
}

TwHostingAccountCollection::Object TwHostingAccountCollection::getAccountByEmail(const wxString& email) const {
    for (const Object& account : m_objects) {
        // Exact, case-sensitive match; the first account with that name is returned.
        if (account->username == email) return account;
    }
    return nullptr;
}

bool TwHostingAccountCollection::postLocationExists(long uid) const {
    // The uid is formatted as decimal text, the same way TwHostingAccount compares it.
    const wxString text = wxString::Format("%ld", uid);
    for (const Object& account : m_objects) {
        if (account->hasPostLocation(text)) return true;
    }
    return false;
}

wxString TwHostingAccountCollection::getAsString() const {
    wxString text;
    for (const Object& account : m_objects) text += account->getAsString() + "\n";
    return text;
}

void TwHostingAccountCollection::applyAccountData(const wxString& username, const wxString& password,
                                                  const Json::Value& userAccount, const Json::Value& skybinAccounts) {
    // A non-object reply is replaced by the null value, so every field lookup gives null: names
    // become empty and storage figures keep their fallback.
    const Json::Value& user = userAccount.isObject() ? userAccount : Json::Value::nullSingleton();
    if (Object account = getAccountByEmail(username)) {
        // Names are overwritten even when the reply lacks them, while storage figures keep their
        // old values when missing.
        account->firstName = jsonText(user["name_first"]);
        account->lastName = jsonText(user["name_last"]);
        account->username = username;
        account->password = password;
        account->storageLimit = jsonInteger(user["storage_limit"], account->storageLimit);
        account->storageAvailable = jsonInteger(user["storage_available"], account->storageAvailable);
        account->storageUsed = jsonInteger(user["storage_used"], account->storageUsed);
        account->addPostLocationsFromSkybinDictionary(skybinAccounts);
        // The account changed in place, so the change is announced here; the new-account branch
        // relies on addObject instead.
        postChangeNotification(nullptr);
        return;
    }
    // A new account does not read storage figures from the reply; the TwHostingAccount defaults
    // stay.
    auto account = std::make_shared<TwHostingAccount>();
    account->firstName = jsonText(user["name_first"]);
    account->lastName = jsonText(user["name_last"]);
    account->username = username;
    account->password = password;
    account->addPostLocationsFromSkybinDictionary(skybinAccounts);
    addObject(account);
}

wxString TwHostingAccountCollection::refreshAccountData(const wxString& username, const wxString& password, wxString* error) {
    TwAccountListRequest request;
    const wxString result = request.refreshAccountData(username, password);
    // Any result other than "success" is passed back unchanged, and nothing is applied.
    if (result != "success") {
        TS_LOG(TS_ERROR, "FAILED TO LOAD DATA FOR ACOUNT: " + username);
        if (error) *error = request.errorText();
        return result;
    }
    applyAccountData(username, password, request.getAccountDict(), request.getStreamsDict());
    return "success";
}
