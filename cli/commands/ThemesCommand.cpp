#include "CliCommand.h"

#include "TwGalleryTheme.h"
#include "TwGalleryThemeDictionary.h"
#include "TwSiteStore.h"

#include <ostream>

namespace {

int runThemes(cli::Context& context) {
    if (!context.args.empty()) {
        context.err << "usage: folioset-cli themes\n";
        return cli::kUsage;
    }
    TwLoadThemes();
    const wxString standard = TwGalleryThemeDictionary::getDefaultThemeName();
    for (const wxString& name : TwGalleryThemeDictionary::getArrayOfNames()) {
        const auto theme = TwGalleryThemeDictionary::getDictionaryByTitle(name);
        context.out << name.utf8_str() << (name == standard ? "  (default)" : "") << "\t"
                    << (theme ? theme->themeFolder().string() : std::string()) << "\n";
    }
    return cli::kOk;
}

}  // namespace

FOLIOSET_CLI_COMMAND("themes", "", "list the themes (shipped, then your own)", runThemes);
