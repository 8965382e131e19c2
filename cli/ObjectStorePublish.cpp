/*
 * The command-line side of S3-compatible storage: the arguments of server add are parsed and
 * checked, then logins are remembered, forgotten and listed through the shared
 * TwObjectStoreLogins, and a load error of that store makes each of these commands fail.
 * objectStoreTarget turns the address for a publish into a remembered login with a readable
 * secret. publishToObjectStore then runs TwObjectStorePublish on a worker thread while the calling
 * thread prints its status lines and turns an interruption into a cancel. Results go to
 * context.out and messages to context.err, and each command returns kOk, kUsage or kFailed.
 */
#include "ObjectStorePublish.h"
#include "PasswordInput.h"
#include "TwText.h"

#include "TwAppSettings.h"
#include "TwObjectStoreLogins.h"
#include "TwObjectStorePublish.h"
#include "TwServerLogins.h"

#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

namespace cli {

namespace {

// The text printed by usage() for any malformed add, with the secret expected on standard input
// rather than as an option.
constexpr const char* kAddUsage =
    "server add s3://BUCKET/[PREFIX/] [--endpoint URL] --region REGION --access-key ID [--path-style | "
    "--virtual-host] [--public] [--web-address URL]   (secret on standard input)";

// On a parse failure it prints the parser's reason, and the empty optional is returned as it is,
// so callers only test it and return kUsage.
std::optional<TwObjectStoreAddress> addressArgument(Context& context, const std::string& text) {
    wxString why;
    auto address = TwObjectStoreAddress::parse(wxString::FromUTF8(text), &why);
    if (!address) context.err << "folioset-cli: \"" << text << "\" is not an s3:// address: " << TwUtf8(why) << "\n";
    return address;
}

// Hands out the shared store only when it loaded without error; otherwise it prints the load error
// and returns null, so callers stop instead of working on a store that could not be read.
TwObjectStoreLogins* logins(Context& context) {
    TwObjectStoreLogins& shared = TwObjectStoreLogins::shared();
    if (shared.loadError().empty()) return &shared;
    context.err << "folioset-cli: " << TwUtf8(shared.loadError()) << "\n";
    return nullptr;
}

// Used both for the add confirmation and for each listed login.
std::string whereSecret(const TwObjectStoreLogins& all, const TwObjectStoreAddress& address) {
    switch (all.secretPlace(address)) {
        case TwObjectStoreLogins::SecretPlace::Keyring: return "secret in the keyring";
        case TwObjectStoreLogins::SecretPlace::File: return "secret in objectstores.xml, encrypted";
        case TwObjectStoreLogins::SecretPlace::Unreadable: break;
    }
    // Reached for Unreadable and for any value outside the listed cases.
    return "secret unreadable (add the storage again)";
}

// Always returns kUsage, so callers can return its result directly.
int usage(Context& context) {
    context.err << "usage: folioset-cli " << kAddUsage << "\n";
    return kUsage;
}

}  // namespace

bool isObjectStoreArgument(const std::string& text) {
    return TwObjectStoreAddress::isObjectStoreUrl(wxString::FromUTF8(text));
}

int addObjectStore(Context& context) {
    std::vector<std::string> args = context.args;
    std::string endpoint, region, keyId, webAddress;
    const bool pathStyle = takeFlag(args, "--path-style");
    const bool virtualHost = takeFlag(args, "--virtual-host");
    const bool makePublic = takeFlag(args, "--public");
    // A usage error is any of these: an option given without its value, a leftover count other
    // than one, a leftover still starting with "--" (an unknown option), both addressing styles at
    // once, or no --access-key.
    if (!takeOptionIfGiven(args, "--endpoint", endpoint) || !takeOptionIfGiven(args, "--region", region) ||
        !takeOptionIfGiven(args, "--access-key", keyId) || !takeOptionIfGiven(args, "--web-address", webAddress) ||
        args.size() != 1 || args[0].rfind("--", 0) == 0 || (pathStyle && virtualHost) || keyId.empty())
        return usage(context);
    auto address = addressArgument(context, args[0]);
    if (!address) return kUsage;
    wxString why;
    // An empty --endpoint goes through this too, and the checks below treat an empty normalised
    // endpoint as Amazon S3's own.
    const auto normal = TwObjectStoreAddress::normalEndpoint(wxString::FromUTF8(endpoint), &why);
    if (!normal) {
        context.err << "folioset-cli: \"" << endpoint << "\" is not an endpoint: " << TwUtf8(why) << "\n";
        return kUsage;
    }
    address->endpoint = *normal;
    // Without --region the default fills in so that isRegion checks a single value; the next
    // checks still refuse Amazon without an explicit region.
    address->region = region.empty() ? wxString("us-east-1") : wxString::FromUTF8(region);
    if (!TwObjectStoreAddress::isRegion(address->region)) {
        context.err << "folioset-cli: \"" << region << "\" is not a region name (lower-case letters, digits and "
                    << "hyphens, as in eu-central-1)\n";
        return kUsage;
    }
    // Tested on the typed region, not address->region, because the default us-east-1 would pass
    // isRegion.
    if (region.empty() && address->endpoint.empty()) {
        context.err << "folioset-cli: --region is needed for Amazon S3 (the bucket's region, as in eu-central-1)\n";
        return kUsage;
    }
    // A storage of one's own (and most providers) takes the bucket in the
    // path; Amazon's own endpoints the bucket in the host name.
    address->pathStyle = pathStyle || (!virtualHost && !address->endpoint.empty());
    // The web address is optional and only checked when one was given.
    if (!webAddress.empty() && !TwServerLogins::isWebAddress(wxString::FromUTF8(webAddress))) {
        context.err << "folioset-cli: the web address must start with http:// or https:// and name a host\n";
        return kUsage;
    }
    // The store is opened and the secret read only after every argument has passed, so a usage
    // error never asks for the secret.
    TwObjectStoreLogins* all = logins(context);
    if (!all) return kFailed;
    // The secret is the last field, read as one line by readPassword: prompted and hidden on a
    // terminal, read plainly from a pipe.
    TwObjectStoreLogin login{*address, wxString::FromUTF8(keyId), wxString::FromUTF8(webAddress), makePublic,
                             wxString::FromUTF8(readPassword(context))};
    // An empty line counts as no secret and nothing is remembered.
    if (login.secret.empty()) {
        context.err << "folioset-cli: the secret access key is needed on standard input\n";
        return kUsage;
    }
    wxString error;
    // remember supplies its own reason on failure; on success the line names the effective
    // endpoint and where the secret was put.
    if (!all->remember(login, &error)) {
        context.err << "folioset-cli: " << TwUtf8(error) << "\n";
        return kFailed;
    }
    context.out << "remembered " << TwUtf8(address->url()) << " at " << TwUtf8(address->effectiveEndpoint()) << ": "
                << whereSecret(*all, *address) << "\n";
    return kOk;
}

// A bad address is a usage error; a store that cannot be read or a failed forget is a failure.
int removeObjectStore(Context& context) {
    const auto address = addressArgument(context, context.args[0]);
    if (!address) return kUsage;
    TwObjectStoreLogins* all = logins(context);
    if (!all) return kFailed;
    wxString error;
    if (!all->forget(*address, &error)) {
        context.err << "folioset-cli: " << TwUtf8(error) << "\n";
        return kFailed;
    }
    context.out << "forgot the login for " << TwUtf8(address->url()) << "\n";
    return kOk;
}

int listObjectStores(Context& context) {
    const TwObjectStoreLogins* all = logins(context);
    if (!all) return kFailed;
    // Each line is tab-separated: the address, the effective endpoint with region and addressing
    // style, then the key id and where its secret is, with ", public" and the web address only
    // when set.
    for (const TwObjectStoreLogin& login : all->all()) {
        context.out << TwUtf8(login.address.url()) << "\t" << TwUtf8(login.address.effectiveEndpoint()) << " "
                    << TwUtf8(login.address.region) << (login.address.pathStyle ? " path-style" : " virtual-host")
                    << "\tkey " << TwUtf8(login.accessKeyId) << ", " << whereSecret(*all, login.address);
        if (login.makePublic) context.out << ", public";
        if (!login.webAddress.empty()) context.out << "\t" << TwUtf8(login.webAddress);
        context.out << "\n";
    }
    return kOk;
}

std::optional<TwObjectStoreLogin> objectStoreTarget(Context& context, const std::string& oneRun,
                                                    const wxString& publishTo) {
    wxString why;
    // The one-run address wins; only an empty oneRun falls back to the site's publishTo, so a bad
    // --to is never replaced by the setting.
    const wxString text = oneRun.empty() ? publishTo : wxString::FromUTF8(oneRun);
    const auto address = TwObjectStoreAddress::parse(text, &why);
    if (!address) {
        context.err << "folioset-cli: \"" << TwUtf8(text) << "\" is not an s3:// address: " << TwUtf8(why) << "\n";
        return std::nullopt;
    }
    const TwObjectStoreLogins* all = logins(context);
    if (!all) return std::nullopt;
    auto login = all->find(*address);
    // The missing-login message prints the add command for this exact address, leaving the
    // placeholders for the user.
    if (!login) {
        context.err << "folioset-cli: there is no login for " << TwUtf8(address->url())
                    << "; add it with: folioset-cli server add " << TwUtf8(address->url())
                    << " --endpoint URL --region REGION --access-key ID\n";
        return std::nullopt;
    }
    // A remembered login whose secret came back empty is refused here, before any upload starts.
    if (login->secret.empty()) {
        context.err << "folioset-cli: the secret for " << TwUtf8(address->url())
                    << " cannot be read; add the storage again: folioset-cli server add " << TwUtf8(address->url())
                    << "\n";
        return std::nullopt;
    }
    return login;
}

// Options come from the app settings and the overwrite argument; the publish runs on a worker
// while this thread prints its lines and watches `interrupted`.
int publishToObjectStore(Context& context, const TwObjectStoreLogin& login, const wxString& folder, bool overwrite,
                         const std::atomic<bool>& interrupted) {
    TwObjectStorePublish::Options options;
    options.overwrite = overwrite;
    options.caFile = TwAppSettings::sharedInstance()->get(TwAppSettings::kCaFile);
    options.connections = TwAppSettings::sharedInstance()->objectStoreConnections();
    TwObjectStorePublish publish(login, folder, options);
    // This mutex guards lines, done and result, which the worker and this thread share.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<wxString> lines;
    bool done = false;
    TwObjectStorePublish::Result result;
    // Each status line is appended under the lock and wakes the waiter; at the end result is moved
    // in and done set under the same lock, so result is read only after done was seen.
    std::thread worker([&] {
        TwObjectStorePublish::Result ended = publish.run([&](const wxString& line) {
            std::lock_guard guard(lock);
            lines.push_back(line);
            changed.notify_all();
        });
        std::lock_guard guard(lock);
        result = std::move(ended);
        done = true;
        changed.notify_all();
    });
    bool cancelled = false;
    // Each pass waits at most 100 ms, so an interruption is noticed even while the upload is
    // quiet; all pending lines are taken at once by swapping.
    for (bool over = false; !over;) {
        std::vector<wxString> batch;
        {
            std::unique_lock guard(lock);
            changed.wait_for(guard, std::chrono::milliseconds(100), [&] { return done || !lines.empty(); });
            batch.swap(lines);
            // over is read under the same lock as the swap, so lines pushed before done are in
            // this last batch and get printed before the loop ends.
            over = done;
        }
        // The lines are printed outside the lock, so slow output never holds up the worker's
        // callback.
        for (const wxString& line : batch) context.out << TwUtf8(line) << "\n";
        context.out.flush();
        // cancel is called only once; the loop keeps draining until the worker reports done.
        if (interrupted && !cancelled) {
            cancelled = true;
            publish.cancel();
        }
    }
    // The thread has to be joined before the std::thread is destroyed; by now result is complete,
    // because done was seen.
    worker.join();
    // Warnings are printed whether or not the publish succeeded.
    for (const wxString& warning : result.warnings) context.err << "folioset-cli: warning: " << TwUtf8(warning) << "\n";
    if (!result.ok) {
        context.err << "folioset-cli: " << TwUtf8(result.error) << "\n";
        return kFailed;
    }
    // The counts and the site's address are printed only on success.
    context.out << "Finished: " << result.uploaded << " uploaded, " << result.removed << " removed, "
                << result.unchanged << " unchanged.\n"
                << TwUtf8(publish.siteAddress()) << "\n";
    return kOk;
}

}  // namespace cli
