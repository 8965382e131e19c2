// What Folioset remembers to log in to a server: one login per server
// (scheme, host, port) and user name.
#pragma once

#include "TwServerAddress.h"

struct TwServerLogin {
    TwServerAddress address;  // its folder is where `server add` pointed
    wxString keyFile;         // SFTP: a private key file in place of a password
    wxString webAddress;      // optional http(s) address where the folder is seen
    // The password, or with a key file the key's passphrase (may be empty);
    // in memory only, never written with the login.
    wxString password;
    bool sshAgent = false;  // SFTP: the keys of the running ssh-agent, when no key file is named

    // Logs in with a key (file or agent), not a password.
    bool logsInWithKey() const { return !keyFile.empty() || sshAgent; }
    // Transfers at once; lowered when the server refused more sessions.
    int connections = kDefaultConnections;

    static constexpr int kDefaultConnections = 4;
    static constexpr int kMinConnections = 1;
    static constexpr int kMaxConnections = 8;
};
