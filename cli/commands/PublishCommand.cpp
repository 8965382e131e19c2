// publish NAME: generates the site and uploads it, to the server the site
// is bound to (publishTo, or --to URL for one run) or else to the hosting
// service, binding the site to an account's post location when asked (or
// when the account has one active post location; --replace lets it take
// the place of another site published there). To a server or a bucket,
// --overwrite lets a first publish replace files of the site's names
// already there; to a server, --verify checks the server's folder against
// the manifest first. Prints the upload's status lines and the site's
// address last.
#include "CliCommand.h"
#include "GenerationProgress.h"
#include "ObjectStorePublish.h"
#include "ServerPublish.h"
#include "TwText.h"
#include "UploadReport.h"

#include "TwAppDelegate.h"
#include "TwAppSettings.h"
#include "TwHostingAccountCollection.h"
#include "TwMainLoop.h"
#include "TwPublishFlow.h"
#include "TwSiteCollection.h"
#include "TwSkybinUploadWindow.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <ostream>

namespace {

// Set by the signal handler and polled by generation, by the hosting-service wait loops, and by
// the server and bucket publishers, which receive it by reference.
std::atomic<bool> g_interrupted{false};

// A second interrupt while the first one is being honoured ends at once.
extern "C" void onInterrupt(int) {
    // exchange returns the previous value, so the first signal only sets the flag. A second one
    // exits with status 130 (128 plus SIGINT's 2) through _Exit, which runs no destructors or
    // atexit handlers.
    if (g_interrupted.exchange(true)) std::_Exit(130);
}


// Walks the folder recursively and returns at the first regular file. Any iteration error, a
// missing folder included, ends the walk as empty, and so does a folder that holds only
// subfolders.
bool folderHasFiles(const wxString& folder) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(TwStringToPath(folder), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) return true;
    }
    return false;
}

// Chooses the account and post location: the options, else the site's
// binding, else the only account's only active location.
bool resolveBinding(cli::Context& context, TwSite& site, const std::string& email, const std::string& locationText,
                    bool replace) {
    TwHostingAccountCollection* accounts = TwHostingAccountCollection::sharedInstance();
    std::shared_ptr<TwHostingAccount> account;
    if (!email.empty()) {
        account = accounts->getAccountByEmail(wxString::FromUTF8(email));
        if (!account) {
            context.err << "folioset-cli: there is no account \"" << email
                        << "\"; add it with: folioset-cli account add " << email << "\n";
            return false;
        }
    } else if (TwPublishFlow::boundAccount(site) && locationText.empty()) {
        return true;
    } else if (const auto stale = accounts->getAccountByEmail(site.skybinUserName()); stale && stale->needsPassword()) {
        // The site's account keeps a password that cannot be read: it is
        // asked for again, as for an unbound site.
        account = stale;
    } else if (accounts->count() == 1) {
        account = accounts->getFirstAccount();
    } else {
        context.err << "folioset-cli: the site is not bound to an account; name one with --account EMAIL\n";
        return false;
    }
    // Every branch that reaches this point has set account, so the password check covers a named
    // account, the site's stale account and a sole account alike.
    if (account->needsPassword()) {
        context.err << "folioset-cli: the account " << TwUtf8(account->username)
                    << " needs the password again: folioset-cli account add " << TwUtf8(account->username) << "\n";
        return false;
    }
    const TwPostLocation* location = nullptr;
    if (!locationText.empty()) {
        location = account->getPostLocation(wxString::FromUTF8(locationText));
        if (!location) {
            context.err << "folioset-cli: the account has no post location " << locationText << "\n";
            return false;
        }
    } else if (site.skybinUserName() == account->username &&
               account->getPostLocation(wxString::Format("%d", site.slug()))) {
        location = account->getPostLocation(wxString::Format("%d", site.slug()));
    } else {
        // Otherwise exactly one active location must exist. For example, an account with active
        // locations 12 and 15, or with none, gets the message asking for --location.
        const auto active = account->getActiveSitePostLocations();
        if (active.size() != 1) {
            context.err << "folioset-cli: choose a post location with --location ID (see folioset-cli accounts)\n";
            return false;
        }
        // The location is looked up again by uid so that the pointer refers into the account and
        // not into the local vector, which ends with this block.
        location = account->getPostLocation(active.front().uid);
    }
    if (!location->siteActivated) {
        context.err << "folioset-cli: the post location " << TwUtf8(location->uid) << " is not active\n";
        return false;
    }
    long number = 0;
    // The numeric form of the uid is what siteBoundTo compares against other sites' bindings.
    location->uid.ToLong(&number);
    // When another site already holds this account and location, the default is to stop and print
    // the replace question; --replace unbinds that site first, so that two sites are never left
    // bound to the same place.
    if (const auto published = TwPublishFlow::siteBoundTo(account->username, number, site)) {
        if (!replace) {
            context.err << "folioset-cli: " << TwUtf8(TwPublishFlow::replaceQuestion(*published, site))
                        << " Add --replace to replace it.\n";
            return false;
        }
        TwPublishFlow::unbind(*published);
    }
    // runPublish saves the sites right after this returns true, so the binding is kept even if
    // generation or the upload fails later.
    TwPublishFlow::bind(site, *account, *location);
    return true;
}

constexpr const char* kPublishUsage =
    "usage: folioset-cli publish NAME [--account EMAIL] [--location ID] [--replace]\n"
    "       folioset-cli publish NAME [--to URL] [--accept-host-key SHA256:...] [--overwrite] [--verify]\n";

struct PublishOptions {
    std::string name, email, locationText, to, acceptHostKey;
    bool replace = false;  // another site published at the chosen location gives way
    bool overwrite = false;  // a first publish to a server replaces files of the site's names there
    bool verify = false;     // the server's folder is checked against its manifest and repaired
};

// Works on a copy, so context.args is left unchanged. Flags are taken first, then each option with
// a value. What remains must be exactly one word that does not start with "--", so an unknown
// option such as --force is a usage error and is not taken as a site name.
std::optional<PublishOptions> readOptions(const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    PublishOptions options;
    options.replace = cli::takeFlag(args, "--replace");
    options.overwrite = cli::takeFlag(args, "--overwrite");
    options.verify = cli::takeFlag(args, "--verify");
    if (!cli::takeOptionIfGiven(args, "--account", options.email) ||
        !cli::takeOptionIfGiven(args, "--location", options.locationText) ||
        !cli::takeOptionIfGiven(args, "--to", options.to) ||
        !cli::takeOptionIfGiven(args, "--accept-host-key", options.acceptHostKey) || args.size() != 1 ||
        args[0].rfind("--", 0) == 0)
        return std::nullopt;
    options.name = args[0];
    return options;
}

// Generates the site into its folder; false (with the reason printed) when
// there is nothing complete to upload.
bool generateSite(cli::Context& context, TwSite& site) {
    cli::GenerationProgress generating(context.out, context.interactive);
    const TwPublishFlow::Generation generation = TwPublishFlow::generate(
        site, [&generating](const wxString& status) { generating.status(status); }, &g_interrupted);
    generating.finish();
    for (const wxString& name : generation.missingPhotos)
        context.err << "folioset-cli: the photo \"" << TwUtf8(name) << "\" is not in the library; left out\n";
    for (const std::string& warning : generation.result.warnings) context.err << "folioset-cli: warning: " << warning << "\n";
    // Unlike in the generate command, an unsaved record is only a warning here, and publishing
    // continues.
    if (!generation.saveError.empty())
        context.err << "folioset-cli: warning: the sites could not be saved: " << generation.saveError << "\n";
    // The interrupt is checked before the result, so a run that was interrupted after generation
    // completed still stops here instead of uploading.
    if (g_interrupted || generation.result.status == TwSiteGenerationResult::Status::Cancelled) {
        context.err << "folioset-cli: publishing was interrupted\n";
        return false;
    }
    if (!generation.result.done()) {
        context.err << "folioset-cli: the site was not generated: " << generation.result.reason << "\n";
        return false;
    }
    // A result that is done can still leave the folder without a single file, and uploading
    // nothing is refused.
    if (!folderHasFiles(site.settings().outputDir)) {
        context.err << "folioset-cli: the site's folder holds nothing to upload\n";
        return false;
    }
    return true;
}

int uploadToHostingService(cli::Context& context, TwHostingAccount& account, const TwSite& site) {
    // The report is created before the upload starts, so no notification is missed; with no source
    // it hears uploads from any poster.
    cli::UploadReport report(context);
    const wxString password = TwHostingAccountCollection::sharedInstance()->passwordFor(account);
    TwSkybinUploadWindow* window = TwUploadLauncher::uploadToSkybin(account.username, password, site.slug(),
                                                                    site.settings().outputDir);
    // The wait ends on a finish notification, on an interrupt, or once this window is still the
    // launcher's current one and its attempt is over with an error. ended is false only when 30
    // minutes pass first.
    const bool ended = TwRunMainLoopUntil(
        [&] {
            if (report.finished() || g_interrupted) return true;
            TwSkybinUploadWindow* current = TwUploadLauncher::current();
            return current == window && window->isAttemptOver() && window->uploadErrorOccurred();
        },
        std::chrono::minutes(30));
    // An interrupt cancels the upload at the service: the window lives until
    // the service answered the close (bounded), and a close that was already
    // on its way may still have published the site.
    bool cancelAnswered = true;
    // A cancel is sent only while no finish has arrived and this window is still current. The
    // 20-second wait stops on a finish, on a different current window, or when the window reports
    // it is done.
    if (g_interrupted && !report.finished() && TwUploadLauncher::current() == window) {
        window->cancelClick();
        cancelAnswered = TwRunMainLoopUntil([&] { return report.finished() || TwUploadLauncher::current() != window ||
                                                         window->isDone(); },
                                            std::chrono::seconds(20));
    }
    // On every path after the waits, queued notifications are delivered and the bar's line is
    // ended, then the launcher's current window is released.
    report.drain();
    TwUploadLauncher::releaseCurrent();
    // A finish that arrived in spite of the interrupt skips this branch and is reported as a
    // success below.
    if (g_interrupted && !report.finished()) {
        context.err << (cancelAnswered ? "folioset-cli: publishing was interrupted; the upload was cancelled and "
                                         "nothing of it was published (the site on the service is as before)\n"
                                       : "folioset-cli: publishing was interrupted and the service did not confirm "
                                         "the cancel in time; the site on the service may be as before or fully "
                                         "published, never partly\n");
        return cli::kFailed;
    }
    if (g_interrupted) context.err << "folioset-cli: interrupted, but the upload had already finished\n";
    if (!ended) {
        context.err << "folioset-cli: the upload did not finish in time\n";
        return cli::kFailed;
    }
    // An upload that ended on an error has no finish, and its errors were already printed by the
    // report.
    if (!report.finished()) return cli::kFailed;
    const wxString& address = report.finishText();
    // The finish text is also a status: the quota constant means nothing was published, any other
    // text is the site's address, and an empty text prints only "Finished.".
    if (address == TwSkybinUploadWindow::kQuotaError) {
        context.err << "Your Skybin account is full: the site was not published. See "
                    << TwUtf8(TwAppSettings::sharedInstance()->get(TwAppSettings::kServicePlansURL)) << "\n";
        return cli::kFailed;
    }
    context.out << "Finished.\n";
    if (!address.empty()) context.out << TwUtf8(address) << "\n";
    return cli::kOk;
}

int runPublish(cli::Context& context) {
    const std::optional<PublishOptions> read = readOptions(context.args);
    if (!read) {
        context.err << kPublishUsage;
        return cli::kUsage;
    }
    const PublishOptions& options = *read;
    // Naming an account or a location selects the hosting service, so combining it with --to or
    // --accept-host-key is a usage error.
    const bool forService = !options.email.empty() || !options.locationText.empty();
    if (forService && (!options.to.empty() || !options.acceptHostKey.empty())) {
        context.err << "folioset-cli: --account and --location choose a post location of the hosting service; "
                       "--to and --accept-host-key are for a server\n"
                    << kPublishUsage;
        return cli::kUsage;
    }
    if (!options.acceptHostKey.empty() && !cli::isHostKeyFingerprint(options.acceptHostKey)) {
        context.err << "folioset-cli: --accept-host-key takes a fingerprint as ssh-keygen -l shows it: SHA256: and "
                       "43 more characters\n";
        return cli::kUsage;
    }
    // --to is either a bucket, which takes the object-store path, or a server address, which is
    // parsed now so that a bad URL fails before start-up.
    const bool toObjectStore = cli::isObjectStoreArgument(options.to);
    std::optional<TwServerAddress> oneRunTarget;
    if (!options.to.empty() && !toObjectStore && !(oneRunTarget = cli::serverAddressArgument(context, options.to)))
        return cli::kUsage;

    TwAppDelegate delegate;
    // Start-up runs before the site lookup; unlike in generate and init, its report is not
    // printed.
    delegate.applicationDidFinishLaunching();
    TwSiteCollection& sites = *TwSiteCollection::sharedSingleton();
    const auto site = sites.getSiteByName(wxString::FromUTF8(options.name));
    if (!site) {
        context.err << "folioset-cli: there is no site named \"" << options.name << "\"\n";
        return cli::kFailed;
    }

    // A bucket comes from --to, or from publishTo when --to is absent. A --to server address
    // therefore overrides a bucket publishTo for this run.
    if (toObjectStore || (options.to.empty() && cli::isObjectStoreArgument(TwUtf8(site->publishTo())))) {
        if (forService || !options.acceptHostKey.empty()) {
            context.err << "folioset-cli: an s3:// target takes neither --account, --location nor --accept-host-key\n";
            return cli::kUsage;
        }
        if (options.verify) {
            context.err << "folioset-cli: --verify is for a site published to a server\n";
            return cli::kUsage;
        }
        const auto login = cli::objectStoreTarget(context, options.to, site->publishTo());
        if (!login) return cli::kFailed;
        // The handlers are installed only after every check has passed, so an interrupt during
        // option errors or start-up ends the process in the usual way.
        std::signal(SIGINT, onInterrupt);
        std::signal(SIGTERM, onInterrupt);
        if (!generateSite(context, *site)) return cli::kFailed;
        return cli::publishToObjectStore(context, *login, site->settings().outputDir, options.overwrite,
                                         g_interrupted);
    }

    std::optional<cli::ServerTarget> server;
    // A server is used when --to named one or the site's publishTo is not empty. Only then are
    // --overwrite and --verify accepted, and --accept-host-key only for sftp.
    if (oneRunTarget || !site->publishTo().empty()) {
        if (forService) {
            context.err << "folioset-cli: the site publishes to " << TwUtf8(site->publishTo())
                        << "; to publish it to the hosting service, set its publishTo to an empty text first\n";
            return cli::kUsage;
        }
        server = cli::serverTarget(context, oneRunTarget, site->publishTo(), options.acceptHostKey);
        if (!server) return cli::kFailed;
        if (!options.acceptHostKey.empty() && server->address.scheme != TwServerAddress::Scheme::Sftp) {
            context.err << "folioset-cli: --accept-host-key is for sftp:// servers; FTPS servers are checked by "
                           "their certificate\n";
            return cli::kUsage;
        }
    } else if (!options.acceptHostKey.empty()) {
        context.err << "folioset-cli: --accept-host-key is for a site published to an sftp:// server\n";
        return cli::kUsage;
    } else if (options.overwrite || options.verify) {
        context.err << "folioset-cli: --overwrite and --verify are for a site published to a server\n";
        return cli::kUsage;
    }
    if (server) {
        server->overwrite = options.overwrite;
        server->verify = options.verify;
    }

    std::shared_ptr<TwHostingAccount> account;
    // The hosting-service path binds and saves before generating. A binding that resolveBinding
    // kept as it was gets its only active check below.
    if (!server) {
        if (!resolveBinding(context, *site, options.email, options.locationText, options.replace)) return cli::kFailed;
        std::string saveError;
        if (!sites.saveXMLFile(&saveError)) {
            context.err << "folioset-cli: cannot save the sites: " << saveError << "\n";
            return cli::kFailed;
        }
        account = TwPublishFlow::boundAccount(*site);
        // The bound location is found by the slug's decimal text, the same uid form that
        // resolveBinding matches.
        const TwPostLocation* location = account->getPostLocation(wxString::Format("%d", site->slug()));
        if (!location || !location->siteActivated) {
            context.err << "folioset-cli: the site's post location is not active\n";
            return cli::kFailed;
        }
    }

    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    if (!generateSite(context, *site)) return cli::kFailed;
    // The server path never uses account; the hosting path reaches here only with a bound account
    // whose location was found active.
    if (server) return cli::publishToServer(context, *server, site->settings().outputDir, g_interrupted);
    return uploadToHostingService(context, *account, *site);
}

}  // namespace

// The publish command is registered as changing data, since binding and generation rewrite the
// sites.
FOLIOSET_CLI_COMMAND("publish",
                     "NAME [--account EMAIL] [--location ID] [--replace] [--to URL] [--accept-host-key SHA256:...] "
                     "[--overwrite] [--verify]",
                     "generate a site and upload it to its server or bucket (publishTo, or --to for one run: "
                     "sftp://, ftps://, ftp://, s3://) or to the hosting service",
                     runPublish,
                     cli::Access::Changes);
