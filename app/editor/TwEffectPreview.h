// The effect tab's picture: a photo rendered small with an effect preset,
// on a worker thread. Only the newest request is rendered (requests that
// come while a render runs replace each other), and its picture is handed
// to the main thread. Nothing is written anywhere.
//
//   TwEffectPreview preview;
//   preview.setFinishedHandler([](const TwEffectPreviewRequest& shown, const TwPngData& png) { show it });
//   preview.request(*editor.effectPreview());   // when the effect changes
#pragma once

#include "TwEffectPreviewRequest.h"
#include "TwPngData.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class TwEffectPreview {
public:
    // The longer side of a picture; smaller photos keep their size.
    static constexpr int kLongestSide = 320;
    // The PNG picture of one request; none when the photo does not render.
    using Finished = std::function<void(const TwEffectPreviewRequest&, const TwPngData&)>;

    TwEffectPreview();
    ~TwEffectPreview();  // drops waiting requests and waits for a render under way
    TwEffectPreview(const TwEffectPreview&) = delete;
    TwEffectPreview& operator=(const TwEffectPreview&) = delete;

    // Called on the main thread for each render not replaced by a newer
    // request.
    void setFinishedHandler(Finished handler);
    void request(TwEffectPreviewRequest request);  // main thread
    bool idle() const;  // nothing waiting or rendering

    // The render itself (any thread).
    static TwPngData render(const TwEffectPreviewRequest& request);

private:
    void run();

    std::shared_ptr<Finished> m_finished;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::optional<TwEffectPreviewRequest> m_pending;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_worker;
};
