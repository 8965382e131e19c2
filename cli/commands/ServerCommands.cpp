// server add, server set, servers, server remove: the remembered logins for
// publishing to the user's own server.
#include "CliCommand.h"
#include "ObjectStorePublish.h"
#include "PasswordInput.h"
#include "ServerPublish.h"
#include "TwText.h"

#include "TwDataFolder.h"
#include "TwNumbers.h"
#include "TwServerLogins.h"
#include "TwSshKeyFormat.h"

#include <algorithm>
#include <optional>
#include <ostream>

namespace {

// Prints the given usage text to stderr and returns cli::kUsage, so callers can return its result
// directly.
int usage(cli::Context& context, const char* text) {
    context.err << "usage: folioset-cli " << text << "\n";
    return cli::kUsage;
}

// Describes how a remembered login authenticates, for the add and list output. An SSH agent login
// wins outright. Otherwise the secret is called a passphrase when a key file is set and a password
// when not, and passwordPlace tells where it is kept. A password login whose place is None yields
// an empty text.
std::string howLoggedIn(const TwServerLogins& logins, const TwServerLogin& login) {
    if (login.sshAgent) return "keys of the SSH agent";
    const std::string secret = login.keyFile.empty() ? "password" : "passphrase";
    std::string how;
    switch (logins.passwordPlace(login.address)) {
        case TwServerLogins::PasswordPlace::None: break;
        case TwServerLogins::PasswordPlace::Keyring: how = secret + " in the keyring"; break;
        case TwServerLogins::PasswordPlace::File: how = secret + " in servers.xml, encrypted"; break;
        case TwServerLogins::PasswordPlace::Unreadable: how = secret + " unreadable (add the server again)"; break;
    }
    // A key without a passphrase lists as the key alone, as it always has.
    if (login.keyFile.empty()) return how;
    // With a key file the text reads, for example, "key id_ed25519, passphrase in the keyring", or
    // names the key alone when no passphrase is stored.
    return "key " + TwUtf8(login.keyFile) + (how.empty() ? "" : ", " + how);
}

// The secret the login needs, read from standard input: the key's
// passphrase when it has one, the password unless a key logs in. An sftp://
// login without a password uses the SSH agent when one runs.
bool readSecret(cli::Context& context, TwServerLogin& login) {
    // An agent login needs no secret, so nothing is read from standard input.
    if (login.sshAgent) return true;
    if (!login.keyFile.empty()) {
        const auto key = TwSshKeyFormat::InspectPrivateKey(TwStringToPath(login.keyFile));
        // Only a key that the inspector reports as encrypted is asked for a passphrase. A key with
        // any other status passes without a prompt, and its password stays empty.
        if (key.status != TwSshKeyFormat::PrivateKeyFile::Status::Encrypted) return true;
        login.password = wxString::FromUTF8(cli::readPassword(context, "Passphrase for " + TwUtf8(login.keyFile) + ": "));
        if (login.password.empty()) {
            context.err << "folioset-cli: the key " << TwUtf8(login.keyFile)
                        << " is protected by a passphrase: give it on standard input\n";
            return false;
        }
        return true;
    }
    const bool agent = login.address.scheme == TwServerAddress::Scheme::Sftp && TwServerLogins::sshAgentRuns();
    login.password = wxString::FromUTF8(
        cli::readPassword(context, agent ? "Password (empty: the SSH agent's keys): " : "Password: "));
    // Leaving the password empty at the agent prompt sets sshAgent, which the failure check below
    // and howLoggedIn then see.
    if (login.password.empty() && agent) login.sshAgent = true;
    if (login.password.empty() && !login.sshAgent) {
        context.err << "folioset-cli: a password is needed (or --key FILE or --agent for an sftp:// server)\n";
        return false;
    }
    return true;
}

// 1 to 8, or nothing with a message.
std::optional<int> connectionsArgument(cli::Context& context, const std::string& text) {
    const auto number = TwParseInteger(text);
    // Rejects text that does not parse and any number outside the login's limits. The message
    // names both limits and echoes the text as given.
    if (!number || *number < TwServerLogin::kMinConnections || *number > TwServerLogin::kMaxConnections) {
        context.err << "folioset-cli: the number of connections must be " << TwServerLogin::kMinConnections << " to "
                    << TwServerLogin::kMaxConnections << ", not \"" << text << "\"\n";
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

// Adds or replaces a server login. Flags and options are removed from a copy of the arguments,
// which must leave exactly one URL. Every check on the URL, key, agent, web address and plain FTP
// runs before readSecret, so a refused command never asks for a secret.
int runServerAdd(cli::Context& context) {
    constexpr const char* kUsage =
        "server add URL [--key FILE | --agent] [--web-address URL] [--connections N] [--allow-plain-ftp]   (password "
        "or key passphrase on standard input)";
    // If any argument is recognised as an object store, the whole command goes to the object store
    // path before anything else is parsed.
    if (std::any_of(context.args.begin(), context.args.end(), cli::isObjectStoreArgument))
        return cli::addObjectStore(context);
    std::vector<std::string> args = context.args;
    std::string keyFile, webAddress, connections;
    const bool plainFtpAllowed = cli::takeFlag(args, "--allow-plain-ftp");
    const bool agent = cli::takeFlag(args, "--agent");
    // Refused when an option lacks its value, when anything but one positional argument remains,
    // when that argument starts with "--", or when --agent and --key are both given.
    if (!cli::takeOptionIfGiven(args, "--key", keyFile) || !cli::takeOptionIfGiven(args, "--web-address", webAddress) ||
        !cli::takeOptionIfGiven(args, "--connections", connections) || args.size() != 1 || args[0].rfind("--", 0) == 0 ||
        (agent && !keyFile.empty()))
        return usage(context, kUsage);
    const auto address = cli::serverAddressArgument(context, args[0]);
    if (!address) return cli::kUsage;
    std::optional<int> connectionCount;
    // An empty count string means none was given. A count that was given but fails the range check
    // stops here.
    if (!connections.empty() && !(connectionCount = connectionsArgument(context, connections))) return cli::kUsage;
    if (!keyFile.empty() && address->scheme != TwServerAddress::Scheme::Sftp) {
        context.err << "folioset-cli: --key is for sftp:// servers; FTP servers take a password\n";
        return cli::kUsage;
    }
    if (agent && address->scheme != TwServerAddress::Scheme::Sftp) {
        context.err << "folioset-cli: --agent is for sftp:// servers; FTP servers take a password\n";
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
    // The login starts with an empty password, which readSecret fills in or replaces with the
    // agent.
    TwServerLogin login{*address, wxString::FromUTF8(keyFile), wxString::FromUTF8(webAddress), wxString()};
    login.sshAgent = agent;
    // A login added again keeps what its server taught about connections.
    const auto known = logins->find(*address);
    // An explicit --connections wins. Otherwise an existing login for the same address keeps its
    // count, and a new address gets the default. For example, re-adding a login that had 2
    // connections keeps 2.
    login.connections = connectionCount.value_or(known ? known->connections : TwServerLogin::kDefaultConnections);
    if (!readSecret(context, login)) return cli::kUsage;
    wxString error;
    if (!logins->remember(login, &error)) {
        context.err << "folioset-cli: " << TwUtf8(error) << "\n";
        return cli::kFailed;
    }
    // Reads the login back from the store after remember, so the output shows where the secret was
    // kept.
    context.out << "remembered " << TwUtf8(address->url()) << ": " << howLoggedIn(*logins, *logins->find(*address))
                << "\n";
    return cli::kOk;
}

// Lists one tab-separated line per server login: the URL and how it logs in, then the web address
// only when set and the connection count only when it differs from the default. Object stores are
// listed after the logins.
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
    return cli::listObjectStores(context);
}

// Accepts only the form URL connections N. The address and the count are both checked before the
// login store is opened.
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

// An object store argument goes to its own removal. Any other argument is parsed as a server
// address and forgotten in the login store.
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
    // The confirmation names the address's user and origin rather than the full URL.
    context.out << "forgot the login " << TwUtf8(address->user) << " at " << TwUtf8(address->origin()) << "\n";
    return cli::kOk;
}

}  // namespace

FOLIOSET_CLI_COMMAND("server add",
                     "URL [--key FILE | --agent] [--web-address URL] [--connections N] [--allow-plain-ftp] | "
                     "s3://BUCKET/PREFIX/ --endpoint URL --region R --access-key ID [--public]",
                     "remember a login for sftp://, ftps:// or ftp:// (password on stdin, or an SFTP key file and "
                     "its passphrase, or the SSH agent's keys; N transfers at once, 1 to 8 (4)), or for "
                     "S3-compatible storage (secret on stdin)",
                     runServerAdd, cli::Access::Changes);
FOLIOSET_CLI_COMMAND("server set", "URL connections N",
                     "change how many transfers at once (1 to 8) go to a remembered server", runServerSet,
                     cli::Access::Changes);
FOLIOSET_CLI_COMMAND("servers", "", "list the remembered server logins and where their passwords are kept",
                     runServers);
FOLIOSET_CLI_COMMAND("server remove", "URL", "forget the login for a server (its password too)", runServerRemove,
                     cli::Access::Changes);
