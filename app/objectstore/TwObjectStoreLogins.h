// Remembered object-storage logins: objectstores.xml in the data folder
// (atomic write, mode 0600), one entry per s3://bucket/prefix/ with its
// endpoint, region, addressing, access key ID, web address and whether the
// site is made public. Secrets live in the desktop keyring (keyed by the
// endpoint and the access key ID) or, where no keyring runs, encrypted with
// the password key setting in the file, as for servers and accounts.
//
// A file that cannot be read is kept as it is: the logins are then
// read-only and every change reports loadError().
#pragma once

#include "TwObjectStoreLogin.h"
#include "TwPlist.h"

#include <filesystem>
#include <optional>
#include <vector>

class TwObjectStoreLogins {
public:
    // The data folder's objectstores.xml, loaded on first use; the keyring when one runs.
    static TwObjectStoreLogins& shared();
    static void reloadShared();

    TwObjectStoreLogins(std::filesystem::path file, bool useKeyring);

    const wxString& loadError() const { return m_loadError; }

    // By bucket and prefix, with the secret (empty when it cannot be read).
    std::optional<TwObjectStoreLogin> find(const TwObjectStoreAddress& address) const;
    // Adds or replaces the login for its bucket and prefix and saves it;
    // the access key ID and the secret are needed.
    bool remember(const TwObjectStoreLogin& login, wxString* error);
    bool forget(const TwObjectStoreAddress& address, wxString* error);
    // Every login, in the order remembered, without secrets.
    std::vector<TwObjectStoreLogin> all() const;

    enum class SecretPlace { Keyring, File, Unreadable };
    SecretPlace secretPlace(const TwObjectStoreAddress& address) const;

private:
    struct Entry {
        TwObjectStoreLogin login;  // without the secret
        std::string fileSecret;    // encrypted; empty: in the keyring
    };

    void load();
    bool save(const std::vector<Entry>& entries, wxString* error) const;
    const Entry* entryFor(const TwObjectStoreAddress& address) const;
    bool secretShared(const Entry& entry) const;  // another entry uses the same keyring item

    std::filesystem::path m_file;
    bool m_useKeyring;
    std::vector<Entry> m_entries;
    std::vector<TwPlistValue> m_unreadable;
    wxString m_loadError;
};
