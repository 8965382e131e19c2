/*
 * Turns a typed address, or a site's publishTo, into a server address with its remembered login,
 * and prints why and what to run whenever a step fails. It also checks the form of a host-key
 * fingerprint.
 */
#include "ServerPublish.h"
#include "TwText.h"

#include "TwServerLogins.h"

#include <algorithm>
#include <cctype>
#include <ostream>

namespace cli {

namespace {
}  // namespace

// On a parse failure it prints the reason, and the empty optional goes back to the caller as it
// is.
std::optional<TwServerAddress> serverAddressArgument(Context& context, const std::string& text) {
    wxString why;
    auto address = TwServerAddress::parse(wxString::FromUTF8(text), &why);
    if (!address) context.err << "folioset-cli: \"" << text << "\" is not a server address: " << TwUtf8(why) << "\n";
    return address;
}

// The shared store is returned only when it loaded without error; otherwise its load error is
// printed and null is returned.
TwServerLogins* serverLogins(Context& context) {
    TwServerLogins& logins = TwServerLogins::shared();
    if (logins.loadError().empty()) return &logins;
    context.err << "folioset-cli: " << TwUtf8(logins.loadError()) << "\n";
    return nullptr;
}

bool isHostKeyFingerprint(const std::string& text) {
    constexpr std::string_view kPrefix = "SHA256:";
    // It must be exactly 7 + 43 = 50 characters, starting with "SHA256:".
    if (text.size() != kPrefix.size() + 43 || text.rfind(kPrefix, 0) != 0) return false;
    // Only letters, digits, '+' and '/' may follow, so a trailing '=' or a 42-character tail
    // fails.
    return std::all_of(text.begin() + kPrefix.size(), text.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '/'; });
}

std::optional<ServerTarget> serverTarget(Context& context, const std::optional<TwServerAddress>& oneRun,
                                         const wxString& publishTo, const std::string& acceptHostKey) {
    // The one-run address wins; publishTo is parsed only when there is none, and its message
    // points at site set.
    std::optional<TwServerAddress> address = oneRun;
    if (!address) {
        wxString why;
        address = TwServerAddress::parse(publishTo, &why);
        if (!address) {
            context.err << "folioset-cli: the site's publishTo \"" << TwUtf8(publishTo)
                        << "\" is not a server address: " << TwUtf8(why)
                        << "; change it with: folioset-cli site set NAME publishTo URL\n";
            return std::nullopt;
        }
    }
    const TwServerLogins* logins = serverLogins(context);
    if (!logins) return std::nullopt;
    const auto login = logins->find(*address);
    if (!login) {
        context.err << "folioset-cli: there is no login for " << TwUtf8(address->user) << " at "
                    << TwUtf8(address->origin()) << "; add it with: folioset-cli server add " << TwUtf8(address->url())
                    << "\n";
        return std::nullopt;
    }
    // A key login needs no password; a password login whose password came back empty is refused.
    if (!login->logsInWithKey() && login->password.empty()) {
        context.err << "folioset-cli: the password for " << TwUtf8(address->user) << " at " << TwUtf8(address->origin())
                    << " cannot be read; add the server again: folioset-cli server add " << TwUtf8(address->url())
                    << "\n";
        return std::nullopt;
    }
    // overwrite and verify keep their defaults of false for the caller to set.
    ServerTarget target;
    target.login = *login;
    target.address = *address;
    target.acceptHostKey = acceptHostKey;
    return target;
}

}  // namespace cli
