/*
 * Runs publish attempts of one site folder to one target on the main thread. start() resets the
 * state of an attempt, checks that the login belongs to the target and hands the work to a
 * TwServerUploadRun, which calls the private methods back as files go up, as files are removed,
 * and when the attempt fails or finishes. Each callback adds a status line, and most also post a
 * notification with this object attached. m_attemptOver and m_done decide whether start() may
 * begin again, and m_changes outlives each run so a retry continues from what earlier attempts
 * did. A failed attempt can leave an offered host key or files in the way, which the caller may
 * accept or allow to be replaced before calling start() again.
 */
#include "TwServerUpload.h"

#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwServerUploadRun.h"
#include "TwSftpHostKeys.h"
#include "TwSkybinUploadWindow.h"
#include "TwTraceLog.h"

#include <wx/intl.h>

// Acquires the trace log here and releases it in the destructor, one release for each acquire.
TwServerUpload::TwServerUpload(TwServerLogin login, TwServerAddress target, wxString siteFolder, Options options)
    : m_login(std::move(login)),
      m_target(std::move(target)),
      m_siteFolder(std::move(siteFolder)),
      m_options(std::move(options)) {
    // The transfer engine logs through the trace log.
    TwTraceLog::Acquire("Folioset", true);
}

TwServerUpload::~TwServerUpload() {
    // The run and its engine are destroyed first, while the trace log the engine logs through is
    // still held.
    m_run.reset();
    TwTraceLog::ReleaseShared();
}

void TwServerUpload::post(const char* name, const wxString& text, std::shared_ptr<const void> payload) {
    TwNotificationCenter::defaultCenter().post(TwNotification{name, text, this, std::move(payload)},
                                               TwDelivery::SoonModal);
}

void TwServerUpload::addLine(const wxString& line) { m_statusLines.push_back(line); }

void TwServerUpload::start() {
    // Ignored once finished or cancelled, and while an attempt is still running; the first call
    // passes, and so does a call after attemptFailed() set m_attemptOver.
    if (m_done || (m_started && !m_attemptOver)) return;
    // The previous attempt's run, with its engine, is destroyed before a new one is made.
    m_run.reset();
    m_started = true;
    m_attemptOver = false;
    m_errorOccurred = false;
    m_offeredHostKey.clear();
    m_filesInTheWay.clear();
    m_counts = {};
    m_statusLines.clear();
    const wxString line = "Uploading to " + m_target.url();
    addLine(line);
    post(TW_BEGIN_UPLOAD, line);
    // The password goes only to the server it belongs to.
    if (m_login.address.origin() != m_target.origin() ||
        (!m_target.user.empty() && m_login.address.user != m_target.user)) {
        attemptFailed(_("The login belongs to another server or user than the address to publish to."), {});
        return;
    }
    // m_changes is passed by reference, so what this run sends and removes stays recorded for a
    // retry.
    m_run = std::make_unique<TwServerUploadRun>(*this, m_changes);
    m_run->start();
}

void TwServerUpload::replaceFilesInTheWay() {
    // Applies to the next start() and stays on for every later attempt.
    m_options.overwrite = true;
    m_filesInTheWay.clear();
}

void TwServerUpload::cancel() {
    if (m_done) return;
    // The run is stopped but kept until the next start() or the destructor; m_done then keeps
    // start() from beginning again.
    if (m_run) m_run->stop();
    addLine("Canceled.");
    m_attemptOver = true;
    m_done = true;
}

void TwServerUpload::fileUploaded(const wxString& relativePath, std::uintmax_t bytes) {
    // The status line shows only the name ("photos/a.jpg" gives "Uploaded file: a.jpg"), while the
    // payload carries the whole relative path.
    const wxString line = "Uploaded file: " + relativePath.AfterLast('/');
    addLine(line);
    post(TW_UPLOADED_FILE, line, std::make_shared<TwUploadedFile>(TwUploadedFile{relativePath, bytes}));
}

void TwServerUpload::fileRemoved(const wxString& relativePath) {
    addLine("Removed file: " + relativePath.AfterLast('/'));
}

void TwServerUpload::sessionLimitSeen(int connections) {
    // Only a lower number is taken; an equal or higher one changes nothing and calls no callback.
    if (connections >= m_login.connections) return;
    // A retry starts no more than worked.
    m_login.connections = connections;
    addLine(wxString::Format(_("The server accepts only %d connections at once; publishing uses that many from now "
                               "on."),
                             connections));
    if (m_options.connectionsLowered) m_options.connectionsLowered(connections);
}

void TwServerUpload::attemptFailed(const wxString& text, const wxString& offeredHostKey) {
    m_errorOccurred = true;
    m_attemptOver = true;
    // Empty when the failure was not about an unknown host key, which clears any key offered
    // earlier.
    m_offeredHostKey = offeredHostKey;
    addLine(text);
    post(TW_ERROR_UPLOAD, text);
}

void TwServerUpload::attemptFinished(const Counts& counts) {
    m_counts = counts;
    // The manifest on the server now says what is there.
    m_changes = {};
    m_attemptOver = true;
    m_done = true;
    addLine("Finished.");
    post(TW_FINSHED_UPLOAD, siteAddress());
}

wxString TwServerUpload::offeredHostKeyFingerprint() const {
    // "[host]:port type base64"
    const wxString blob = m_offeredHostKey.AfterLast(' ');
    return blob.empty() ? wxString() : TwSftpHostKeys::Fingerprint(std::string(blob.utf8_str()));
}

wxString TwServerUpload::offeredHostKeySentence() const {
    const wxString blob = m_offeredHostKey.AfterLast(' ');
    return blob.empty() ? wxString() : TwSftpHostKeys::FingerprintSentence(std::string(blob.utf8_str()));
}

bool TwServerUpload::acceptOfferedHostKey(wxString* error) {
    if (m_offeredHostKey.empty()) {
        if (error) *error = _("No server key waits to be accepted.");
        return false;
    }
    // On success, the key is cleared, so a second call reports that no key is waiting.
    if (!TwSftpHostKeys::Accept(m_options.knownHostsFile, m_offeredHostKey, error)) return false;
    m_offeredHostKey.clear();
    return true;
}

wxString TwServerUpload::siteAddress() const {
    if (m_login.webAddress.empty()) return m_target.url();
    // The login's web address shows its folder; a site below that folder
    // is seen below the address.
    const wxString& base = m_login.address.folder;
    // A target outside the login's folder is shown at the web address itself.
    if (!m_target.folder.StartsWith(base)) return m_login.webAddress;
    TwServerAddress below = m_target;
    below.folder = m_target.folder.substr(base.size() - 1);  // keeps "/" in front
    const wxString path = below.url().AfterFirst('@').AfterFirst('/');
    wxString web = m_login.webAddress;
    if (!web.EndsWith("/")) web += "/";
    return web + path;
}
