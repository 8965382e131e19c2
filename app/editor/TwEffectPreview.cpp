/*
 * Renders effect previews on one worker thread, which sleeps on a condition variable until a
 * request is pending or stop is set. request() replaces any pending request, so the worker takes
 * only the newest. A finished render is posted to the main thread only when no newer request came
 * meanwhile. The handler sits behind a shared_ptr that posted calls hold weakly, so a call
 * arriving after destruction does nothing.
 */
#include "TwEffectPreview.h"

#include "TwImage.h"

#include <wx/app.h>

#include <algorithm>

// m_worker is declared last, so the mutex, flags and handler exist before run() starts.
TwEffectPreview::TwEffectPreview() : m_finished(std::make_shared<Finished>()), m_worker([this] { run(); }) {}

TwEffectPreview::~TwEffectPreview() {
    {
        const std::lock_guard guard(m_lock);
        m_stop = true;
        m_pending.reset();
    }
    m_wake.notify_all();
    m_worker.join();
}

void TwEffectPreview::setFinishedHandler(Finished handler) { *m_finished = std::move(handler); }

void TwEffectPreview::request(TwEffectPreviewRequest request) {
    {
        const std::lock_guard guard(m_lock);
        m_pending = std::move(request);
    }
    m_wake.notify_all();
}

bool TwEffectPreview::idle() const {
    const std::lock_guard guard(m_lock);
    return !m_pending && !m_busy;
}

TwPngData TwEffectPreview::render(const TwEffectPreviewRequest& request) {
    TwImage image;
    if (!image.loadImageFromFile(request.photo.string())) return std::nullopt;
    const int width = image.getSourceImageWidthAsInt(), height = image.getSourceImageHeightAsInt();
    if (width < 1 || height < 1) return std::nullopt;
    // A 4000×3000 photo gets scale 0.08 and renders at 320×240, while a 200×100 one keeps scale 1.
    const double scale = std::min(1.0, static_cast<double>(kLongestSide) / std::max(width, height));
    const TwSize size{static_cast<float>(width * scale), static_cast<float>(height * scale)};
    const TwPlatformImage picture =
        image.getResultImageWithoutCachingWithEffectWithSize(std::string(request.effect.utf8_str()), size);
    if (picture.isNone()) return std::nullopt;
    return TwEncodeImage(picture, TwImageFileType::PNG);
}

void TwEffectPreview::run() {
    for (;;) {
        std::unique_lock lock(m_lock);
        m_wake.wait(lock, [this] { return m_stop || m_pending; });
        if (m_stop) return;
        const TwEffectPreviewRequest request = std::move(*m_pending);
        m_pending.reset();
        m_busy = true;
        // The lock is released for the render, so request() and idle() do not wait on it.
        lock.unlock();

        TwPngData picture = render(request);

        lock.lock();
        m_busy = false;
        const bool replaced = m_pending.has_value() || m_stop;
        lock.unlock();
        if (replaced || !wxTheApp) continue;
        std::weak_ptr<Finished> handler = m_finished;
        wxTheApp->CallAfter([handler, request, picture = std::move(picture)] {
            if (const auto alive = handler.lock(); alive && *alive) (*alive)(request, picture);
        });
    }
}
