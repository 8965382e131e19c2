/*
 * Reads one line as a secret from standard input, hiding what is typed when standard input is a
 * terminal.
 */
#include "PasswordInput.h"

#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace cli {

std::string readPassword(Context& context) { return readPassword(context, "Password: "); }

std::string readPassword(Context& context, const std::string& prompt) {
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        context.err << prompt << std::flush;
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Only echo is turned off; the saved settings come back after the line, and a newline goes
        // to stderr because the Enter was not echoed.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string password;
    std::getline(std::cin, password);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        context.err << "\n";
    }
    // Strips the carriage return a CRLF line ending leaves.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

}  // namespace cli
