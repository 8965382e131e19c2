// server add, server set, servers, server remove: the remembered logins for
// publishing to the user's own server.
#include "CliCommand.h"
#include "PasswordInput.h"
#include "ServerPublish.h"
#include "TwText.h"

#include "TwNumbers.h"
#include "TwServerLogins.h"

#include <optional>
#include <ostream>

namespace {

int usage(cli::Context& context, const char* text) {
    context.err << "usage: folioset-cli " << text << "\n";
    return cli::kUsage;
}

std::string howLoggedIn(const TwServerLogins& logins, const TwServerLogin& login) {
    switch (logins.passwordPlace(login.address)) {
        case TwServerLogins::PasswordPlace::None: return "key " + TwUtf8(login.keyFile);
        case TwServerLogins::PasswordPlace::Keyring: return "password in the keyring";
        case TwServerLogins::PasswordPlace::File: return "password in servers.xml, encrypted";
        case TwServerLogins::PasswordPlace::Unreadable: break;
    }
    return "password unreadable (add the server again)";
}

// 1 to 8, or nothing with a message.
std::optional<int> connectionsArgument(cli::Context& context, const std::string& text) {
    const auto number = TwParseInteger(text);
    if (!number || *number < TwServerLogin::kMinConnections || *number > TwServerLogin::kMaxConnections) {
        context.err << "folioset-cli: the number of connections must be " << TwServerLogin::kMinConnections << " to "
                    << TwServerLogin::kMaxConnections << ", not \"" << text << "\"\n";
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

int runServerAdd(cli::Context& context) {
    constexpr const char* kUsage =
        "server add URL [--key FILE] [--web-address URL] [--connections N] [--allow-plain-ftp]   (password on "
        "standard input)";
    std::vector<std::string> args = context.args;
    std::string keyFile, webAddress, connections;
    const bool plainFtpAllowed = cli::takeFlag(args, "--allow-plain-ftp");
    if (!cli::takeOptionIfGiven(args, "--key", keyFile) || !cli::takeOptionIfGiven(args, "--web-address", webAddress) ||
        !cli::takeOptionIfGiven(args, "--connections", connections) || args.size() != 1 || args[0].rfind("--", 0) == 0)
        return usage(context, kUsage);
    const auto address = cli::serverAddressArgument(context, args[0]);
    if (!address) return cli::kUsage;
    std::optional<int> connectionCount;
    if (!connections.empty() && !(connectionCount = connectionsArgument(context, connections))) return cli::kUsage;
    if (!keyFile.empty() && address->scheme != TwServerAddress::Scheme::Sftp) {
        context.err << "folioset-cli: --key is for sftp:// servers; FTP servers take a password\n";
        return cli::kUsage;
    }
    if (!webAddress.empty() && !TwServerLogins::isWebAddress(wxString::FromUTF8(webAddress))) {
        context.err << "folioset-cli: the web address must start with http:// or https:// and name a host\n";
        return cli::kUsage;
    }
    if (address->scheme == TwServerAddress::Scheme::Ftp && !plainFtpAllowed) {
        context.err << "folioset-cli: ftp:// sends the password and every file unencrypted, so anyone on the way can "
                       "read them; use sftp:// or ftps:// if the server offers it, or add --allow-plain-ftp to use "
                       "plain FTP anyway\n";
        return cli::kUsage;
    }
    TwServerLogins* logins = cli::serverLogins(context);
    if (!logins) return cli::kFailed;
    TwServerLogin login{*address, wxString::FromUTF8(keyFile), wxString::FromUTF8(webAddress), wxString()};
    // A login added again keeps what its server taught about connections.
    const auto known = logins->find(*address);
    login.connections = connectionCount.value_or(known ? known->connections : TwServerLogin::kDefaultConnections);
    if (keyFile.empty()) {
        login.password = wxString::FromUTF8(cli::readPassword(context));
        if (login.password.empty()) {
            context.err << "folioset-cli: a password is needed (or --key FILE for an sftp:// server)\n";
            return cli::kUsage;
        }
    }
    wxString error;
    if (!logins->remember(login, &error)) {
        context.err << "folioset-cli: " << TwUtf8(error) << "\n";
        return cli::kFailed;
    }
    context.out << "remembered " << TwUtf8(address->url()) << ": " << howLoggedIn(*logins, *logins->find(*address))
                << "\n";
    return cli::kOk;
}

int runServers(cli::Context& context) {
    if (!context.args.empty()) return usage(context, "servers");
    const TwServerLogins* logins = cli::serverLogins(context);
    if (!logins) return cli::kFailed;
    for (const TwServerLogin& login : logins->all()) {
        context.out << TwUtf8(login.address.url()) << "\t" << howLoggedIn(*logins, login);
        if (!login.webAddress.empty()) context.out << "\t" << TwUtf8(login.webAddress);
        if (login.connections != TwServerLogin::kDefaultConnections)
            context.out << "\t" << login.connections << (login.connections == 1 ? " connection" : " connections");
        context.out << "\n";
    }
    return cli::kOk;
}

int runServerSet(cli::Context& context) {
    if (context.args.size() != 3 || context.args[1] != "connections")
        return usage(context, "server set URL connections N");
    const auto address = cli::serverAddressArgument(context, context.args[0]);
    if (!address) return cli::kUsage;
    const auto connections = connectionsArgument(context, context.args[2]);
    if (!connections) return cli::kUsage;
    TwServerLogins* logins = cli::serverLogins(context);
    if (!logins) return cli::kFailed;
    wxString error;
    if (!logins->setConnections(*address, *connections, &error)) {
        context.err << "folioset-cli: " << TwUtf8(error) << "\n";
        return cli::kFailed;
    }
    context.out << TwUtf8(address->url()) << ": " << *connections
                << (*connections == 1 ? " connection" : " connections") << " at once\n";
    return cli::kOk;
}

int runServerRemove(cli::Context& context) {
    if (context.args.size() != 1) return usage(context, "server remove URL");
    const auto address = cli::serverAddressArgument(context, context.args[0]);
    if (!address) return cli::kUsage;
    TwServerLogins* logins = cli::serverLogins(context);
    if (!logins) return cli::kFailed;
    wxString error;
    if (!logins->forget(*address, &error)) {
        context.err << "folioset-cli: " << TwUtf8(error) << "\n";
        return cli::kFailed;
    }
    context.out << "forgot the login " << TwUtf8(address->user) << " at " << TwUtf8(address->origin()) << "\n";
    return cli::kOk;
}

}  // namespace

FOLIOSET_CLI_COMMAND("server add", "URL [--key FILE] [--web-address URL] [--connections N] [--allow-plain-ftp]",
                     "remember a login for sftp://, ftps:// or ftp:// (password on stdin, or an SFTP key file); "
                     "N transfers at once, 1 to 8 (4)",
                     runServerAdd, cli::Access::Changes);
FOLIOSET_CLI_COMMAND("server set", "URL connections N",
                     "change how many transfers at once (1 to 8) go to a remembered server", runServerSet,
                     cli::Access::Changes);
FOLIOSET_CLI_COMMAND("servers", "", "list the remembered server logins and where their passwords are kept",
                     runServers);
FOLIOSET_CLI_COMMAND("server remove", "URL", "forget the login for a server (its password too)", runServerRemove,
                     cli::Access::Changes);
