// Publishing a generated site to the user's own server from the command
// line: the address and login it goes to, and the upload with its status
// lines, the host-key question and the site's address at the end.
#pragma once

#include "CliCommand.h"

#include "TwServerLogin.h"

#include <atomic>
#include <optional>
#include <string>

class TwServerLogins;

namespace cli {

// An address typed by the user; none, with the reason printed, when it is not one.
std::optional<TwServerAddress> serverAddressArgument(Context& context, const std::string& text);
// The remembered logins; none, with the reason printed, when servers.xml cannot be read.
TwServerLogins* serverLogins(Context& context);
// "SHA256:" and 43 Base64 characters, as ssh-keygen -l shows a key.
bool isHostKeyFingerprint(const std::string& text);

struct ServerTarget {
    TwServerLogin login;
    TwServerAddress address;    // the site's folder on the server
    std::string acceptHostKey;  // a fingerprint to trust when the server offers exactly it
    bool overwrite = false;     // a first publish replaces files of the site's names already there
    bool verify = false;        // the server's folder is checked against the manifest first
};

// Where a site goes: the one-run address, else its publishTo setting, with
// the remembered login. None, with what to do printed, when either is missing.
std::optional<ServerTarget> serverTarget(Context& context, const std::optional<TwServerAddress>& oneRun,
                                         const wxString& publishTo, const std::string& acceptHostKey);

// Uploads the site's folder; `interrupted` cancels. An exit code.
int publishToServer(Context& context, const ServerTarget& target, const wxString& folder,
                    const std::atomic<bool>& interrupted);

}  // namespace cli
