// server add, servers, server remove: the remembered logins for publishing
// to the user's own server.
#include "CliCommand.h"
#include "ObjectStorePublish.h"
#include "PasswordInput.h"
#include "ServerPublish.h"
#include "TwText.h"

#include "TwServerLogins.h"

#include <algorithm>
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

int runServerAdd(cli::Context& context) {
    constexpr const char* kUsage = "server add URL [--key FILE] [--web-address URL]   (password on standard input)";
    if (std::any_of(context.args.begin(), context.args.end(), cli::isObjectStoreArgument))
        return cli::addObjectStore(context);
    std::vector<std::string> args = context.args;
    std::string keyFile, webAddress;
    if (!cli::takeOptionIfGiven(args, "--key", keyFile) || !cli::takeOptionIfGiven(args, "--web-address", webAddress) ||
        args.size() != 1 || args[0].rfind("--", 0) == 0)
        return usage(context, kUsage);
    const auto address = cli::serverAddressArgument(context, args[0]);
    if (!address) return cli::kUsage;
    if (!keyFile.empty() && address->scheme != TwServerAddress::Scheme::Sftp) {
        context.err << "folioset-cli: --key is for sftp:// servers; FTP servers take a password\n";
        return cli::kUsage;
    }
    if (!webAddress.empty() && !TwServerLogins::isWebAddress(wxString::FromUTF8(webAddress))) {
        context.err << "folioset-cli: the web address must start with http:// or https:// and name a host\n";
        return cli::kUsage;
    }
    TwServerLogins* logins = cli::serverLogins(context);
    if (!logins) return cli::kFailed;
    TwServerLogin login{*address, wxString::FromUTF8(keyFile), wxString::FromUTF8(webAddress), wxString()};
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
        context.out << "\n";
    }
    return cli::listObjectStores(context);
}

int runServerRemove(cli::Context& context) {
    if (context.args.size() != 1) return usage(context, "server remove URL");
    if (cli::isObjectStoreArgument(context.args[0])) return cli::removeObjectStore(context);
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

FOLIOSET_CLI_COMMAND("server add",
                     "URL [--key FILE] [--web-address URL] | s3://BUCKET/PREFIX/ --endpoint URL --region R "
                     "--access-key ID [--public]",
                     "remember a login for sftp://, ftps:// or ftp:// (password on stdin, or an SFTP key file), or "
                     "for S3-compatible storage (secret on stdin)",
                     runServerAdd, cli::Access::Changes);
FOLIOSET_CLI_COMMAND("servers", "", "list the remembered server logins and where their passwords are kept",
                     runServers);
FOLIOSET_CLI_COMMAND("server remove", "URL", "forget the login for a server (its password too)", runServerRemove,
                     cli::Access::Changes);
