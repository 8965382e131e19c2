/*
 * Keeps the singleton command registry and the helpers that pull options out of an argument list.
 * Commands register through static Registrar objects. find picks the registered name that matches
 * the most leading words. The take helpers erase what they consume, so the remaining args are the
 * positionals.
 */
#include "CliCommand.h"

#include <algorithm>
#include <sstream>

namespace cli {

Registry& Registry::instance() {
    // Built on first use, so a Registrar in another file that runs during static initialisation
    // still finds it constructed.
    static Registry registry;
    return registry;
}

void Registry::add(Command command) {
    const std::string key = command.name;
    // A second command with the same name replaces the first.
    m_commands[key] = std::move(command);
}

const Command* Registry::find(const std::vector<std::string>& words, std::size_t& consumed) const {
    const Command* best = nullptr;
    std::size_t bestWords = 0;
    for (const auto& [name, command] : m_commands) {
        std::istringstream parts(name);
        std::string part;
        std::size_t i = 0;
        bool match = true;
        while (parts >> part) {
            if (i >= words.size() || words[i] != part) {
                match = false;
                break;
            }
            ++i;
        }
        // For the words "site new x", the command "site" matches 1 word and "site new" matches 2,
        // so "site new" wins with consumed 2. On a tie, the strict > keeps the earlier name in map
        // order.
        if (match && i > bestWords) {
            best = &command;
            bestWords = i;
        }
    }
    consumed = bestWords;
    return best;
}

// Only the first occurrence is taken, in either "--key value" or "--key=value" form. A bare
// "--key" as the last argument returns false and leaves args unchanged.
bool takeOption(std::vector<std::string>& args, const std::string& name, std::string& value) {
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (*it == name) {
            if (it + 1 == args.end()) return false;
            value = *(it + 1);
            args.erase(it, it + 2);
            return true;
        }
        // rfind at position 0 tests for a prefix.
        if (it->rfind(name + "=", 0) == 0) {
            value = it->substr(name.size() + 1);
            args.erase(it);
            return true;
        }
    }
    return false;
}

bool takeOptionIfGiven(std::vector<std::string>& args, const std::string& name, std::string& value) {
    const bool given = std::any_of(args.begin(), args.end(),
                                   [&name](const std::string& arg) { return arg == name || arg.rfind(name + "=", 0) == 0; });
    // An option that is absent counts as success.
    return !given || takeOption(args, name, value);
}

bool takeFlag(std::vector<std::string>& args, const std::string& name) {
    // Only the first occurrence is removed.
    const auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) return false;
    args.erase(it);
    return true;
}

}  // namespace cli
