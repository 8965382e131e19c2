#include "TwPublishBackends.h"

#include "TwAccountListRequest.h"
#include "TwAppSettings.h"
#include "TwHostingAccountCollection.h"
#include "TwHostingAccountRequests.h"
#include "TwObjectStoreLogins.h"
#include "TwObjectStoreUpload.h"
#include "TwPublishFlow.h"
#include "TwServerLogins.h"
#include "TwServerUpload.h"
#include "TwSiteGenerator.h"
#include "TwSkybinUploadWindow.h"

#include <wx/app.h>
#include <wx/intl.h>

// Forwards to the process-wide server login store, so logins remembered elsewhere are seen here.
std::optional<TwServerLogin> TwRememberedServerLogins::find(const TwServerAddress& address) const {
    return TwServerLogins::shared().find(address);
}

bool TwRememberedServerLogins::remember(const TwServerLogin& login, wxString* error) {
    return TwServerLogins::shared().remember(login, error);
}

bool TwRememberedServerLogins::passwordsInKeyring() const { return TwServerLogins::passwordsInKeyring(); }

std::optional<TwUploadTarget> TwAccountBinding::target(const TwSite& site) const {
    if (TwObjectStoreAddress::isObjectStoreUrl(site.publishTo())) return objectStoreTarget(site);
    if (!site.publishTo().empty()) return serverTarget(site);
    const auto account = TwPublishFlow::boundAccount(site);
    if (!account) return std::nullopt;
    // The post location is looked up by the slug formatted as a decimal string (slug 42 gives
    // "42"). The target is active only when that location exists and its site is activated.
    const TwPostLocation* location = account->getPostLocation(wxString::Format("%d", site.slug()));
    TwUploadTarget target;
    target.user = account->username;
    target.password = TwHostingAccountCollection::sharedInstance()->passwordFor(*account);
    target.postLocation = site.slug();
    target.active = location && location->siteActivated;
    // hasPassword reflects whether the collection holds a password for the account; the controller
    // refuses to upload without one.
    target.hasPassword = !target.password.empty();
    return target;
}

// A server whose login can log in: with its password, an SFTP key file
// (with its passphrase where it has one) or the SSH agent.
std::optional<TwUploadTarget> TwAccountBinding::serverTarget(const TwSite& site) const {
    const auto address = TwServerAddress::parse(site.publishTo());
    if (!address) return std::nullopt;
    std::optional<TwServerLogin> login = m_logins.find(*address);
    if (!login) return std::nullopt;
    // Key login counts only for SFTP addresses. Any other scheme needs a stored password, or no
    // target is produced and the flow asks for a binding.
    const bool keyLogin = address->scheme == TwServerAddress::Scheme::Sftp && login->logsInWithKey();
    if (login->password.empty() && !keyLogin) return std::nullopt;
    TwUploadTarget target;
    target.user = address->user;
    target.active = true;
    // Both flags are set true because the checks above already required a usable login.
    target.hasPassword = true;
    target.server = address;
    target.login = std::move(*login);
    return target;
}

// A bucket whose login and secret are remembered.
std::optional<TwUploadTarget> TwAccountBinding::objectStoreTarget(const TwSite& site) {
    const auto address = TwObjectStoreAddress::parse(site.publishTo());
    if (!address) return std::nullopt;
    std::optional<TwObjectStoreLogin> login = TwObjectStoreLogins::shared().find(*address);
    // A remembered login without a secret gives no target, so the controller opens the hosting
    // sheet instead of failing during upload.
    if (!login || login->secret.empty()) return std::nullopt;
    TwUploadTarget target;
    target.user = login->accessKeyId;
    target.active = true;
    target.hasPassword = true;
    target.objectStore = std::move(login);
    return target;
}

void TwSnapshotGeneration::prepare(TwSite& snapshot) {
    // prepare runs before the worker thread is created, so these reads need no locking against
    // generate.
    m_missingPhotos = TwPublishFlow::resolvePhotos(snapshot);
    m_scriptLibraryURL = TwAppSettings::sharedInstance()->get(TwAppSettings::kScriptLibraryURL);
}

TwGenerationOutcome TwSnapshotGeneration::generate(TwSite& snapshot, const std::atomic<bool>& cancel) {
    // The generator lives on the worker's stack. m_running publishes its address under the lock,
    // so cancel() from another thread reaches it only while it exists.
    TwSiteGenerator exporter(snapshot, snapshot.TwimagesArray);
    exporter.setScriptLibraryURL(m_scriptLibraryURL);
    {
        const std::lock_guard guard(m_lock);
        m_running = &exporter;
    }
    // A cancel that came before the generator existed.
    if (cancel) exporter.cancel();
    const TwSiteGenerationResult result = exporter.generate();
    {
        const std::lock_guard guard(m_lock);
        m_running = nullptr;
    }
    // The saved-file record is copied to the snapshot whatever the status, including after a
    // cancel or failure.
    snapshot.settings().saveInfo = exporter.savedFiles();
    snapshot.TwimagesArray.clear();
    TwGenerationOutcome outcome;
    // Missing photos found in prepare come first in the warnings, then the generator's own
    // warnings, converted from UTF-8.
    for (const wxString& name : m_missingPhotos)
        outcome.warnings.push_back(wxString::Format(_("The photo \"%s\" is not in the library; it was left out"), name));
    for (const std::string& warning : result.warnings) outcome.warnings.push_back(wxString::FromUTF8(warning));
    // Only Cancelled and Failed are mapped; any other result leaves the outcome's
    // default-constructed status.
    if (result.status == TwSiteGenerationResult::Status::Cancelled) outcome.status = TwGenerationOutcome::Status::Cancelled;
    if (result.status == TwSiteGenerationResult::Status::Failed) {
        outcome.status = TwGenerationOutcome::Status::Failed;
        outcome.reason = wxString::FromUTF8(result.reason);
    }
    return outcome;
}

void TwSnapshotGeneration::cancel() {
    const std::lock_guard guard(m_lock);
    // Held across the null check and the call, and generate clears m_running under the same lock
    // before the generator leaves scope, so the pointer is never stale here.
    if (m_running) m_running->cancel();
}

namespace {

class SkybinUpload : public TwPublishUpload {
public:
    explicit SkybinUpload(std::unique_ptr<TwSkybinUploadWindow> window) : m_window(std::move(window)) {}
    // The identity is the wrapped object's address; the controller compares it with a
    // notification's object to ignore notes from other uploads.
    const void* identity() const override { return m_window.get(); }
    bool isAttemptOver() const override { return m_window->isAttemptOver(); }
    bool retry() override {
        // false once the window reports done, telling the controller to start a fresh upload
        // instead.
        if (m_window->isDone()) return false;
        m_window->uploadButtonClick();
        return true;
    }
    void cancel() override { m_window->cancelClick(); }
    // The service's address is checked by TLS, not by a host key.
    wxString offeredHostKeyFingerprint() const override { return {}; }
    bool acceptOfferedHostKey(wxString*) override { return false; }
    // The service keeps each site in a place of its own.
    std::vector<wxString> filesInTheWay() const override { return {}; }
    // Nothing to replace, since filesInTheWay always returns an empty list here.
    void replaceFilesInTheWay() override {}

private:
    std::unique_ptr<TwSkybinUploadWindow> m_window;
};

class ObjectStoreUpload : public TwPublishUpload {
public:
    explicit ObjectStoreUpload(std::unique_ptr<TwObjectStoreUpload> upload) : m_upload(std::move(upload)) {}
    const void* identity() const override { return m_upload.get(); }
    bool isAttemptOver() const override { return m_upload->isAttemptOver(); }
    bool retry() override {
        if (m_upload->isDone()) return false;
        // Restarts the same upload object, so its identity stays the same across attempts.
        m_upload->start();
        return true;
    }
    void cancel() override { m_upload->cancel(); }
    // Storage is reached over HTTPS: no host keys.
    wxString offeredHostKeyFingerprint() const override { return {}; }
    bool acceptOfferedHostKey(wxString*) override { return false; }
    std::vector<wxString> filesInTheWay() const override { return m_upload->filesInTheWay(); }
    void replaceFilesInTheWay() override { m_upload->replaceFilesInTheWay(); }

private:
    std::unique_ptr<TwObjectStoreUpload> m_upload;
};

class ServerUpload : public TwPublishUpload {
public:
    explicit ServerUpload(std::unique_ptr<TwServerUpload> upload) : m_upload(std::move(upload)) {}
    const void* identity() const override { return m_upload.get(); }
    bool isAttemptOver() const override { return m_upload->isAttemptOver(); }
    bool retry() override {
        if (m_upload->isDone()) return false;
        m_upload->start();
        return true;
    }
    void cancel() override { m_upload->cancel(); }
    // Of the three adapters, only this one reports and accepts a host key; the other two return
    // empty and false.
    wxString offeredHostKeyFingerprint() const override { return m_upload->offeredHostKeySentence(); }
    bool acceptOfferedHostKey(wxString* error) override { return m_upload->acceptOfferedHostKey(error); }
    std::vector<wxString> filesInTheWay() const override { return m_upload->filesInTheWay(); }
    void replaceFilesInTheWay() override { m_upload->replaceFilesInTheWay(); }

private:
    std::unique_ptr<TwServerUpload> m_upload;
};

}  // namespace

std::unique_ptr<TwPublishUpload> TwPublishUploads::start(const TwUploadTarget& target, const wxString& folder) {
    // Object store takes precedence over server. With neither set, the target is an account upload
    // through the upload window.
    if (target.objectStore) {
        TwObjectStorePublish::Options options;
        options.caFile = TwAppSettings::sharedInstance()->get(TwAppSettings::kCaFile);
        options.connections = TwAppSettings::sharedInstance()->objectStoreConnections();
        auto upload = std::make_unique<TwObjectStoreUpload>(*target.objectStore, folder, options);
        // Each upload is started before it is wrapped, so the returned adapter is already running.
        upload->start();
        return std::make_unique<ObjectStoreUpload>(std::move(upload));
    }
    if (target.server) {
        TwServerUpload::Options options;
        options.caFile = TwAppSettings::sharedInstance()->get(TwAppSettings::kCaFile);
        options.verify = target.verify;
        // Captures the login address by value, so the callback outlives the target. It passes a
        // lowered connection count to the shared login store.
        options.connectionsLowered = [address = target.login.address](int connections) {
            TwServerLogins::shared().rememberSessionLimit(address, connections);
        };
        auto upload = std::make_unique<TwServerUpload>(target.login, *target.server, folder, options);
        upload->start();
        return std::make_unique<ServerUpload>(std::move(upload));
    }
    return std::make_unique<SkybinUpload>(
        TwUploadLauncher::startUpload(target.user, target.password, target.postLocation, folder));
}

TwSkybinAccountService::~TwSkybinAccountService() {
    // Resetting m_alive first makes any answer still queued on the main loop skip itself; then
    // every worker thread is joined.
    m_alive.reset();
    for (std::thread& thread : m_threads) thread.join();
}

// Runs the work on a thread; what it returns runs on the main thread.
void TwSkybinAccountService::run(std::function<std::function<void()>()> work) {
    // Only a weak pointer goes to the thread: the answer runs on the main thread only if the
    // service still exists then. With no application object the answer is dropped.
    std::weak_ptr<bool> alive = m_alive;
    m_threads.emplace_back([work = std::move(work), alive] {
        std::function<void()> answer = work();
        if (wxTheApp)
            wxTheApp->CallAfter([answer, alive] {
                if (alive.lock()) answer();
            });
    });
}

void TwSkybinAccountService::logIn(const wxString& email, const wxString& password, Done done) {
    run([email, password, done] {
        // Shared, so the answer closure can still read the account and stream data on the main
        // thread after the worker returns.
        auto request = std::make_shared<TwAccountListRequest>();
        const wxString result = request->refreshAccountData(email, password);
        return std::function<void()>([request, result, email, password, done] {
            // Account data is applied only on the exact result "success"; done is called in every
            // case with the result and the request's error text.
            if (result == "success") {
                if (TwHostingAccountCollection* accounts = TwHostingAccountCollection::sharedInstance())
                    accounts->applyAccountData(email, password, request->getAccountDict(), request->getStreamsDict());
            }
            done(result, request->errorText());
        });
    });
}

void TwSkybinAccountService::createAccount(const wxString& email, const wxString& password, const wxString& siteName,
                                           Done done) {
    run([email, password, siteName, done] {
        TwCreateAccountRequest request;
        // The request is used only on the worker thread; its result and reason are copied into the
        // answer as strings.
        const wxString result = request.createNewAccount(email, password, siteName);
        const wxString reason = request.errorString();
        return std::function<void()>([result, reason, done] { done(result, reason); });
    });
}
