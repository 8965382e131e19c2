/*
 * Runs one publish of a site folder to object storage on a worker thread and relays its progress
 * to the main thread as notifications. start() builds a fresh TwObjectStorePublish. Its file
 * callback and the status-line callback each hop to the main thread through wxTheApp->CallAfter,
 * and the worker schedules ended() once run() returns. Every hop holds a weak copy of m_alive, so
 * calls already queued when the destructor resets it do nothing. m_done makes line, sent and ended
 * ignore everything after a cancel or a success, while a failed attempt leaves start() able to run
 * again.
 */
#include "TwObjectStoreUpload.h"

#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwSkybinUploadWindow.h"
#include "TwTraceLog.h"

#include <wx/app.h>

// The Acquire here is balanced by ReleaseShared at the end of the destructor.
TwObjectStoreUpload::TwObjectStoreUpload(TwObjectStoreLogin login, wxString siteFolder,
                                         TwObjectStorePublish::Options options)
    : m_login(std::move(login)), m_siteFolder(std::move(siteFolder)), m_options(std::move(options)) {
    // The transfer engine logs through the trace log.
    TwTraceLog::Acquire("Folioset", true);
}

TwObjectStoreUpload::~TwObjectStoreUpload() {
    // Reset first, so that main-thread calls the worker has already queued find the weak pointer
    // expired instead of reaching a destroyed object.
    m_alive.reset();
    // Cancel before joining, so the worker's run() is asked to stop rather than join waiting on a
    // full upload.
    if (m_publish) m_publish->cancel();
    join();
    m_publish.reset();
    TwTraceLog::ReleaseShared();
}

void TwObjectStoreUpload::join() {
    if (m_thread.joinable()) m_thread.join();
}

void TwObjectStoreUpload::post(const char* name, const wxString& text, std::shared_ptr<const void> payload) {
    TwNotificationCenter::defaultCenter().post(TwNotification{name, text, this, std::move(payload)},
                                               TwDelivery::SoonModal);
}

void TwObjectStoreUpload::start() {
    // Returns while an attempt is still running, and after a success or a cancel; after a failed
    // attempt m_attemptOver is true, so this retries.
    if (m_done || (m_started && !m_attemptOver)) return;
    // The previous attempt's thread must be joined before m_thread is assigned again; assigning
    // over a joinable std::thread calls std::terminate.
    join();
    m_started = true;
    m_attemptOver = false;
    m_errorOccurred = false;
    m_filesInTheWay.clear();
    m_statusLines.clear();
    // Each attempt copies m_options now, so an overwrite set by replaceFilesInTheWay applies from
    // this attempt on.
    m_publish = std::make_unique<TwObjectStorePublish>(m_login, m_siteFolder, m_options);
    std::weak_ptr<bool> alive = m_alive;
    // The worker gets a raw pointer; m_publish stays in place until the destructor, which joins
    // the thread before resetting it.
    TwObjectStorePublish* publish = m_publish.get();
    publish->fileSent = [this, alive](const wxString& path, std::uintmax_t bytes) {
        if (wxTheApp)
            wxTheApp->CallAfter([this, alive, path, bytes] {
                if (alive.lock()) sent(path, bytes);
            });
    };
    m_thread = std::thread([this, publish, alive] {
        // run() blocks on the worker thread; each status line is copied into a main-thread call.
        const TwObjectStorePublish::Result result = publish->run([this, alive](const wxString& text) {
            if (wxTheApp)
                wxTheApp->CallAfter([this, alive, text] {
                    if (alive.lock()) line(text);
                });
        });
        if (wxTheApp)
            wxTheApp->CallAfter([this, alive, result] {
                if (alive.lock()) ended(result);
            });
    });
}

void TwObjectStoreUpload::replaceFilesInTheWay() {
    // Only the next start() sees this, since a running attempt already holds its own copy of the
    // options.
    m_options.overwrite = true;
    m_filesInTheWay.clear();
}

void TwObjectStoreUpload::cancel() {
    if (m_done) return;
    if (m_publish) m_publish->cancel();
    // Marking the upload done makes a late ended() or line() from the still-stopping worker do
    // nothing, and start() refuses to run again.
    m_statusLines.push_back("Canceled.");
    m_attemptOver = true;
    m_done = true;
}

void TwObjectStoreUpload::line(const wxString& text) {
    if (m_done) return;
    m_statusLines.push_back(text);
    if (text.StartsWith("Uploading to ")) post(TW_BEGIN_UPLOAD, text);
}

void TwObjectStoreUpload::sent(const wxString& path, std::uintmax_t bytes) {
    if (m_done) return;
    // Only the last path segment is shown: "img/a.png" gives "Uploaded file: a.png", and a path
    // without '/' is shown whole.
    post(TW_UPLOADED_FILE, "Uploaded file: " + path.AfterLast('/'),
         std::make_shared<TwUploadedFile>(TwUploadedFile{path, bytes}));
}

void TwObjectStoreUpload::ended(const TwObjectStorePublish::Result& result) {
    if (m_done) return;
    // m_done stays false on failure, so start() may retry; the warnings are kept either way.
    m_attemptOver = true;
    for (const wxString& warning : result.warnings) m_statusLines.push_back(warning);
    if (!result.ok) {
        m_errorOccurred = true;
        // Kept for filesInTheWay(), so the view can offer replaceFilesInTheWay() before the next
        // start().
        m_filesInTheWay = result.filesInTheWay;
        m_statusLines.push_back(result.error);
        post(TW_ERROR_UPLOAD, result.error);
        return;
    }
    m_done = true;
    m_statusLines.push_back("Finished.");
    post(TW_FINSHED_UPLOAD, siteAddress());
}

wxString TwObjectStoreUpload::siteAddress() const {
    return TwObjectStorePublish::siteAddressOf(m_login);
}
