// What Folioset remembers to log in to a server: one login per server
// (scheme, host, port) and user name.
#pragma once

#include "TwServerAddress.h"

struct TwServerLogin {
    TwServerAddress address;  // its folder is where `server add` pointed
    wxString keyFile;         // SFTP: a private key file in place of a password
    wxString webAddress;      // optional http(s) address where the folder is seen
    wxString password;        // in memory only, never written with the login
    // Transfers at once; lowered when the server refused more sessions.
    int connections = kDefaultConnections;

    static constexpr int kDefaultConnections = 4;
    static constexpr int kMinConnections = 1;
    static constexpr int kMaxConnections = 8;
};
