// What Folioset remembers to log in to a server: one login per server
// (scheme, host, port) and user name.
#pragma once

#include "TwServerAddress.h"

struct TwServerLogin {
    TwServerAddress address;  // its folder is where `server add` pointed
    wxString keyFile;         // SFTP: a private key file in place of a password
    wxString webAddress;      // optional http(s) address where the folder is seen
    wxString password;        // in memory only, never written with the login
};
