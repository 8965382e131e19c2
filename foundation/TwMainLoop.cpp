/*
 * Drives wx pending events and notification-centre deliveries by hand where no GUI loop runs,
 * polling until a condition holds or time runs out.
 */
#include "TwMainLoop.h"

#include "TwNotificationCenter.h"

#include <wx/app.h>

#include <thread>

bool TwProcessPendingEvents() {
    bool any = false;
    if (wxTheApp && wxTheApp->HasPendingEvents()) {
        wxTheApp->ProcessPendingEvents();
        any = true;
    }
    if (TwNotificationCenter::defaultCenter().deliverPending() > 0) any = true;
    return any;
}

bool TwRunMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (done()) return true;
        // One more check after the deadline counts a result that arrived in the final round.
        if (std::chrono::steady_clock::now() >= deadline) return done();
        // Sleeps only when the round found nothing, so busy queues drain without delay.
        if (!TwProcessPendingEvents()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
