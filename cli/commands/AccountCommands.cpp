/*
 * Implements two account commands: adding logs in with an e-mail and a password read from standard
 * input, saves the shared account collection and prints the account, while listing prints every
 * remembered account. printAccount writes the username, a marker when the password must be given
 * again, and then one indented line per post location with its uid, URL, active state and default
 * flag.
 */
#include "CliCommand.h"
#include "PasswordInput.h"

#include "TwAppSettings.h"
#include "TwHostingAccountCollection.h"

#include <ostream>
#include <string>

namespace {

void printAccount(std::ostream& out, const TwHostingAccount& account) {
    out << account.username.utf8_str() << (account.needsPassword() ? "  (needs the password again)" : "") << "\n";
    for (const TwPostLocation& location : account.getPostLocations()) {
        out << "  " << location.uid.utf8_str() << "  " << location.url.utf8_str() << "  "
            << (location.siteActivated ? "active" : "inactive") << (location.isDefault ? "  default" : "") << "\n";
    }
}

int runAccountAdd(cli::Context& context) {
    if (context.args.size() != 1) {
        context.err << "usage: folioset-cli account add EMAIL   (password on standard input)\n";
        return cli::kUsage;
    }
    const wxString email = wxString::FromUTF8(context.args[0]);
    const wxString password = wxString::FromUTF8(cli::readPassword(context));
    if (email.empty() || password.empty()) {
        context.err << "folioset-cli: an e-mail address and a password are needed\n";
        return cli::kUsage;
    }
    TwHostingAccountCollection* accounts = TwHostingAccountCollection::loadSharedFromDataFolder();
    wxString error;
    // The outcome comes back as text. "unreachable" and "refused" get their own messages, and any
    // other text except "success" prints the error that the call filled in.
    const wxString result = accounts->refreshAccountData(email, password, &error);
    if (result == "unreachable") {
        const wxString address = TwAppSettings::sharedInstance()->get(TwAppSettings::kServiceAccountHostURL);
        context.err << "folioset-cli: cannot reach the service at " << address.utf8_str() << " ("
                    << error.utf8_str() << ")\n";
        return cli::kFailed;
    }
    if (result == "refused") {
        context.err << "folioset-cli: wrong e-mail or password\n";
        return cli::kFailed;
    }
    if (result != "success") {
        context.err << "folioset-cli: " << error.utf8_str() << "\n";
        return cli::kFailed;
    }
    std::string saveError;
    // The accounts are written to disk only after a successful login, so a failed attempt leaves
    // the saved file as it was.
    if (!accounts->saveXMLFile(&saveError)) {
        context.err << "folioset-cli: cannot save the accounts: " << saveError << "\n";
        return cli::kFailed;
    }
    // The account is looked up by the e-mail that was just refreshed, and the dereference relies
    // on the refresh having stored it under that address.
    printAccount(context.out, *accounts->getAccountByEmail(email));
    return cli::kOk;
}

int runAccounts(cli::Context& context) {
    if (!context.args.empty()) {
        context.err << "usage: folioset-cli accounts\n";
        return cli::kUsage;
    }
    TwHostingAccountCollection* accounts = TwHostingAccountCollection::loadSharedFromDataFolder();
    // With no accounts nothing is printed, and the command still succeeds.
    for (const auto& account : accounts->objects()) printAccount(context.out, *account);
    return cli::kOk;
}

}  // namespace

// Adding is registered as changing data; the listing below passes no access argument and takes the
// macro's default.
FOLIOSET_CLI_COMMAND("account add", "EMAIL", "log in to the service and remember the account (password on stdin)",
                     runAccountAdd, cli::Access::Changes);
FOLIOSET_CLI_COMMAND("accounts", "", "list the remembered accounts and their post locations", runAccounts);
