// The publishing flow's real services: the binding kept in the account
// collection or the site's server address with its remembered login, the
// site generator run on a snapshot, and uploads through the upload window or
// to the server.
#pragma once

#include "TwHostingSettingsController.h"
#include "TwPublishServices.h"

#include <mutex>
#include <thread>
#include <vector>

class TwSiteGenerator;

// The logins that `folioset-cli server add` and the hosting settings sheet
// remember.
class TwRememberedServerLogins : public TwServerLoginStore {
public:
    std::optional<TwServerLogin> find(const TwServerAddress& address) const override;
    bool remember(const TwServerLogin& login, wxString* error) override;
    bool passwordsInKeyring() const override;
};

class TwAccountBinding : public TwPublishBinding {
public:
    explicit TwAccountBinding(const TwServerLoginStore& logins) : m_logins(logins) {}
    std::optional<TwUploadTarget> target(const TwSite& site) const override;

private:
    std::optional<TwUploadTarget> serverTarget(const TwSite& site) const;
    static std::optional<TwUploadTarget> objectStoreTarget(const TwSite& site);
    const TwServerLoginStore& m_logins;
};

class TwSnapshotGeneration : public TwSiteGeneration {
public:
    void prepare(TwSite& snapshot) override;
    TwGenerationOutcome generate(TwSite& snapshot, const std::atomic<bool>& cancel) override;
    void cancel() override;

private:
    std::mutex m_lock;  // guards m_running
    TwSiteGenerator* m_running = nullptr;
    wxString m_scriptLibraryURL;
    std::vector<wxString> m_missingPhotos;  // set by prepare, before the worker starts
};

class TwPublishUploads : public TwUploadStarter {
public:
    std::unique_ptr<TwPublishUpload> start(const TwUploadTarget& target, const wxString& folder) override;
};

// The account module's requests on worker threads; the answers are applied
// to the shared account collection on the main thread.
class TwSkybinAccountService : public TwHostingAccountService {
public:
    TwSkybinAccountService() = default;
    ~TwSkybinAccountService() override;
    TwSkybinAccountService(const TwSkybinAccountService&) = delete;
    TwSkybinAccountService& operator=(const TwSkybinAccountService&) = delete;

    void logIn(const wxString& email, const wxString& password, Done done) override;
    void createAccount(const wxString& email, const wxString& password, const wxString& siteName, Done done) override;

private:
    void run(std::function<std::function<void()>()> work);

    std::vector<std::thread> m_threads;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
