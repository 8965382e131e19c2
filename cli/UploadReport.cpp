/*
 * Subscribes to every notification of the default center for the report's lifetime and turns
 * upload notifications into console output: a begin closes any open bar, prints its text and
 * starts a new bar, each uploaded file steps the bar, errors go to the error stream, and a finish
 * is only recorded for finished() and finishText().
 */
#include "UploadReport.h"
#include "TwText.h"

#include "TwMainLoop.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"

#include <ostream>

namespace cli {

namespace {
}  // namespace

UploadReport::UploadReport(Context& context, const void* source)
    : m_context(context), m_source(source), m_bar(context.out, context.interactive) {
    TwNotificationCenter::defaultCenter().addObserver(this, "", [this](const TwNotification& n) {
        // With a null source every poster passes; otherwise only notifications posted with that
        // exact object are handled.
        if (m_source && n.object != m_source) return;
        if (n.name == TW_BEGIN_UPLOAD) {
            m_bar.finish();
            m_context.out << TwUtf8(n.text) << "\n" << std::flush;
            m_bar.start(0);
        } else if (n.name == TW_UPLOADED_FILE) {
            m_bar.step(TwUtf8(n.text));
        } else if (n.name == TW_ERROR_UPLOAD) {
            m_bar.finish();
            // Only a repeat of the immediately preceding error is suppressed; an error that comes
            // back after a different one prints again.
            if (n.text != m_lastError) m_context.err << TwUtf8(n.text) << "\n";
            m_lastError = n.text;
        } else if (n.name == TW_FINSHED_UPLOAD) {
            m_finished = true;
            m_finishText = n.text;
        }
    });
}

UploadReport::~UploadReport() { TwNotificationCenter::defaultCenter().removeObserver(this); }

void UploadReport::drain() {
    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
    // Runs the main loop until nothing is queued, giving up after one second, so late
    // notifications still reach the observer before the bar's line is closed.
    TwRunMainLoopUntil([&center] { return center.pendingCount() == 0; }, std::chrono::seconds(1));
    m_bar.finish();
}

}  // namespace cli
