// Passwords typed by the user for the commands that remember a login.
#pragma once

#include "CliCommand.h"

#include <string>

namespace cli {

// One line from standard input; on a terminal it asks "Password: " on
// standard error and does not echo what is typed.
std::string readPassword(Context& context);
// The same with another question ("Passphrase for KEY: ").
std::string readPassword(Context& context, const std::string& prompt);

}  // namespace cli
