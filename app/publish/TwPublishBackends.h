// The publishing flow's real services: the binding kept in the account
// collection, the site generator run on a snapshot, and uploads through the
// upload window.
#pragma once

#include "TwPublishServices.h"

#include <mutex>

class TwGalleryExporter;

class TwAccountBinding : public TwPublishBinding {
public:
    std::optional<TwUploadTarget> target(const TwGallery& site) const override;
};

class TwSnapshotGeneration : public TwSiteGeneration {
public:
    void prepare(TwGallery& snapshot) override;
    TwGenerationOutcome generate(TwGallery& snapshot, const std::atomic<bool>& cancel) override;
    void cancel() override;

private:
    std::mutex m_lock;  // guards m_running
    TwGalleryExporter* m_running = nullptr;
    wxString m_scriptLibraryURL;
};

class TwSkybinUploads : public TwUploadStarter {
public:
    std::unique_ptr<TwPublishUpload> start(const TwUploadTarget& target, const wxString& folder) override;
};
