/*
 * Regenerates a site preview into a folder on one worker thread whenever the settings change.
 * update() stores the newest request and cancels a generation under way, so only the latest
 * settings reach the folder. Results and progress are posted to the main thread through handlers
 * held weakly, and results are dropped when a newer request or stop came first. m_running points
 * at the worker's generator only while generate() runs, and it is read and written under m_lock.
 */
#include "TwSitePreview.h"

#include "TwDataFolder.h"
#include "TwPageTemplates.h"

#include <wx/app.h>

namespace fs = std::filesystem;

TwSitePreview::TwSitePreview(fs::path folder, bool withFullSize)
    : m_folder(folder.empty() ? TwDataFolder::getApplicationTempDirectoryAsURL() / "preview" : std::move(folder)),
      m_withFullSize(withFullSize),
      m_finished(std::make_shared<std::function<void(const TwSiteGenerationResult&)>>()),
      m_progress(std::make_shared<std::function<void(const TwSiteGenerator::Progress&)>>()),
      m_worker([this] { run(); }) {}

TwSitePreview::~TwSitePreview() {
    {
        const std::lock_guard guard(m_lock);
        m_stop = true;
        m_pending.reset();
        if (m_running) m_running->cancel();
    }
    m_wake.notify_all();
    m_worker.join();
}

void TwSitePreview::setFinishedHandler(std::function<void(const TwSiteGenerationResult&)> handler) {
    *m_finished = std::move(handler);
}

void TwSitePreview::setProgressHandler(std::function<void(const TwSiteGenerator::Progress&)> handler) {
    *m_progress = std::move(handler);
}

void TwSitePreview::update(const TwSite& site, const TwSiteSettings& settings,
                           std::vector<TwSitePhotoRef> records) {
    Request request{site, std::move(records)};
    TwSiteSettings& s = request.site.settings();
    s = settings;
    // Full-size images are left out of the preview unless it was made to include them.
    if (!m_withFullSize) s.uploadFullSizeImages = false;
    {
        const std::lock_guard guard(m_lock);
        m_pending = std::move(request);
        // Cancelling reaches the generator only once it is registered in m_running; the worker's
        // own check before registering covers the time before that.
        if (m_running) m_running->cancel();
    }
    m_wake.notify_all();
}

bool TwSitePreview::idle() const {
    const std::lock_guard guard(m_lock);
    return !m_pending && !m_busy;
}

fs::path TwSitePreview::pageFile(int tab, const TwSiteSettings& settings) const {
    const TwPageNames pages = TwEffectivePageNames(settings);
    // Tabs 1..4 are the four pages, used only when shown; tab 0, a hidden page or any other tab
    // gives index.html.
    const bool pageTab = tab >= 1 && tab <= 4 && pages.shown[static_cast<std::size_t>(tab - 1)];
    const wxString name = pageTab ? pages.fileName[static_cast<std::size_t>(tab - 1)] : wxString("index.html");
    return m_folder / TwStringToPath(name);
}

void TwSitePreview::run() {
    for (;;) {
        std::unique_lock lock(m_lock);
        m_wake.wait(lock, [this] { return m_stop || m_pending; });
        if (m_stop) return;
        Request request = std::move(*m_pending);
        m_pending.reset();
        m_busy = true;
        lock.unlock();
        // Opening the photos takes a moment: not under the lock update() needs.
        request.site.settings().saveInfo = m_record;
        TwSiteGenerator exporter(request.site, request.records);
        exporter.setOutputFolder(m_folder);
        if (wxTheApp) {  // the handler is looked at on the main thread, where it is set
            std::weak_ptr<std::function<void(const TwSiteGenerator::Progress&)>> handler = m_progress;
            exporter.setProgressHandler([handler](const TwSiteGenerator::Progress& progress) {
                wxTheApp->CallAfter([handler, progress] {
                    if (const auto alive = handler.lock(); alive && *alive) (*alive)(progress);
                });
            });
        }
        lock.lock();
        // A request or stop that came while the generator was being set up could not cancel it, so
        // the request is dropped here before generation starts.
        if (m_stop || m_pending) {  // already out of date
            m_busy = false;
            continue;
        }
        m_running = &exporter;
        lock.unlock();

        const TwSiteGenerationResult result = exporter.generate();
        m_record = exporter.savedFiles();

        lock.lock();
        m_running = nullptr;
        m_busy = false;
        const bool replaced = m_pending.has_value() || m_stop;
        lock.unlock();
        if (replaced || !wxTheApp) continue;
        std::weak_ptr<std::function<void(const TwSiteGenerationResult&)>> handler = m_finished;
        wxTheApp->CallAfter([handler, result] {
            if (const auto alive = handler.lock(); alive && *alive) (*alive)(result);
        });
    }
}
