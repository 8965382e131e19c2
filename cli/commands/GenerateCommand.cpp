// generate NAME: the site's web files in its output folder, with progress,
// the way publishing makes them; prints the folder.
#include "CliCommand.h"
#include "GenerationProgress.h"
#include "TwText.h"

#include "TwAppDelegate.h"
#include "TwPublishFlow.h"
#include "TwSiteCollection.h"

#include <ostream>

namespace {


int runGenerate(cli::Context& context) {
    if (context.args.size() != 1) {
        context.err << "usage: folioset-cli generate NAME\n";
        return cli::kUsage;
    }
    // Starts up the way the application does before the site lookup; start-up problems are printed
    // only as warnings and do not stop generation.
    const TwStartupReport startup = TwAppDelegate().applicationDidFinishLaunching();
    for (const std::string& problem : startup.problems) context.err << "folioset-cli: warning: " << problem << "\n";
    const TwSiteCollection::Object site = TwSiteCollection::sharedSingleton()->getSiteByName(wxString::FromUTF8(context.args[0]));
    if (!site) {
        context.err << "folioset-cli: there is no site named \"" << context.args[0] << "\"\n";
        return cli::kFailed;
    }
    TwPublishFlow::Generation generation;
    {
        cli::GenerationProgress progress(context.out, context.interactive);
        generation = TwPublishFlow::generate(*site, [&progress](const wxString& status) { progress.status(status); });
    }
    for (const wxString& name : generation.missingPhotos)
        context.err << "folioset-cli: the photo \"" << TwUtf8(name) << "\" is not in the library; left out\n";
    for (const std::string& warning : generation.result.warnings) context.err << "folioset-cli: warning: " << warning << "\n";
    // Failed, Cancelled and an unsaved record of generated files each end with the failure code
    // before the folder is printed.
    if (generation.result.status == TwSiteGenerationResult::Status::Failed) {
        context.err << "folioset-cli: the site was not generated: " << generation.result.reason << "\n";
        return cli::kFailed;
    }
    if (generation.result.status == TwSiteGenerationResult::Status::Cancelled) {
        context.err << "folioset-cli: generation was cancelled\n";
        return cli::kFailed;
    }
    if (!generation.saveError.empty()) {
        context.err << "folioset-cli: the site's record of generated files could not be saved: "
                    << generation.saveError << "\n";
        return cli::kFailed;
    }
    // The folder is printed even when photos were missing or the result is incomplete. Those runs
    // still exit with the failure code, so a script gets both the folder and a nonzero status.
    context.out << TwUtf8(site->settings().outputDir) << "\n";
    if (generation.result.incomplete || !generation.missingPhotos.empty()) {
        context.err << "folioset-cli: the site was generated without what the warnings name\n";
        return cli::kFailed;
    }
    return cli::kOk;
}

}  // namespace

FOLIOSET_CLI_COMMAND("generate", "NAME", "generate a site's web files into its output folder", runGenerate,
                     cli::Access::Changes);
