/*
 * Keeps the remembered server logins in memory, mirrored from a plist file, and writes every
 * change through to that file before adopting it. load() turns each dictionary into an Entry and
 * keeps any item it cannot read in m_unreadable, so that save() writes it back untouched. A file
 * that cannot be parsed at all sets m_loadError, and remember(), setConnections() and forget()
 * then refuse. The secret is split off from the login: remember() tries the keyring first and
 * otherwise stores an encrypted string in the file, while find() and passwordPlace() look at the
 * file string first and the keyring second. Each change builds a copy of the entries, saves that
 * copy and only then replaces m_entries, so a failed write leaves memory matching the file.
 */
#include "TwServerLogins.h"
#include "TwText.h"

#include "TwAppSettings.h"
#include "TwDataFolder.h"
#include "TwPasswordCipher.h"
#include "TwPasswordStore.h"
#include "TwPlist.h"
#include "TwSshKeyFormat.h"
#include "TwTraceLog.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Dictionary keys of one login in the file; load() and save() must use the same names, or saved
// fields would be lost on the next load.
constexpr const char* kAddress = "address";
constexpr const char* kKeyFile = "keyFile";
constexpr const char* kSshAgent = "sshAgent";
constexpr const char* kWebAddress = "webAddress";
constexpr const char* kPassword = "password";
constexpr const char* kConnections = "connections";

// Read from the app settings on every call, so a changed password key applies to later encrypt and
// decrypt calls; passwords encrypted under an older key then fail to decrypt.
std::string passwordKey() { return TwUtf8(TwAppSettings::sharedInstance()->passwordKey()); }

// The folder is ignored: two addresses that differ only in their folder share one entry, one
// keyring slot and one password.
bool sameLogin(const TwServerAddress& a, const TwServerAddress& b) {
    return a.origin() == b.origin() && a.user == b.user;
}

// Lets error paths end with `return fail(error, ...)`; `error` may be null when the caller wants
// no reason.
bool fail(wxString* error, const wxString& why) {
    if (error) *error = why;
    return false;
}

// Inclusive bounds from TwServerLogin: 1 and 8 pass, 0 and 9 fail.
bool connectionsInRange(int connections) {
    return connections >= TwServerLogin::kMinConnections && connections <= TwServerLogin::kMaxConnections;
}

wxString connectionsRangeError() {
    return wxString::Format("The number of connections must be %d to %d.", TwServerLogin::kMinConnections,
                            TwServerLogin::kMaxConnections);
}

}  // namespace

namespace {
// Created lazily by shared() and replaced whole by reloadShared(), which destroys the previous
// instance, so a reference obtained before a reload must not be used after it.
std::unique_ptr<TwServerLogins> g_shared;
}  // namespace

TwServerLogins& TwServerLogins::shared() {
    if (!g_shared) reloadShared();
    return *g_shared;
}

void TwServerLogins::reloadShared() {
    // Whether the keyring is used is decided once, here; a later change of
    // TwPasswordStore::usesKeyring() affects only the next reload.
    g_shared = std::make_unique<TwServerLogins>(TwDataFolder::getApplicationSupportDirectoryAsURL() / "servers.xml",
                                                TwPasswordStore::usesKeyring());
}

// Loads at once; a missing file gives an empty list with no load error.
TwServerLogins::TwServerLogins(fs::path file, bool useKeyring) : m_file(std::move(file)), m_useKeyring(useKeyring) {
    load();
}

bool TwServerLogins::passwordsInKeyring() { return TwPasswordStore::usesKeyring(); }

// False when the variable is unset or empty, when stat fails (for example, a stale variable naming
// a socket that was deleted) or when the path is not a socket.
bool TwServerLogins::sshAgentRuns() {
    const char* socket = std::getenv("SSH_AUTH_SOCK");
    struct stat info {};
    return socket && *socket && ::stat(socket, &info) == 0 && S_ISSOCK(info.st_mode);
}

bool TwServerLogins::isWebAddress(const wxString& text) {
    const wxString lower = text.Lower();
    const size_t hostStart = lower.StartsWith("https://") ? 8 : lower.StartsWith("http://") ? 7 : 0;
    if (hostStart == 0 || text.length() <= hostStart) return false;
    const wxUniChar first = text[hostStart];
    if (first == '/' || first == '?' || first == '#' || first == '@' || first == ':') return false;
    // Any control character, space, DEL or backslash anywhere in the text rejects it.
    return std::none_of(text.begin(), text.end(), [](wxUniChar c) { return c <= ' ' || c == 0x7f || c == '\\'; });
}

// Cleared first, so a failed or partial read never leaves entries of an earlier load behind.
void TwServerLogins::load() {
    m_entries.clear();
    m_unreadable.clear();
    m_loadError.clear();
    std::error_code ec;
    // With an error code, fs::exists returns false when it cannot check, so an unreachable file is
    // treated like a missing one.
    if (!fs::exists(m_file, ec)) return;
    std::string why;
    const auto root = TwPlistReadFile(m_file, &why);
    // The unreadable file is left in place, and m_loadError blocks every save, so a damaged list
    // is never replaced by an empty one.
    if (!root || !root->isArray()) {
        m_loadError = wxString::Format("The server logins in %s cannot be read (%s); the file is kept as it is. "
                                       "Move it aside to start a new list.",
                                       TwPathToString(m_file),
                                       root ? wxString("it does not hold a list") : wxString::FromUTF8(why));
        TS_LOG(TS_ERROR, m_loadError);
        return;
    }
    // An item counts as a login only when it is a dictionary whose "address" parses; anything else
    // goes to m_unreadable and keeps its place among the unreadable items.
    for (const TwPlistValue& item : root->items()) {
        const auto address = item.isDictionary() ? TwServerAddress::parse(item.get(kAddress).asWxString()) : std::nullopt;
        if (!address) {
            // Kept in the file as it is, so that nothing is lost.
            TS_LOG(TS_WARNING, "Skipping an entry of " + TwPathToString(m_file) + " that is not a server login");
            m_unreadable.push_back(item);
            continue;
        }
        Entry entry;
        entry.login.address = *address;
        entry.login.keyFile = item.get(kKeyFile).asWxString();
        // A key file wins over the agent flag: an item holding both is read as a key-file login.
        entry.login.sshAgent = entry.login.keyFile.empty() && item.get(kSshAgent).asBool(false);
        entry.login.webAddress = item.get(kWebAddress).asWxString();
        // Non-empty: the secret is encrypted in the file; empty: it is in the keyring, or there is
        // none.
        entry.filePassword = item.get(kPassword).asString();
        // A missing value yields the default 4; an out-of-range value such as 12 is not applied,
        // so the login keeps the default 4.
        const auto connections = static_cast<int>(item.get(kConnections).asInteger(TwServerLogin::kDefaultConnections));
        if (connectionsInRange(connections)) entry.login.connections = connections;
        m_entries.push_back(std::move(entry));
    }
}

// Writes the given list rather than m_entries, so that callers can save a candidate list and adopt
// it only on success. Fields at their defaults are left out, and unreadable items are appended
// after all logins, so they move to the end of the file.
bool TwServerLogins::save(const std::vector<Entry>& entries, wxString* error) const {
    TwPlistValue root = TwPlistValue::array();
    for (const Entry& entry : entries) {
        TwPlistValue item = TwPlistValue::dictionary();
        item.set(kAddress, entry.login.address.url());
        if (!entry.login.keyFile.empty()) item.set(kKeyFile, entry.login.keyFile);
        if (entry.login.sshAgent) item.set(kSshAgent, TwPlistValue::boolean(true));
        if (!entry.login.webAddress.empty()) item.set(kWebAddress, entry.login.webAddress);
        if (!entry.filePassword.empty()) item.set(kPassword, TwPlistValue::string(entry.filePassword));
        if (entry.login.connections != TwServerLogin::kDefaultConnections)
            item.set(kConnections, TwPlistValue::integer(entry.login.connections));
        root.append(std::move(item));
    }
    for (const TwPlistValue& item : m_unreadable) root.append(item);
    std::error_code ec;
    // A failure to create the folder is ignored here; the write below then fails and reports it.
    fs::create_directories(m_file.parent_path(), ec);
    // Mode 0600 limits the file, which may hold encrypted passwords, to its owner.
    const TwWriteResult written = TwPlistWriteFile(m_file, root, 0600);
    if (!written)
        return fail(error, wxString::Format("Cannot save the server logins in %s: %s", TwPathToString(m_file),
                                            wxString::FromUTF8(written.error)));
    return true;
}

// Returns the first match; remember() replaces rather than adds on a match, so there is at most
// one.
const TwServerLogins::Entry* TwServerLogins::entryFor(const TwServerAddress& address) const {
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const Entry& entry) { return sameLogin(entry.login.address, address); });
    return it == m_entries.end() ? nullptr : &*it;
}

// An agent login carries no secret. A file password that cannot be decrypted leaves the password
// empty instead of failing, and the keyring is asked only when the file holds no password.
std::optional<TwServerLogin> TwServerLogins::find(const TwServerAddress& address) const {
    const Entry* entry = entryFor(address);
    if (!entry) return std::nullopt;
    TwServerLogin login = entry->login;
    if (login.sshAgent) return login;
    if (!entry->filePassword.empty()) {
        if (auto plain = TwPasswordCipher::decrypt(entry->filePassword, passwordKey()))
            login.password = wxString::FromUTF8(*plain);
    } else if (m_useKeyring) {
        if (auto stored = TwPasswordStore::load(address.origin(), address.user)) login.password = *stored;
    }
    return login;
}

// Checks the same places in the same order as find().
TwServerLogins::PasswordPlace TwServerLogins::passwordPlace(const TwServerAddress& address) const {
    const Entry* entry = entryFor(address);
    if (!entry || entry->login.sshAgent) return PasswordPlace::None;
    // A file password that no longer decrypts, for example after the password key setting changed,
    // reports Unreadable.
    if (!entry->filePassword.empty())
        return TwPasswordCipher::decrypt(entry->filePassword, passwordKey()) ? PasswordPlace::File
                                                                                 : PasswordPlace::Unreadable;
    // A key file may have no passphrase at all.
    if (!entry->login.keyFile.empty())
        return m_useKeyring && TwPasswordStore::load(address.origin(), address.user) ? PasswordPlace::Keyring
                                                                                     : PasswordPlace::None;
    // A password login with no file password is reported as Keyring without asking the keyring
    // whether it holds one; without a keyring, the password has nowhere to be, so it is
    // Unreadable.
    return m_useKeyring ? PasswordPlace::Keyring : PasswordPlace::Unreadable;
}

// Logins are copied from the entries, which never hold a password because remember() clears it
// before storing.
std::vector<TwServerLogin> TwServerLogins::all() const {
    std::vector<TwServerLogin> logins;
    for (const Entry& entry : m_entries) logins.push_back(entry.login);
    return logins;
}

// In order: refuse while the file is unreadable, check the login, normalise how it logs in, split
// off the secret, store the secret, save, and only then drop an outdated keyring secret.
bool TwServerLogins::remember(const TwServerLogin& login, wxString* error) {
    if (!m_loadError.empty()) return fail(error, m_loadError);
    Entry entry;
    entry.login = login;
    if (!connectionsInRange(login.connections)) return fail(error, connectionsRangeError());
    if (!login.webAddress.empty() && !isWebAddress(login.webAddress))
        return fail(error, "The web address must start with http:// or https:// and name a host: " + login.webAddress);
    const bool sftp = login.address.scheme == TwServerAddress::Scheme::Sftp;
    if (!login.keyFile.empty()) {
        if (!sftp) return fail(error, "A key file logs in to SFTP servers only; FTP servers take a password.");
        std::error_code ec;
        // A relative path is made absolute against the current working directory and normalised,
        // so "./keys/../id" is stored as "<cwd>/id" and keeps working when the working directory
        // changes later.
        const fs::path key = fs::absolute(TwStringToPath(login.keyFile), ec).lexically_normal();
        if (ec || !fs::is_regular_file(key, ec))
            return fail(error, "There is no key file " + login.keyFile);
        using Status = TwSshKeyFormat::PrivateKeyFile::Status;
        switch (TwSshKeyFormat::InspectPrivateKey(key).status) {
            case Status::Unreadable: return fail(error, "The key file " + login.keyFile + " cannot be read.");
            case Status::NotAPrivateKey:
                return fail(error, "The file " + login.keyFile +
                                       " holds no private key. Choose the private half of the key (the file "
                                       "without \".pub\").");
            case Status::Encrypted:
                if (login.password.empty())
                    return fail(error, "The key file " + login.keyFile +
                                           " is protected by a passphrase: the passphrase is needed.");
                break;
            case Status::Plain:
                // A passphrase given for an unencrypted key is dropped, so none is stored.
                entry.login.password.clear();  // nothing to unlock
                break;
        }
        entry.login.keyFile = TwPathToString(key);
        // A key file wins over the agent: the agent flag is cleared.
        entry.login.sshAgent = false;
    } else if (login.sshAgent) {
        if (!sftp) return fail(error, "The SSH agent logs in to SFTP servers only; FTP servers take a password.");
        // The agent logs in without a secret; a password given with it is dropped.
        entry.login.password.clear();
    } else if (login.password.empty()) {
        return fail(error, "A password or a key file is needed to log in to " + login.address.url());
    }
    // The password, or the key's passphrase: kept apart from the login.
    const wxString secret = entry.login.password;
    entry.login.password.clear();

    const TwServerAddress& address = login.address;
    const Entry* old = entryFor(address);
    // Decided before the entry is replaced. A key-file login without a passphrase also counts
    // here, because its filePassword is empty too.
    const bool oldInKeyring = old && !old->login.sshAgent && old->filePassword.empty() && m_useKeyring;
    bool inKeyring = false;
    // An agent login or an unencrypted key stores nothing, so filePassword stays empty and no
    // keyring call is made.
    if (!secret.empty()) {
        // A password the keyring would not take is stored encrypted, so it is not lost.
        inKeyring = m_useKeyring && TwPasswordStore::save(address.origin(), address.user, secret);
        if (!inKeyring) {
            // Reached when there is no keyring or the keyring refused the password; an empty
            // result from encrypt is reported as a missing key.
            entry.filePassword = TwPasswordCipher::encrypt(TwUtf8(secret), passwordKey());
            if (entry.filePassword.empty()) return fail(error, "The password cannot be stored: no key for stored passwords.");
        }
    }

    // The candidate list is saved first; m_entries changes only after the write succeeded.
    std::vector<Entry> entries = m_entries;
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return sameLogin(e.login.address, address); });
    if (it != entries.end())
        *it = entry;
    else
        entries.push_back(entry);
    if (!save(entries, error)) return false;
    m_entries = std::move(entries);
    // Runs only after the save. When the new secret went to the keyring, it was saved under the
    // same origin and user, so nothing is removed.
    if (oldInKeyring && !inKeyring) TwPasswordStore::remove(address.origin(), address.user);
    return true;
}

// Changes only the number of connections; the stored password is not touched.
bool TwServerLogins::setConnections(const TwServerAddress& address, int connections, wxString* error) {
    if (!m_loadError.empty()) return fail(error, m_loadError);
    if (!connectionsInRange(connections)) return fail(error, connectionsRangeError());
    std::vector<Entry> entries = m_entries;
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return sameLogin(e.login.address, address); });
    if (it == entries.end()) return fail(error, "There is no login for " + address.url());
    it->login.connections = connections;
    if (!save(entries, error)) return false;
    m_entries = std::move(entries);
    return true;
}

// Called after a publish, where a failure must not stop anything, so it is logged rather than
// returned.
void TwServerLogins::rememberSessionLimit(const TwServerAddress& address, int connections) {
    wxString error;
    if (!setConnections(address, connections, &error))
        TS_LOG(TS_WARNING, "Cannot remember the server's number of connections: " + error);
}

// Whether to remove from the keyring is read from `old` before the erase, because `old` points
// into m_entries, which the move below replaces.
bool TwServerLogins::forget(const TwServerAddress& address, wxString* error) {
    if (!m_loadError.empty()) return fail(error, m_loadError);
    const Entry* old = entryFor(address);
    if (!old) return fail(error, "There is no login for " + address.url());
    const bool inKeyring = !old->login.sshAgent && old->filePassword.empty() && m_useKeyring;
    std::vector<Entry> entries = m_entries;
    // Removes every match, of which there is at most one.
    std::erase_if(entries, [&](const Entry& e) { return sameLogin(e.login.address, address); });
    if (!save(entries, error)) return false;
    m_entries = std::move(entries);
    if (inKeyring) TwPasswordStore::remove(address.origin(), address.user);
    return true;
}
