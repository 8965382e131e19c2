/*
 * Implements the settings command. With no arguments it lists every known property with its
 * current value. With KEY VALUE it checks that the key is known and the value valid, saves it, and
 * prints the value read back. The password setting is masked in both kinds of output.
 */
#include "CliCommand.h"

#include "TwAppSettings.h"

#include <ostream>

namespace {

// The password key is never printed whole.
std::string shown(const std::string& name, const wxString& value) {
    // Masks with one asterisk per character, so an 8-character password prints as ********. An
    // empty password prints as empty.
    if (name == TwAppSettings::kPasswordKey && !value.empty()) return std::string(value.length(), '*');
    return std::string(value.utf8_str());
}

int runSettings(cli::Context& context) {
    TwAppSettings* settings = TwAppSettings::sharedInstance();
    if (context.args.empty()) {
        // Only the names from knownProperties are used; each value printed is the shared
        // instance's current value.
        for (const auto& [name, fallback] : TwAppSettings::knownProperties())
            context.out << name << " = " << shown(name, settings->get(name)) << "\n";
        return cli::kOk;
    }
    if (context.args.size() != 2) {
        context.err << "usage: folioset-cli settings [KEY VALUE]\n";
        return cli::kUsage;
    }
    const std::string& name = context.args[0];
    if (!TwAppSettings::isKnownProperty(name)) {
        context.err << "folioset-cli: unknown setting \"" << name << "\"\n";
        return cli::kUsage;
    }
    std::string error;
    // Validation runs before set, so a bad value is a usage error (kUsage), while a save that
    // fails returns kFailed.
    if (!TwAppSettings::isValidValue(name, wxString::FromUTF8(context.args[1]), &error)) {
        context.err << "folioset-cli: " << error << "\n";
        return cli::kUsage;
    }
    if (!settings->set(name, wxString::FromUTF8(context.args[1]), &error)) {
        context.err << "folioset-cli: cannot save the settings: " << error << "\n";
        return cli::kFailed;
    }
    // Prints the value read back after saving, not the argument as typed.
    context.out << name << " = " << shown(name, settings->get(name)) << "\n";
    return cli::kOk;
}

}  // namespace

FOLIOSET_CLI_COMMAND("settings", "[KEY VALUE]", "list the application settings, or change one", runSettings,
                     cli::Access::ChangesWithArguments);
