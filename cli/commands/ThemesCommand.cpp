/*
 * Implements the themes command. It loads the themes and prints one line per theme name, marking
 * the default theme and giving the theme's folder, or an empty folder when no dictionary is found
 * for that name.
 */
#include "CliCommand.h"

#include "TwSiteStore.h"
#include "TwTheme.h"
#include "TwThemeDictionary.h"

#include <ostream>

namespace {

int runThemes(cli::Context& context) {
    if (!context.args.empty()) {
        context.err << "usage: folioset-cli themes\n";
        return cli::kUsage;
    }
    TwLoadThemes();
    const wxString standard = TwThemeDictionary::getDefaultThemeName();
    for (const wxString& name : TwThemeDictionary::getArrayOfNames()) {
        const auto theme = TwThemeDictionary::getDictionaryByTitle(name);
        context.out << name.utf8_str() << (name == standard ? "  (default)" : "") << "\t"
                    << (theme ? theme->themeFolder().string() : std::string()) << "\n";
    }
    return cli::kOk;
}

}  // namespace

FOLIOSET_CLI_COMMAND("themes", "", "list the themes (shipped, then your own)", runThemes);
