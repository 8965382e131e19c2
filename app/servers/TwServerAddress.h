// A server a site can be published to, as the user writes it:
// "sftp://user@host[:port]/folder/", "ftps://..." (FTP with explicit TLS;
// port 990 means implicit TLS) or "ftp://...". The address never holds a
// password: passwords live in the keyring, key files in the login.
#pragma once

#include "TwTransferTypes.h"

#include <wx/string.h>

#include <optional>

struct TwServerAddress {
    enum class Scheme { Sftp, Ftps, Ftp };

    Scheme scheme = Scheme::Sftp;
    wxString user;
    wxString host;    // a name, an IPv4 address or an IPv6 address without brackets
    int port = 0;     // 0: the scheme's default
    wxString folder;  // decoded; starts and ends with "/"; "/~/..." is the login's home

    // None, with the reason in `error`, when `text` is not such an address.
    static std::optional<TwServerAddress> parse(const wxString& text, wxString* error = nullptr);

    int effectivePort() const;
    // The canonical form: lower-case scheme, the port only when it is not
    // the default, the folder percent-encoded.
    wxString url() const;
    // "scheme://host:port": what a password and a host key belong to.
    wxString origin() const;
    // The folder's address without the user, for the transfer engine's
    // jobs ("sftp://host:port/folder/", percent-encoded).
    wxString folderUrl() const;
    TwProtocol protocol() const;

    bool operator==(const TwServerAddress&) const = default;
};
