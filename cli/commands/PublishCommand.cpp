// publish NAME [--account EMAIL] [--location ID]: binds the site when asked
// (or when the account has one active post location), generates it and
// uploads it to the hosting service; prints the upload's status lines and
// the site's address last.
#include "CliCommand.h"
#include "GenerationProgress.h"

#include "AppSettings.h"
#include "SkybinAccountArray.h"
#include "TwAppDelegate.h"
#include "TwGalleryArray.h"
#include "TwMainLoop.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwPublishFlow.h"
#include "TwSkybinUploadWindow.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <ostream>

namespace {

std::atomic<bool> g_interrupted{false};

// A second interrupt while the first one is being honoured ends at once.
extern "C" void onInterrupt(int) {
    if (g_interrupted.exchange(true)) std::_Exit(130);
}

std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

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
bool resolveBinding(cli::Context& context, TwGallery& site, const std::string& email, const std::string& locationText) {
    SkybinAccountArray* accounts = SkybinAccountArray::sharedInstance();
    std::shared_ptr<SkybinAccount> account;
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
    if (account->needsPassword()) {
        context.err << "folioset-cli: the account " << utf8(account->username)
                    << " needs the password again: folioset-cli account add " << utf8(account->username) << "\n";
        return false;
    }
    const SkybinPostLocation* location = nullptr;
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
        const auto active = account->getActiveSitePostLocations();
        if (active.size() != 1) {
            context.err << "folioset-cli: choose a post location with --location ID (see folioset-cli accounts)\n";
            return false;
        }
        location = account->getPostLocation(active.front().uid);
    }
    if (!location->siteActivated) {
        context.err << "folioset-cli: the post location " << utf8(location->uid) << " is not active\n";
        return false;
    }
    TwPublishFlow::bind(site, *account, *location);
    return true;
}

int runPublish(cli::Context& context) {
    std::vector<std::string> args = context.args;
    std::string email, locationText;
    if ((std::find(args.begin(), args.end(), "--account") != args.end() && !cli::takeOption(args, "--account", email)) ||
        (std::find(args.begin(), args.end(), "--location") != args.end() &&
         !cli::takeOption(args, "--location", locationText)) ||
        args.size() != 1) {
        context.err << "usage: folioset-cli publish NAME [--account EMAIL] [--location ID]\n";
        return cli::kUsage;
    }
    TwAppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    TwGalleryArray& sites = *TwGalleryArray::sharedSingleton();
    const auto site = sites.getGalleryByName(wxString::FromUTF8(args[0]));
    if (!site) {
        context.err << "folioset-cli: there is no site named \"" << args[0] << "\"\n";
        return cli::kFailed;
    }
    if (!resolveBinding(context, *site, email, locationText)) return cli::kFailed;
    std::string saveError;
    if (!sites.saveXMLFile(&saveError)) {
        context.err << "folioset-cli: cannot save the sites: " << saveError << "\n";
        return cli::kFailed;
    }
    const auto account = TwPublishFlow::boundAccount(*site);
    const SkybinPostLocation* location = account->getPostLocation(wxString::Format("%d", site->slug()));
    if (!location || !location->siteActivated) {
        context.err << "folioset-cli: the site's post location is not active\n";
        return cli::kFailed;
    }

    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);

    cli::GenerationProgress generating(context.out, context.interactive);
    const TwPublishFlow::Generation generation = TwPublishFlow::generate(
        *site, [&generating](const wxString& status) { generating.status(status); }, &g_interrupted);
    generating.finish();
    for (const wxString& name : generation.missingPhotos)
        context.err << "folioset-cli: the photo \"" << utf8(name) << "\" is not in the library; left out\n";
    for (const std::string& warning : generation.result.warnings) context.err << "folioset-cli: warning: " << warning << "\n";
    if (g_interrupted || generation.result.status == TwGalleryExportResult::Status::Cancelled) {
        context.err << "folioset-cli: publishing was interrupted\n";
        return cli::kFailed;
    }
    if (!generation.result.done()) {
        context.err << "folioset-cli: the site was not generated: " << generation.result.reason << "\n";
        return cli::kFailed;
    }
    const wxString folder = site->gallerySettings().outputDir;
    if (!folderHasFiles(folder)) {
        context.err << "folioset-cli: the site's folder holds nothing to upload\n";
        return cli::kFailed;
    }

    // The upload reports through the upload window's notifications.
    bool finished = false;
    wxString address, lastError;
    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
    const int owner = 0;
    cli::ProgressBar uploading(context.out, context.interactive);
    center.addObserver(&owner, "", [&](const TwNotification& n) {
        if (n.name == TW_BEGIN_UPLOAD) {
            uploading.finish();
            context.out << utf8(n.text) << "\n" << std::flush;
            uploading.start(0);
        } else if (n.name == TW_UPLOADED_FILE) {
            uploading.step(utf8(n.text));
        } else if (n.name == TW_ERROR_UPLOAD) {
            uploading.finish();
            if (n.text != lastError) context.err << utf8(n.text) << "\n";
            lastError = n.text;
        } else if (n.name == TW_FINSHED_UPLOAD) {
            finished = true;
            address = n.text;
        }
    });
    TwSkybinUploadWindow* window = TwUploadLauncher::uploadToSkybin(account->username, account->password, site->slug(), folder);
    const bool ended = TwRunMainLoopUntil(
        [&] {
            if (finished || g_interrupted) return true;
            TwSkybinUploadWindow* current = TwUploadLauncher::current();
            return current == window && window->isAttemptOver() && window->uploadErrorOccurred();
        },
        std::chrono::minutes(30));
    // An interrupt cancels the upload at the service: the window lives until
    // the service answered the close (bounded), and a close that was already
    // on its way may still have published the site.
    bool cancelAnswered = true;
    if (g_interrupted && !finished && TwUploadLauncher::current() == window) {
        window->cancelClick();
        cancelAnswered = TwRunMainLoopUntil([&] { return finished || TwUploadLauncher::current() != window ||
                                                         window->isDone(); },
                                            std::chrono::seconds(20));
    }
    TwRunMainLoopUntil([&center] { return center.pendingCount() == 0; }, std::chrono::seconds(1));
    center.removeObserver(&owner);
    uploading.finish();
    TwUploadLauncher::releaseCurrent();
    if (g_interrupted && !finished) {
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
    if (!finished) return cli::kFailed;
    if (address == TwSkybinUploadWindow::kQuotaError) {
        context.err << "Your Skybin account is full: the site was not published. See "
                    << utf8(AppSettings::sharedInstance()->get(AppSettings::kServicePlansURL)) << "\n";
        return cli::kFailed;
    }
    context.out << "Finished.\n";
    if (!address.empty()) context.out << utf8(address) << "\n";
    return cli::kOk;
}

}  // namespace

FOLIOSET_CLI_COMMAND("publish", "NAME [--account EMAIL] [--location ID]",
                     "generate a site and upload it to the hosting service", runPublish,
                     cli::Access::Changes);
