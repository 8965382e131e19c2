/*
 * Lists the effect preset names, one per line, after loading them from defaulteffects.xml in the
 * main bundle; a failed load exits with the failure code and prints nothing to standard output.
 */
#include "CliCommand.h"

#include "TwEffectDictionary.h"

#include <ostream>

namespace {

int runEffects(cli::Context& context) {
    if (!context.args.empty()) {
        context.err << "usage: folioset-cli effects\n";
        return cli::kUsage;
    }
    if (!TwEffectDictionary::loadFromMainBundle("defaulteffects.xml")) {
        context.err << "folioset-cli effects: cannot read the effect presets \"defaulteffects.xml\"\n";
        return cli::kFailed;
    }
    for (const std::string& name : TwEffectDictionary::getArrayOfEffectNames()) context.out << name << "\n";
    return cli::kOk;
}

}  // namespace

FOLIOSET_CLI_COMMAND("effects", "", "list the effect presets", runEffects);
