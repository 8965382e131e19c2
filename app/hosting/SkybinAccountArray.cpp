/*
 * Keeps the application's list of hosting accounts as one shared instance, saved as accounts.xml
 * in the data folder through its TwManagedArray base. When the password keyring is in use, each
 * password is written to the keyring on save and read back from it on load, keyed by the service
 * host and the username. A password that arrives from the file instead marks the list for a
 * rewrite. refreshAccountData asks the service for an account's names, storage figures and post
 * locations, then merges them into the matching account or adds a new one.
 */
#include "SkybinAccountArray.h"

#include "AppSettings.h"
#include "SKGetAccountData.h"
#include "SkybinPasswordStore.h"
#include "TraceSystem.h"
#include "UCVJsonValues.h"
#include "TwNotifications.h"

#include <wx/thread.h>

#include <memory>

namespace {
// Owns the shared instance. It is null until initializeSingletonInstance runs and again after
// releaseSingleton, and sharedInstance returns null in both cases.
std::unique_ptr<SkybinAccountArray> g_shared;

wxString jsonText(const Json::Value& value) {
    return value.isString() ? wxString::FromUTF8(value.asString()) : wxString();
}

// Reads an integer that arrives either as a JSON number or as decimal text: 512 and "512" both
// give 512, while "12 GB", null or an absent member give fallback.
std::int64_t jsonInteger(const Json::Value& value, std::int64_t fallback) {
    if (const auto number = UCVJson::ToInt64(value)) return *number;
    if (value.isString()) {
        long long parsed = 0;
        if (wxString::FromUTF8(value.asString()).ToLongLong(&parsed)) return parsed;
    }
    return fallback;
}
}  // namespace

void SkybinAccountArray::initializeSingletonInstance() {
    // A second call keeps the existing instance and the accounts it has loaded.
    if (!g_shared) g_shared = std::make_unique<SkybinAccountArray>();
}

SkybinAccountArray* SkybinAccountArray::sharedInstance() { return g_shared.get(); }

void SkybinAccountArray::releaseSingleton() { g_shared.reset(); }

SkybinAccountArray* SkybinAccountArray::loadSharedFromDataFolder() {
    initializeSingletonInstance();
    SkybinAccountArray* accounts = sharedInstance();
    // The directory, file name and keyring service are all set before loadXMLFile, because
    // deserializing each account reads m_keyringService to look up its password.
    accounts->setSaveDir(TwDataFolder::getApplicationSupportDirectoryAsString());
    accounts->setSaveFileName("accounts.xml");
    if (SkybinPasswordStore::usesKeyring())
        accounts->setKeyringService(AppSettings::sharedInstance()->get(AppSettings::kServiceAccountHostURL));
    accounts->loadXMLFile();
    // The first start that finds a keyring moves the stored passwords into it.
    if (accounts->m_passwordsInFile) {
        // The flag is cleared before saving, so it reports only passwords found by a later load.
        accounts->m_passwordsInFile = false;
        accounts->saveXMLFile();
    }
    return accounts;
}

SkybinAccountArray::SkybinAccountArray() : TwManagedArray<SkybinAccount>(TW_SKYBIN_ARRAY_CHANGE_NOTIFICATION, 0600) {}

// getSerializedDictionary gets true, which keeps the password in the file, when no keyring is
// used, when the password is empty, or when the keyring refuses it.
std::optional<TwPlistValue> SkybinAccountArray::newSerializedObject(const SkybinAccount& account) const {
    // A password the keyring would not take stays in the file, so it is not lost.
    const bool inKeyring = usesKeyring() && !account.password.empty() &&
                           SkybinPasswordStore::save(m_keyringService, account.username, account.password);
    return account.getSerializedDictionary(!inKeyring);
}

// Rebuilds one account from its file entry, and an entry without a username yields no account.
// With the keyring in use, a password read from the file is kept and sets m_passwordsInFile, which
// must be mutable because this method is const. Otherwise the keyring entry for the username, when
// there is one, replaces the password.
SkybinAccountArray::Object SkybinAccountArray::newDeSerializeObject(const TwPlistValue& dictionary) const {
    auto account = std::make_shared<SkybinAccount>();
    account->deserializeFromDictionary(dictionary);
    if (account->username.empty()) return nullptr;
    if (usesKeyring()) {
        if (account->passwordFromFile()) {
            m_passwordsInFile = true;
        } else if (auto stored = SkybinPasswordStore::load(m_keyringService, account->username)) {
            account->password = *stored;
        }
    }
    return account;
}

// Returns the first account whose username equals email exactly, case included, or null when none
// does.
SkybinAccountArray::Object SkybinAccountArray::getAccountByEmail(const wxString& email) const {
    for (const Object& account : m_objects) {
        if (account->username == email) return account;
    }
    return nullptr;
}

bool SkybinAccountArray::postLocationExists(long uid) const {
    // Post locations are stored as decimal text, so uid 1234 is searched for as "1234".
    const wxString text = wxString::Format("%ld", uid);
    for (const Object& account : m_objects) {
        if (account->hasPostLocation(text)) return true;
    }
    return false;
}

wxString SkybinAccountArray::getAsString() const {
    wxString text;
    // Gives one line per account, each ending in a newline; an empty list gives an empty string.
    for (const Object& account : m_objects) text += account->getAsString() + "\n";
    return text;
}

void SkybinAccountArray::applyAccountData(const wxString& username, const wxString& password,
                                          const Json::Value& userAccount, const Json::Value& skybinAccounts) {
    // A missing or non-object user record becomes JSON null, so every lookup below yields null:
    // the names become empty and the storage figures keep their fallbacks.
    const Json::Value& user = userAccount.isObject() ? userAccount : Json::Value::nullSingleton();
    // An existing account has its names and password overwritten, keeps any storage figure the
    // reply lacks or cannot read, and gains the reply's post locations. The change is announced
    // explicitly because the object is edited in place.
    if (Object account = getAccountByEmail(username)) {
        account->firstName = jsonText(user["name_first"]);
        account->lastName = jsonText(user["name_last"]);
        account->username = username;
        account->password = password;
        account->storageLimit = jsonInteger(user["storage_limit"], account->storageLimit);
        account->storageAvailable = jsonInteger(user["storage_available"], account->storageAvailable);
        account->storageUsed = jsonInteger(user["storage_used"], account->storageUsed);
        account->addPostLocationsFromSkybinDictionary(skybinAccounts);
        postChangeNotification(nullptr);
        return;
    }
    // A new account takes only the names, the credentials and the post locations; its storage
    // figures stay at SkybinAccount's defaults.
    auto account = std::make_shared<SkybinAccount>();
    account->firstName = jsonText(user["name_first"]);
    account->lastName = jsonText(user["name_last"]);
    account->username = username;
    account->password = password;
    account->addPostLocationsFromSkybinDictionary(skybinAccounts);
    addObject(account);
}

wxString SkybinAccountArray::refreshAccountData(const wxString& username, const wxString& password, wxString* error) {
    SKGetAccountData request;
    const wxString result = request.refreshAccountData(username, password);
    // Any other status, such as "refused" or "unreachable", is passed back unchanged, and the
    // stored accounts are left as they were.
    if (result != "success") {
        TS_LOG(TS_ERROR, "FAILED TO LOAD DATA FOR ACOUNT: " + username);
        if (error) *error = request.errorText();
        return result;
    }
    applyAccountData(username, password, request.getAccountDict(), request.getStreamsDict());
    return "success";
}
