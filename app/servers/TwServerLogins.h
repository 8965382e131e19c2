// Remembered server logins: servers.xml in the data folder (atomic write,
// mode 0600), one entry per origin + user. Passwords live in the desktop
// keyring (keyed by the address's origin and the user) or, where no keyring
// runs, encrypted with the password key setting in servers.xml, as for the
// hosting-service accounts. A key-file login keeps the key file's absolute
// path, and its passphrase where the key has one, kept like a password; an
// agent login keeps neither.
//
// A servers.xml that cannot be read is kept as it is: the logins are then
// read-only and every change reports loadError().
#pragma once

#include "TwPlist.h"
#include "TwServerLogin.h"

#include <filesystem>
#include <optional>
#include <vector>

class TwServerLogins {
public:
    // The data folder's servers.xml, loaded on first use; the keyring when one runs.
    static TwServerLogins& shared();
    // Reads servers.xml again from the current data folder (--data-dir, tests).
    static void reloadShared();

    TwServerLogins(std::filesystem::path file, bool useKeyring);

    // Empty when servers.xml was read (or is not there yet).
    const wxString& loadError() const { return m_loadError; }

    // By origin + user, with the password (none when it cannot be read).
    std::optional<TwServerLogin> find(const TwServerAddress& address) const;
    // Adds or replaces the login for its origin + user and saves. Checks the
    // key file (SFTP only, an existing private key file) and the web address
    // (http or https); the password is needed unless a key file or the
    // agent logs in, the passphrase when the key file is protected by one.
    bool remember(const TwServerLogin& login, wxString* error);
    // Changes the login's number of connections (1 to 8) and saves; false
    // with a reason as for forget().
    bool setConnections(const TwServerAddress& address, int connections, wxString* error);
    // A publish found that the server takes only `connections` at once: the
    // login keeps the number (a failure to save is logged).
    void rememberSessionLimit(const TwServerAddress& address, int connections);
    // False with a reason when there is no such login or it cannot be saved.
    bool forget(const TwServerAddress& address, wxString* error);
    // Every login, in the order remembered, without passwords.
    std::vector<TwServerLogin> all() const;

    enum class PasswordPlace { None, Keyring, File, Unreadable };
    // Where the login's password or key passphrase is kept (None when it
    // has none).
    PasswordPlace passwordPlace(const TwServerAddress& address) const;

    static bool passwordsInKeyring();

    // Whether an ssh-agent runs for this session (SSH_AUTH_SOCK names a socket).
    static bool sshAgentRuns();

    // Whether `text` is an http:// or https:// address with a host.
    static bool isWebAddress(const wxString& text);

private:
    struct Entry {
        TwServerLogin login;       // without the password
        std::string filePassword;  // encrypted, as stored in servers.xml; empty: in the keyring
    };

    void load();
    bool save(const std::vector<Entry>& entries, wxString* error) const;
    const Entry* entryFor(const TwServerAddress& address) const;

    std::filesystem::path m_file;
    bool m_useKeyring;
    std::vector<Entry> m_entries;
    std::vector<TwPlistValue> m_unreadable;  // entries written back as they were read
    wxString m_loadError;
};
