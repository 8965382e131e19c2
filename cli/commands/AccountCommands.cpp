#include "CliCommand.h"

#include "SkybinAccountArray.h"

#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads one line from standard input without echoing it on a terminal.
std::string readPassword(cli::Context& context) {
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        context.err << "Password: " << std::flush;
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string password;
    std::getline(std::cin, password);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        context.err << "\n";
    }
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

void printAccount(std::ostream& out, const SkybinAccount& account) {
    out << account.username.utf8_str() << (account.needsPassword() ? "  (needs the password again)" : "") << "\n";
    for (const SkybinPostLocation& location : account.getPostLocations()) {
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
    const wxString password = wxString::FromUTF8(readPassword(context));
    if (email.empty() || password.empty()) {
        context.err << "folioset-cli: an e-mail address and a password are needed\n";
        return cli::kUsage;
    }
    SkybinAccountArray* accounts = SkybinAccountArray::loadSharedFromDataFolder();
    wxString error;
    if (accounts->refreshAccountData(email, password, &error) != "success") {
        context.err << "Incorrect username or password, please try again.";
        if (!error.empty()) context.err << " (" << error.utf8_str() << ")";
        context.err << "\n";
        return cli::kFailed;
    }
    std::string saveError;
    if (!accounts->saveXMLFile(&saveError)) {
        context.err << "folioset-cli: cannot save the accounts: " << saveError << "\n";
        return cli::kFailed;
    }
    printAccount(context.out, *accounts->getAccountByEmail(email));
    return cli::kOk;
}

int runAccounts(cli::Context& context) {
    if (!context.args.empty()) {
        context.err << "usage: folioset-cli accounts\n";
        return cli::kUsage;
    }
    SkybinAccountArray* accounts = SkybinAccountArray::loadSharedFromDataFolder();
    for (const auto& account : accounts->objects()) printAccount(context.out, *account);
    return cli::kOk;
}

}  // namespace

FOLIOSET_CLI_COMMAND("account add", "EMAIL", "log in to the service and remember the account (password on stdin)",
                     runAccountAdd, cli::Access::Changes);
FOLIOSET_CLI_COMMAND("accounts", "", "list the remembered accounts and their post locations", runAccounts);
