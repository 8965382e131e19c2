/*
 * Turns a typed server address into a TwServerAddress and writes it back as text. parse trims the
 * input, accepts only sftp, ftps and ftp, and refuses queries, fragments and passwords. It
 * percent-decodes the user and the folder, checks the host as a name or a bracketed IPv6 address,
 * and cleans the folder to "/a/b/". A port equal to the scheme's default is stored as 0.
 * effectivePort fills that 0 back in for url, origin, folderUrl and protocol.
 */
#include "TwServerAddress.h"

#include "TwPercentEncoding.h"

#include <wx/intl.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// Sets the error only when the caller passed one. Callers pair it with the comma operator to
// return std::nullopt in one statement.
bool fail(wxString* error, const wxString& text) {
    if (error) *error = text;
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decodes UTF-8 text; none for a broken escape or bytes that are not
// UTF-8, so a name never changes between what the user typed and the server.
std::optional<wxString> decode(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // A '%' needs two hex digits after it: for "a%2" (size 3) at i=1, 1+2 >= 3 refuses, while
        // "%41" at i=0 passes.
        if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0) return std::nullopt;
        // Example: "%2F" gives 2*16+15 = 47, a '/'. In the path, decoding runs before cleanFolder,
        // so an encoded slash splits folders like a plain one.
        bytes += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 2;
    }
    const wxString decoded = wxString::FromUTF8(bytes.data(), bytes.size());
    // wxString::FromUTF8 yields an empty string for bytes that are not UTF-8, so an empty result
    // from non-empty bytes marks the failure.
    if (decoded.empty() && !bytes.empty()) return std::nullopt;
    return decoded;
}

bool hasControl(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

bool isHostName(const std::string& host) {
    for (const char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
    // Letters, digits, '.', '-' and '_' only, and never empty.
    return !host.empty();
}

bool isIpv6(const std::string& host) {
    for (const char c : host)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    // Dots are allowed for an embedded IPv4 tail; at least one colon is required, so a bare hex
    // word is refused.
    return host.find(':') != std::string::npos;
}

std::optional<int> portNumber(const std::string& text) {
    // Five digits at most keeps the int far from overflow before the range check; "0" and "70000"
    // are refused.
    if (text.empty() || text.size() > 5) return std::nullopt;
    int port = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

// The folder cleaned to "/a/b/": empty parts dropped, "." and ".." refused.
std::optional<wxString> cleanFolder(const wxString& decoded) {
    wxString folder = "/";
    size_t start = 0;
    // The <= also reads the part after the last slash. Example: "/a//b" splits into "", "a", "",
    // "b" and gives "/a/b/".
    while (start <= decoded.size()) {
        size_t slash = decoded.find('/', start);
        if (slash == wxString::npos) slash = decoded.size();
        const wxString part = decoded.substr(start, slash - start);
        if (part == "." || part == "..") return std::nullopt;
        if (!part.empty()) folder += part + "/";
        start = slash + 1;
    }
    return folder;
}

int defaultPort(TwServerAddress::Scheme scheme) { return scheme == TwServerAddress::Scheme::Sftp ? 22 : 21; }

}  // namespace

std::optional<TwServerAddress> TwServerAddress::parse(const wxString& input, wxString* error) {
    const std::string text(wxString(input).Trim(true).Trim(false).utf8_str());
    if (hasControl(text)) return fail(error, _("The address holds control characters.")), std::nullopt;
    const size_t schemeEnd = text.find("://");
    // With no "://", substr(0, npos) takes the whole text, which the next check refuses.
    const wxString schemeName = wxString::FromUTF8(text.substr(0, schemeEnd)).Lower();
    TwServerAddress address;
    if (schemeEnd == std::string::npos || (schemeName != "sftp" && schemeName != "ftps" && schemeName != "ftp"))
        return fail(error, _("Only sftp://, ftps:// and ftp:// addresses can be published to.")), std::nullopt;
    address.scheme = schemeName == "sftp" ? Scheme::Sftp : schemeName == "ftps" ? Scheme::Ftps : Scheme::Ftp;

    const std::string rest = text.substr(schemeEnd + 3);
    if (rest.find_first_of("?#") != std::string::npos)
        return fail(error, _("The address must not hold a query or a fragment (write \"?\" and \"#\" in folder "
                             "names as %3F and %23).")),
               std::nullopt;
    // The authority runs up to the first '/'. Without a path, the folder is the root "/".
    const size_t pathStart = rest.find('/');
    const std::string authority = rest.substr(0, pathStart);
    const std::string path = pathStart == std::string::npos ? std::string("/") : rest.substr(pathStart);

    // The last '@' separates user from host, so any earlier '@' stays part of the user text.
    const size_t at = authority.rfind('@');
    if (at == std::string::npos || at == 0)
        return fail(error, _("The address needs a user name, as in sftp://user@host/folder/.")), std::nullopt;
    const std::string userInfo = authority.substr(0, at);
    if (userInfo.find(':') != std::string::npos)
        return fail(error, _("The address must not hold a password: Folioset asks for it and keeps it in the "
                             "keyring.")),
               std::nullopt;
    const auto user = decode(userInfo);
    if (!user || user->empty() || hasControl(std::string(user->utf8_str())))
        return fail(error, _("The user name of the address cannot be read.")), std::nullopt;
    address.user = *user;

    std::string hostPort = authority.substr(at + 1);
    std::string portText;
    // A bracketed IPv6 host may only be followed by nothing or by ":port".
    if (!hostPort.empty() && hostPort.front() == '[') {
        const size_t close = hostPort.find(']');
        if (close == std::string::npos) return fail(error, _("The server's name cannot be read.")), std::nullopt;
        const std::string after = hostPort.substr(close + 1);
        if (!after.empty() && after.front() != ':')
            return fail(error, _("The server's name cannot be read.")), std::nullopt;
        if (!after.empty()) portText = after.substr(1);
        hostPort = hostPort.substr(1, close - 1);
        if (!isIpv6(hostPort)) return fail(error, _("The server's name cannot be read.")), std::nullopt;
    } else {
        // Without brackets, the first colon starts the port, so an unbracketed IPv6 address ends
        // up with a port text that is not a number and is refused.
        const size_t colon = hostPort.find(':');
        if (colon != std::string::npos) {
            portText = hostPort.substr(colon + 1);
            hostPort = hostPort.substr(0, colon);
        }
        if (!isHostName(hostPort)) return fail(error, _("The server's name cannot be read.")), std::nullopt;
    }
    address.host = wxString::FromUTF8(hostPort).Lower();
    if (!portText.empty() || authority.back() == ':') {
        const auto port = portNumber(portText);
        if (!port) return fail(error, _("The port must be a number from 1 to 65535.")), std::nullopt;
        address.port = *port;
    }

    const auto decodedPath = decode(path);
    const auto folder = decodedPath ? cleanFolder(*decodedPath) : std::nullopt;
    if (!folder || hasControl(std::string(folder->utf8_str())))
        return fail(error, _("The folder of the address cannot be used (no \".\" or \"..\" parts, no control "
                             "characters).")),
               std::nullopt;
    address.folder = *folder;
    if (address.port == defaultPort(address.scheme)) address.port = 0;
    return address;
}

int TwServerAddress::effectivePort() const { return port ? port : defaultPort(scheme); }

namespace {

const char* schemeText(TwServerAddress::Scheme scheme) {
    switch (scheme) {
        case TwServerAddress::Scheme::Sftp:
            return "sftp";
        case TwServerAddress::Scheme::Ftps:
            return "ftps";
        case TwServerAddress::Scheme::Ftp:
            break;
    }
    return "ftp";
}

// A host holding ':' is IPv6 and gets its brackets back.
wxString hostText(const wxString& host) { return host.Contains(":") ? "[" + host + "]" : host; }

}  // namespace

wxString TwServerAddress::url() const {
    // The user keeps only unreserved characters unencoded; the folder also keeps its slashes.
    wxString text = wxString(schemeText(scheme)) + "://" + TwPercentEncode(user, "-._~") + "@" + hostText(host);
    if (port) text << ":" << port;
    return text + TwPercentEncode(folder, "-._~/");
}

// Always names the effective port and leaves out the user and the folder.
wxString TwServerAddress::origin() const {
    return wxString(schemeText(scheme)) + "://" + hostText(host) + wxString::Format(":%d", effectivePort());
}

wxString TwServerAddress::folderUrl() const {
    // Only implicit TLS has a URL scheme of its own; explicit TLS is FTP
    // with the job's protocol asking for TLS.
    const char* jobScheme = protocol() == PROTO_SFTP ? "sftp" : protocol() == PROTO_FTPS_IMPLICIT ? "ftps" : "ftp";
    return wxString(jobScheme) + "://" + hostText(host) + wxString::Format(":%d", effectivePort()) +
           TwPercentEncode(folder, "-._~/");
}

TwProtocol TwServerAddress::protocol() const {
    switch (scheme) {
        case Scheme::Sftp:
            return PROTO_SFTP;
        case Scheme::Ftps:
            return effectivePort() == 990 ? PROTO_FTPS_IMPLICIT : PROTO_FTPS_EXPLICIT_TLS;
        case Scheme::Ftp:
            break;
    }
    return PROTO_FTP;
}
