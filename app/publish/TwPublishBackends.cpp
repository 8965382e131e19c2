#include "TwPublishBackends.h"

#include "AppSettings.h"
#include "SkybinAccountArray.h"
#include "TwGalleryExporter.h"
#include "TwPublishFlow.h"
#include "TwSkybinUploadWindow.h"

std::optional<TwUploadTarget> TwAccountBinding::target(const TwGallery& site) const {
    const auto account = TwPublishFlow::boundAccount(site);
    if (!account) return std::nullopt;
    const SkybinPostLocation* location = account->getPostLocation(wxString::Format("%d", site.slug()));
    TwUploadTarget target;
    target.user = account->username;
    target.password = account->password;
    target.postLocation = site.slug();
    target.active = location && location->siteActivated;
    target.hasPassword = !account->password.empty();
    return target;
}

void TwSnapshotGeneration::prepare(TwGallery& snapshot) {
    TwPublishFlow::resolvePhotos(snapshot);
    m_scriptLibraryURL = AppSettings::sharedInstance()->get(AppSettings::kScriptLibraryURL);
}

TwGenerationOutcome TwSnapshotGeneration::generate(TwGallery& snapshot, const std::atomic<bool>& cancel) {
    TwGalleryExporter exporter(snapshot, snapshot.TwimagesArray);
    exporter.setScriptLibraryURL(m_scriptLibraryURL);
    {
        const std::lock_guard guard(m_lock);
        m_running = &exporter;
    }
    // A cancel that came before the generator existed.
    if (cancel) exporter.cancel();
    const TwGalleryExportResult result = exporter.exportGallery();
    {
        const std::lock_guard guard(m_lock);
        m_running = nullptr;
    }
    snapshot.gallerySettings().saveInfo = exporter.savedFiles();
    snapshot.TwimagesArray.clear();
    TwGenerationOutcome outcome;
    if (result.status == TwGalleryExportResult::Status::Cancelled) outcome.status = TwGenerationOutcome::Status::Cancelled;
    if (result.status == TwGalleryExportResult::Status::Failed) {
        outcome.status = TwGenerationOutcome::Status::Failed;
        outcome.reason = wxString::FromUTF8(result.reason);
    }
    return outcome;
}

void TwSnapshotGeneration::cancel() {
    const std::lock_guard guard(m_lock);
    if (m_running) m_running->cancel();
}

namespace {

class SkybinUpload : public TwPublishUpload {
public:
    explicit SkybinUpload(std::unique_ptr<TwSkybinUploadWindow> window) : m_window(std::move(window)) {}
    const void* identity() const override { return m_window.get(); }
    void retry() override { m_window->uploadButtonClick(); }
    void cancel() override { m_window->cancelClick(); }

private:
    std::unique_ptr<TwSkybinUploadWindow> m_window;
};

}  // namespace

std::unique_ptr<TwPublishUpload> TwSkybinUploads::start(const TwUploadTarget& target, const wxString& folder) {
    return std::make_unique<SkybinUpload>(
        TwUploadLauncher::startUpload(target.user, target.password, target.postLocation, folder));
}
