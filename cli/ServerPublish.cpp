/*
 * Runs a TwServerUpload for one site on the main loop and reports it through UploadReport. When an
 * attempt fails on an unknown host key, it retries once, and only if the key matches the
 * fingerprint given with --accept-host-key. After the attempts it cancels on interruption, drains
 * the report and turns the outcome into an exit code, ending with the counts and the site's
 * address.
 */
#include "ServerPublish.h"
#include "TwText.h"
#include "UploadReport.h"

#include "TwAppSettings.h"
#include "TwMainLoop.h"
#include "TwServerLogins.h"
#include "TwServerUpload.h"

#include <ostream>

namespace cli {

namespace {


// NotAsked: the failed attempt offered no host key, so the error was something else.
enum class HostKey { NotAsked, Accepted, Refused };

// After an attempt that ended on an unknown host key: trusts it when it is
// the fingerprint the user gave, else says what was offered and how to accept it.
HostKey answerHostKey(Context& context, TwServerUpload& upload, const ServerTarget& target) {
    // An empty offered fingerprint means the attempt did not stop at a host key, and the caller
    // stops retrying.
    const wxString offered = upload.offeredHostKeyFingerprint();
    if (offered.empty()) return HostKey::NotAsked;
    const std::string host = TwUtf8(target.address.origin());
    if (target.acceptHostKey.empty()) {
        context.err << "folioset-cli: the server " << host << " offers a key that is not known yet.\n"
                    << TwUtf8(upload.offeredHostKeySentence())
                    << "\nIf it is the key of your server, publish again with: --accept-host-key " << TwUtf8(offered)
                    << "\n";
        return HostKey::Refused;
    }
    if (offered != wxString::FromUTF8(target.acceptHostKey)) {
        context.err << "folioset-cli: the server " << host << " offers the key " << TwUtf8(offered) << ", not "
                    << target.acceptHostKey << "; nothing was sent. Connect only when it is the key of your server.\n";
        return HostKey::Refused;
    }
    wxString error;
    if (!upload.acceptOfferedHostKey(&error)) {
        context.err << "folioset-cli: cannot remember the server's key: " << TwUtf8(error) << "\n";
        return HostKey::Refused;
    }
    context.out << "Trusting the key of " << host << ": " << TwUtf8(upload.offeredHostKeySentence()) << "\n";
    return HostKey::Accepted;
}

}  // namespace

int publishToServer(Context& context, const ServerTarget& target, const wxString& folder,
                    const std::atomic<bool>& interrupted) {
    TwServerUpload::Options options;
    options.caFile = TwAppSettings::sharedInstance()->get(TwAppSettings::kCaFile);
    options.overwrite = target.overwrite;
    options.verify = target.verify;
    // When the upload lowers its connection count, the new limit is remembered for this address if
    // the server logins can be read; the address is captured by value.
    options.connectionsLowered = [&context, address = target.login.address](int connections) {
        if (TwServerLogins* logins = serverLogins(context)) logins->rememberSessionLimit(address, connections);
    };
    TwServerUpload upload(target.login, target.address, folder, options);
    UploadReport report(context, &upload);
    bool ended = false;
    // There are at most two attempts: keyAccepted is set only after a key was trusted, and the
    // break test then ends the loop after the second attempt whatever its outcome.
    for (bool keyAccepted = false;;) {
        upload.start();
        // ended is false when the 30-minute wait gave up; that is reported below as not finishing
        // in time.
        ended = TwRunMainLoopUntil([&] { return interrupted || upload.isAttemptOver(); }, std::chrono::minutes(30));
        // A retry only follows a first attempt that ended with an error and without interruption.
        if (interrupted || !ended || !upload.errorOccurred() || keyAccepted) break;
        const HostKey answer = answerHostKey(context, upload, target);
        if (answer != HostKey::Accepted) break;
        keyAccepted = true;
    }
    // The cancelled attempt gets up to 20 s to end, so the report can drain its last lines.
    if (interrupted && !upload.isAttemptOver()) {
        upload.cancel();
        TwRunMainLoopUntil([&] { return upload.isAttemptOver(); }, std::chrono::seconds(20));
    }
    report.drain();
    // An interruption is reported as such only while the report is unfinished.
    if (interrupted && !report.finished()) {
        context.err << "folioset-cli: publishing was interrupted; the site on the server is still whole (pages go "
                       "up after their photos, nothing is removed) and the next publish completes it\n";
        return kFailed;
    }
    if (!ended) {
        context.err << "folioset-cli: the upload did not finish in time\n";
        return kFailed;
    }
    // When the site's files were blocked by files already on the server, the advice to use
    // --overwrite is added.
    if (!upload.filesInTheWay().empty())
        context.err << "folioset-cli: to replace them with the site's files, publish again with --overwrite\n";
    // Any error or unfinished report fails here, without the summary.
    if (upload.errorOccurred() || !report.finished()) return kFailed;
    // Removals and repairs are not notified one by one.
    for (const wxString& line : upload.statusLines())
        if (line.StartsWith("Removed file: ") || line.StartsWith("Missing on the server: ") ||
            line.StartsWith("Changed on the server: "))
            context.out << TwUtf8(line) << "\n";
    // The summary and address are printed only after a successful attempt with a finished report.
    const TwServerUpload::Counts counts = upload.counts();
    context.out << "Finished: " << counts.uploaded << " uploaded, " << counts.removed << " removed, "
                << counts.unchanged << " unchanged.\n"
                << TwUtf8(upload.siteAddress()) << "\n";
    return kOk;
}

}  // namespace cli
