// The settings editor's live preview: the site regenerated with the
// editor's unsaved settings into a scratch folder inside the data folder's
// temp folder, on a worker thread. Pages and styles are written on every
// run; photos only as thumbnails (no full-size copies) unless asked for
// the whole site, and the preview keeps its own record of them, so a run
// re-renders a photo only when its size or effect changed. The site itself
// is never written. The main window's Preview in Browser uses one too.
//
//   TwSitePreview preview;
//   preview.setFinishedHandler([](const TwSiteGenerationResult&) { reload the page });
//   preview.update(site, editor.appliedSettings(), records);   // on every change
#pragma once

#include "TwSite.h"
#include "TwSiteGenerator.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class TwSitePreview {
public:
    // temp/preview in the data folder by default; withFullSize keeps the
    // site's own choice of publishing full-size photos.
    explicit TwSitePreview(std::filesystem::path folder = {}, bool withFullSize = false);
    ~TwSitePreview();  // cancels a run under way and waits for it
    TwSitePreview(const TwSitePreview&) = delete;
    TwSitePreview& operator=(const TwSitePreview&) = delete;

    const std::filesystem::path& folder() const { return m_folder; }

    // Called on the main thread after each run that was not replaced by a
    // newer one.
    void setFinishedHandler(std::function<void(const TwSiteGenerationResult&)> handler);
    // Called on the main thread as the run goes through its photos.
    void setProgressHandler(std::function<void(const TwSiteGenerator::Progress&)> handler);

    // Regenerates the site with these settings; a run under way is
    // cancelled, and only the newest request runs after it. Main thread.
    void update(const TwSite& site, const TwSiteSettings& settings, std::vector<TwSitePhotoRef> records);

    // The page of the preview that shows the editor's tab: pages 1 to 4 for
    // tabs 1 to 4 when shown, else the site's home page.
    std::filesystem::path pageFile(int tab, const TwSiteSettings& settings) const;

    bool idle() const;  // no run under way or waiting

private:
    struct Request {
        TwSite site;
        std::vector<TwSitePhotoRef> records;
    };
    void run();

    std::filesystem::path m_folder;
    const bool m_withFullSize;
    std::shared_ptr<std::function<void(const TwSiteGenerationResult&)>> m_finished;
    std::shared_ptr<std::function<void(const TwSiteGenerator::Progress&)>> m_progress;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::optional<Request> m_pending;
    TwSiteGenerator* m_running = nullptr;
    bool m_busy = false;  // a request taken and not yet finished
    bool m_stop = false;
    TwPlistValue m_record = TwPlistValue::dictionary();  // worker thread only
    std::thread m_worker;
};
