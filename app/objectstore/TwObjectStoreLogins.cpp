/*
 * Keeps the object-storage logins of one plist file in memory and writes every change back to it.
 * load() turns each well-formed dictionary into an Entry, keeps any other item untouched in
 * m_unreadable, and records m_loadError when the whole file cannot be read; that error then makes
 * remember() and forget() refuse. A secret sits either in the keyring, under "s3:" plus the
 * endpoint and the access key ID, or encrypted in the entry's fileSecret. remember() and forget()
 * change a copy of the list, save it, and adopt the copy only after the write succeeds; only then
 * do they remove keyring items that are no longer used.
 */
#include "TwObjectStoreLogins.h"

#include "TwAppSettings.h"
#include "TwDataFolder.h"
#include "TwPasswordCipher.h"
#include "TwPasswordStore.h"
#include "TwServerLogins.h"
#include "TwText.h"
#include "TwTraceLog.h"

#include <wx/intl.h>

#include <algorithm>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Names of the keys in each dictionary of the file. load() and save() must agree on them, or a
// saved login comes back as an unreadable item.
constexpr const char* kAddress = "address";
constexpr const char* kEndpoint = "endpoint";
constexpr const char* kRegion = "region";
constexpr const char* kPathStyle = "pathStyle";
constexpr const char* kAccessKeyId = "accessKeyId";
constexpr const char* kWebAddress = "webAddress";
constexpr const char* kPublic = "public";
constexpr const char* kSecret = "secret";

// Read again at every call, so a changed password key setting applies to the next encrypt or
// decrypt.
std::string passwordKey() { return TwUtf8(TwAppSettings::sharedInstance()->passwordKey()); }

// The keyring item of a secret: the storage's endpoint and the key ID.
wxString keyringService(const TwObjectStoreLogin& login) { return "s3:" + login.address.effectiveEndpoint(); }

// Logins are matched only by url(). Any part of an address that url() does not hold cannot tell
// two logins apart.
bool sameTarget(const TwObjectStoreAddress& a, const TwObjectStoreAddress& b) { return a.url() == b.url(); }

// Lets callers write `return fail(...)`. The message is dropped when no error string was given.
bool fail(wxString* error, const wxString& why) {
    if (error) *error = why;
    return false;
}

// reloadShared() destroys the previous object, so a reference taken from shared() must not be kept
// across a reload.
std::unique_ptr<TwObjectStoreLogins> g_shared;

}  // namespace

TwObjectStoreLogins& TwObjectStoreLogins::shared() {
    if (!g_shared) reloadShared();
    return *g_shared;
}

void TwObjectStoreLogins::reloadShared() {
    g_shared = std::make_unique<TwObjectStoreLogins>(
        TwDataFolder::getApplicationSupportDirectoryAsURL() / "objectstores.xml", TwPasswordStore::usesKeyring());
}

// Loads at once. A missing file gives an empty list and no load error, so the first remember()
// creates the file.
TwObjectStoreLogins::TwObjectStoreLogins(fs::path file, bool useKeyring)
    : m_file(std::move(file)), m_useKeyring(useKeyring) {
    load();
}

// All three members are cleared first, so a second load never mixes with the state of an earlier
// one. If the existence check itself fails, the file counts as missing.
void TwObjectStoreLogins::load() {
    m_entries.clear();
    m_unreadable.clear();
    m_loadError.clear();
    std::error_code ec;
    if (!fs::exists(m_file, ec)) return;
    std::string why;
    const auto root = TwPlistReadFile(m_file, &why);
    // A file that cannot be parsed, or whose root is not an array, leaves the list empty and sets
    // m_loadError. The later refusals to save keep such a file from being overwritten with an
    // empty list.
    if (!root || !root->isArray()) {
        m_loadError = wxString::Format(_("The object-storage logins in %s cannot be read (%s); the file is kept as it "
                                         "is. Move it aside to start a new list."),
                                       TwPathToString(m_file),
                                       root ? wxString(_("it does not hold a list")) : wxString::FromUTF8(why));
        TS_LOG(TS_ERROR, m_loadError);
        return;
    }
    for (const TwPlistValue& item : root->items()) {
        // The checks are chained: the address is parsed only for a dictionary, and the endpoint is
        // normalised only when the address parsed. A nullopt at either stage marks the item as
        // unreadable.
        auto address = item.isDictionary() ? TwObjectStoreAddress::parse(item.get(kAddress).asWxString()) : std::nullopt;
        const auto endpoint =
            address ? TwObjectStoreAddress::normalEndpoint(item.get(kEndpoint).asWxString()) : std::nullopt;
        const wxString region = item.get(kRegion).asWxString();
        const wxString keyId = item.get(kAccessKeyId).asWxString();
        if (!address || !endpoint || !TwObjectStoreAddress::isRegion(region) || keyId.empty()) {
            TS_LOG(TS_WARNING, "Skipping an entry of " + TwPathToString(m_file) + " that is not an object-storage login");
            // The item is kept whole, so save() writes it back rather than dropping it.
            m_unreadable.push_back(item);
            continue;
        }
        Entry entry;
        entry.login.address = *address;
        // The endpoint and region stored under their own keys replace whatever was parsed from the
        // address string.
        entry.login.address.endpoint = *endpoint;
        entry.login.address.region = region;
        // A missing flag is read as false, as is a missing "public" below.
        entry.login.address.pathStyle = item.get(kPathStyle).asBool(false);
        entry.login.accessKeyId = keyId;
        entry.login.webAddress = item.get(kWebAddress).asWxString();
        entry.login.makePublic = item.get(kPublic).asBool(false);
        // An empty value means the secret is looked up in the keyring.
        entry.fileSecret = item.get(kSecret).asString();
        m_entries.push_back(std::move(entry));
    }
}

// Writes the list it is given, not m_entries, so a caller can adopt the list only after the write
// succeeds. Empty web addresses and empty file secrets are left out, and load() reads them back as
// empty. Items that could not be read go after all logins. A failure to create the folder is not
// reported here; the write then reports it.
bool TwObjectStoreLogins::save(const std::vector<Entry>& entries, wxString* error) const {
    TwPlistValue root = TwPlistValue::array();
    for (const Entry& entry : entries) {
        const TwObjectStoreLogin& login = entry.login;
        TwPlistValue item = TwPlistValue::dictionary();
        item.set(kAddress, login.address.url());
        item.set(kEndpoint, login.address.endpoint);
        item.set(kRegion, login.address.region);
        item.set(kPathStyle, TwPlistValue::boolean(login.address.pathStyle));
        item.set(kAccessKeyId, login.accessKeyId);
        if (!login.webAddress.empty()) item.set(kWebAddress, login.webAddress);
        item.set(kPublic, TwPlistValue::boolean(login.makePublic));
        if (!entry.fileSecret.empty()) item.set(kSecret, TwPlistValue::string(entry.fileSecret));
        root.append(std::move(item));
    }
    for (const TwPlistValue& item : m_unreadable) root.append(item);
    std::error_code ec;
    fs::create_directories(m_file.parent_path(), ec);
    const TwWriteResult written = TwPlistWriteFile(m_file, root, 0600);
    if (!written)
        return fail(error, wxString::Format(_("Cannot save the object-storage logins in %s: %s"), TwPathToString(m_file),
                                            wxString::FromUTF8(written.error)));
    return true;
}

// Returns the first match. The pointer points into m_entries and is valid only until m_entries is
// replaced.
const TwObjectStoreLogins::Entry* TwObjectStoreLogins::entryFor(const TwObjectStoreAddress& address) const {
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const Entry& entry) { return sameTarget(entry.login.address, address); });
    return it == m_entries.end() ? nullptr : &*it;
}

// Before a keyring item is removed this is checked: another entry with an empty fileSecret, the
// same endpoint service and the same key ID reads the same item. For example, two prefixes of one
// bucket that use one key ID share one keyring item.
bool TwObjectStoreLogins::secretShared(const Entry& entry) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& other) {
        return &other != &entry && other.fileSecret.empty() &&
               keyringService(other.login) == keyringService(entry.login) &&
               other.login.accessKeyId == entry.login.accessKeyId;
    });
}

// A secret that cannot be decrypted or found is left empty, but the login is still returned.
std::optional<TwObjectStoreLogin> TwObjectStoreLogins::find(const TwObjectStoreAddress& address) const {
    const Entry* entry = entryFor(address);
    if (!entry) return std::nullopt;
    TwObjectStoreLogin login = entry->login;
    if (!entry->fileSecret.empty()) {
        if (auto plain = TwPasswordCipher::decrypt(entry->fileSecret, passwordKey())) login.secret = wxString::FromUTF8(*plain);
    } else if (m_useKeyring) {
        if (auto stored = TwPasswordStore::load(keyringService(login), login.accessKeyId)) login.secret = *stored;
    }
    return login;
}

// File is reported only when decryption works with the current key. An encrypted secret that fails
// to decrypt is Unreadable. An entry whose secret is in the keyring reports Keyring without asking
// the keyring. With no entry, or with no keyring in use, the result is Unreadable.
TwObjectStoreLogins::SecretPlace TwObjectStoreLogins::secretPlace(const TwObjectStoreAddress& address) const {
    const Entry* entry = entryFor(address);
    if (entry && !entry->fileSecret.empty())
        return TwPasswordCipher::decrypt(entry->fileSecret, passwordKey()) ? SecretPlace::File : SecretPlace::Unreadable;
    return entry && m_useKeyring ? SecretPlace::Keyring : SecretPlace::Unreadable;
}

std::vector<TwObjectStoreLogin> TwObjectStoreLogins::all() const {
    std::vector<TwObjectStoreLogin> logins;
    for (const Entry& entry : m_entries) logins.push_back(entry.login);
    return logins;
}

// The inputs are checked before anything is stored. The secret then goes to the keyring or the
// file, the file is written, and the old keyring item is removed last.
bool TwObjectStoreLogins::remember(const TwObjectStoreLogin& login, wxString* error) {
    if (!m_loadError.empty()) return fail(error, m_loadError);
    if (login.accessKeyId.empty() || login.secret.empty())
        return fail(error, _("An access key ID and its secret are needed to publish to object storage."));
    if (!login.webAddress.empty() && !TwServerLogins::isWebAddress(login.webAddress))
        return fail(error, _("The web address must start with http:// or https:// and name a host: ") + login.webAddress);
    if (!TwObjectStoreAddress::isRegion(login.address.region))
        return fail(error, wxString::Format(_("\"%s\" is not a region name."), login.address.region));
    Entry entry;
    entry.login = login;
    // The secret is never kept in the entry, so it cannot reach the file in plain text.
    entry.login.secret.clear();
    const Entry* old = entryFor(login.address);
    // Computed now, because `old` points into m_entries, which is replaced below.
    const bool oldInKeyring = old && old->fileSecret.empty() && m_useKeyring && !secretShared(*old);
    const bool inKeyring = m_useKeyring && TwPasswordStore::save(keyringService(login), login.accessKeyId, login.secret);
    if (!inKeyring) {
        // A secret the keyring would not take is stored encrypted, so it is not lost.
        entry.fileSecret = TwPasswordCipher::encrypt(TwUtf8(login.secret), passwordKey());
        if (entry.fileSecret.empty()) return fail(error, _("The secret cannot be stored: no key for stored passwords."));
    }
    // A copy is made because `old` dangles once m_entries is replaced.
    const TwObjectStoreLogin previous = old ? old->login : TwObjectStoreLogin{};
    std::vector<Entry> entries = m_entries;
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return sameTarget(e.login.address, login.address); });
    if (it != entries.end())
        *it = entry;
    else
        entries.push_back(entry);
    // On failure m_entries and the old keyring item stay as they were.
    if (!save(entries, error)) return false;
    m_entries = std::move(entries);
    // When the same endpoint and key ID received the new secret in the keyring, the save overwrote
    // that item in place, so it must stay. If the key ID changed, or the secret went to the file,
    // the old item is removed, unless another entry shares it.
    const bool sameItem = keyringService(previous) == keyringService(login) && previous.accessKeyId == login.accessKeyId;
    if (oldInKeyring && !(inKeyring && sameItem)) TwPasswordStore::remove(keyringService(previous), previous.accessKeyId);
    return true;
}

bool TwObjectStoreLogins::forget(const TwObjectStoreAddress& address, wxString* error) {
    if (!m_loadError.empty()) return fail(error, m_loadError);
    const Entry* old = entryFor(address);
    if (!old) return fail(error, wxString::Format(_("There is no login for %s"), address.url()));
    const TwObjectStoreLogin login = old->login;
    // Computed before the erase, because `old` points into the list.
    const bool inKeyring = old->fileSecret.empty() && m_useKeyring && !secretShared(*old);
    std::vector<Entry> entries = m_entries;
    // Removes every entry with this url(), including any duplicates that load() read in.
    std::erase_if(entries, [&](const Entry& e) { return sameTarget(e.login.address, address); });
    if (!save(entries, error)) return false;
    m_entries = std::move(entries);
    // Done only after the file no longer lists the login. The result of the removal is not
    // checked.
    if (inKeyring) TwPasswordStore::remove(keyringService(login), login.accessKeyId);
    return true;
}
