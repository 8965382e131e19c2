/*
 * Runs one publish at a time as a stage machine. It moves from binding (the hosting sheet, when
 * the site has no usable target) to saving (the generator on a worker thread over a snapshot copy)
 * to uploading (followed through notifications), then to a view-site or quota sheet, and finish()
 * returns it to idle. The worker and deferred steps hand back through CallAfter behind a weak
 * alive token, so nothing runs after destruction. Every failure lands on the uploading sheet, with
 * a Retry that restarts from generation or from the upload.
 */
#include "TwPublishController.h"

#include "TwDataFolder.h"
#include "TwNotifications.h"
#include "TwPlatformServices.h"
#include "TwSite.h"
#include "TwSkybinUploadWindow.h"

#include <wx/app.h>
#include <wx/arrstr.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// All four upload notification names route to onUploadNotification.
constexpr const char* kUploadNames[] = {TW_BEGIN_UPLOAD, TW_UPLOADED_FILE, TW_ERROR_UPLOAD, TW_FINSHED_UPLOAD};

// open() sets the stage from this mapping and shows the sheet later only if the stage is unchanged
// by then.
TwPublishController::Stage stageOf(TwPublishSheet sheet) {
    switch (sheet) {
    case TwPublishSheet::HostingSettings: return TwPublishController::Stage::Binding;
    case TwPublishSheet::Saving: return TwPublishController::Stage::Saving;
    case TwPublishSheet::Uploading: return TwPublishController::Stage::Uploading;
    case TwPublishSheet::ViewSite: return TwPublishController::Stage::ViewSite;
    case TwPublishSheet::Quota: return TwPublishController::Stage::Quota;
    }
    return TwPublishController::Stage::Idle;
}

// "host", "host:port", "[::1]:port": the server as its key belongs to it.
wxString serverName(const TwServerAddress& server) {
    // Examples: host files with port 0 gives files; port 2222 gives files:2222; host ::1 with port
    // 22 gives [::1]:22, bracketed because the host contains a colon.
    if (server.port == 0) return server.host;
    const wxString host = server.host.Contains(":") ? "[" + server.host + "]" : server.host;
    return wxString::Format("%s:%d", host, server.port);
}

}  // namespace

TwPublishController::TwPublishController(TwPublishView& view, TwPublishHost host, TwPublishBinding& binding,
                                         TwSiteGeneration& generation, TwUploadStarter& uploads,
                                         wxString plansAddress)
    : m_view(view),
      m_host(std::move(host)),
      m_binding(binding),
      m_generation(generation),
      m_uploads(uploads),
      m_plansAddress(std::move(plansAddress)) {
    auto& center = TwNotificationCenter::defaultCenter();
    center.addObserver(this, TW_SAVED_FILE_NOTIFICATION, [this](const TwNotification& note) {
        // Progress notes count only while saving. The label always updates, but the counters
        // change only when the text matches the pattern with sane numbers.
        if (m_stage != Stage::Saving) return;
        m_savingLabel = note.text;
        long done = 0, total = 0;
        // Example: "Processing image 3 of 10" sets done 3 and total 10; "Processing image 11 of
        // 10" or a total of 0 keeps the previous counts.
        if (std::sscanf(note.text.utf8_str(), "Processing image %ld of %ld", &done, &total) == 2 && total > 0 &&
            done >= 0 && done <= total) {
            m_savingDone = static_cast<std::size_t>(done);
            m_savingTotal = static_cast<std::size_t>(total);
        }
        changed();
    });
    for (const char* name : kUploadNames)
        center.addObserver(this, name, [this](const TwNotification& note) { onUploadNotification(note); });
}

TwPublishController::~TwPublishController() {
    // Teardown order: stop notifications, drop the alive token so queued steps do nothing, cancel
    // the generator, then join the worker.
    TwNotificationCenter::defaultCenter().removeObserver(this);
    m_alive.reset();
    m_cancelSave = true;
    m_generation.cancel();
    joinWorker();
}

void TwPublishController::later(std::function<void()> step) {
    // With no application object the step is dropped.
    if (!wxTheApp) return;
    std::weak_ptr<bool> alive = m_alive;
    wxTheApp->CallAfter([alive, step] {
        if (alive.lock()) step();
    });
}

// The sheet opens from the main loop, and only while its stage still holds.
void TwPublishController::open(TwPublishSheet sheet) {
    m_stage = stageOf(sheet);
    later([this, sheet] {
        if (m_stage == stageOf(sheet)) m_view.showSheet(sheet);
    });
}

void TwPublishController::publish(TwSite& site) { begin(site, false); }

void TwPublishController::checkPublishedSite(TwSite& site) { begin(site, true); }

void TwPublishController::begin(TwSite& site, bool verify) {
    // A second publish is ignored while isBusy() holds, and an import in progress stops it with an
    // alert.
    if (isBusy()) return;
    if (m_host.isImporting && m_host.isImporting()) {
        m_view.alert(kWaitTitle, kWaitForImport);
        return;
    }
    // A failed save is told by the main window (and the changes stay in
    // memory); the site is published from memory all the same, never
    // left on nothing.
    if (m_host.saveSites) m_host.saveSites();
    // m_site points into the caller's sites; finish() clears it.
    m_site = &site;
    m_verify = verify;
    // A usable target skips the hosting sheet; otherwise the sheet opens and hostingSettingsEnded
    // carries the flow on.
    if (m_binding.target(site)) {
        startGeneration();
        return;
    }
    open(TwPublishSheet::HostingSettings);
}

void TwPublishController::hostingSettingsEnded(bool bound) {
    // Ignored unless the binding stage is current, so a late or repeated end does nothing.
    if (m_stage != Stage::Binding) return;
    m_view.closeSheet(TwPublishSheet::HostingSettings);
    if (bound && m_site && m_binding.target(*m_site)) {
        startGeneration();
        return;
    }
    // Bound, but to an account or server whose password is not known.
    if (bound) m_view.alert(kWaitTitle, kNeedsPassword);
    finish();
}

void TwPublishController::startGeneration() {
    // The previous worker is joined before m_worker is reassigned, because assigning to a joinable
    // std::thread terminates the program.
    joinWorker();
    m_cancelSave = false;
    m_savingLabel.clear();
    m_savingDone = 0;
    m_savingTotal = 0;
    m_warnings.clear();
    // The worker reads its own copy: the site in the collection stays the
    // main thread's.
    m_snapshot = std::make_unique<TwSite>(*m_site);
    // prepare sees the snapshot before the worker exists, so it needs no synchronisation with
    // generate.
    m_generation.prepare(*m_snapshot);
    open(TwPublishSheet::Saving);
    std::weak_ptr<bool> alive = m_alive;
    TwSite* snapshot = m_snapshot.get();
    // The worker touches only the snapshot, the atomic cancel flag and the generation object;
    // everything else changes on the main thread in generationEnded.
    m_worker = std::thread([this, alive, snapshot] {
        TwGenerationOutcome outcome;
        // A cancel set before the worker ran skips generation. A cancel during a run that still
        // ended Done is reported as Cancelled.
        if (m_cancelSave) {
            outcome.status = TwGenerationOutcome::Status::Cancelled;
        } else {
            outcome = m_generation.generate(*snapshot, m_cancelSave);
            if (m_cancelSave && outcome.status == TwGenerationOutcome::Status::Done)
                outcome.status = TwGenerationOutcome::Status::Cancelled;
        }
        // Always hands back, so the saving sheet always closes.
        if (wxTheApp)
            wxTheApp->CallAfter([this, alive, outcome] {
                if (alive.lock()) generationEnded(outcome);
            });
    });
}

void TwPublishController::joinWorker() {
    if (m_worker.joinable()) m_worker.join();
}

void TwPublishController::generationEnded(const TwGenerationOutcome& outcome) {
    // The worker ends right after posting this call; joining here comes before the snapshot is
    // released.
    joinWorker();
    // The output record is copied and the sites saved even when the stage changed meanwhile, so
    // the next run can clean up what was written.
    keepGenerationRecord();
    if (m_host.saveSites) m_host.saveSites();
    if (m_stage != Stage::Saving) return;  // quit meanwhile
    m_warnings = outcome.warnings;
    m_view.closeSheet(TwPublishSheet::Saving);
    switch (outcome.status) {
    case TwGenerationOutcome::Status::Cancelled:
        finish();
        return;
    case TwGenerationOutcome::Status::Failed:
        // After a generation failure, Retry reruns the whole save rather than only the upload.
        failUpload("The site could not be saved: " + outcome.reason, RetryFrom::Generation);
        return;
    case TwGenerationOutcome::Status::Done:
        startUpload();
        return;
    }
}

// Where the site was written and what was written (also after a cancel,
// so that the next run can clean up) go from the snapshot to the site.
void TwPublishController::keepGenerationRecord() {
    if (m_site && m_snapshot) {
        m_site->settings().outputDir = m_snapshot->settings().outputDir;
        m_site->settings().saveInfo = m_snapshot->settings().saveInfo;
    }
    m_snapshot.reset();
}

void TwPublishController::startUpload() {
    m_lines.clear();
    m_errorOccurred = false;
    m_siteAddress.clear();
    m_filesDone = 0;
    m_bytesDone = 0;
    // The target is looked up again rather than kept from begin(), so a binding changed meanwhile
    // counts. An inactive or password-less target fails with Retry from the upload.
    std::optional<TwUploadTarget> target = m_site ? m_binding.target(*m_site) : std::nullopt;
    if (!target || !target->active) {
        failUpload(kNotBound, RetryFrom::Upload);
        return;
    }
    if (!target->hasPassword) {
        failUpload(kNeedsPassword, RetryFrom::Upload);
        return;
    }
    m_server = target->server;
    target->verify = m_verify;
    // A non-empty m_bucket marks an object-store upload; communicatingText and the
    // files-in-the-way question rely on it.
    m_bucket = target->objectStore ? target->objectStore->address.url() : wxString();
    m_hostKeyAsked = false;
    m_filesInTheWayAsked = false;
    const wxString folder = m_site->settings().outputDir;
    // Totals are counted before uploading, so progress can show files and bytes against them.
    countFiles(folder);
    m_communicating = true;
    m_canCancel = true;
    m_canRetry = false;
    m_retryFrom = RetryFrom::Upload;
    open(TwPublishSheet::Uploading);
    m_upload = m_uploads.start(*target, folder);
    changed();
}

// The uploading sheet with an error line and Retry: every failure ends here.
void TwPublishController::failUpload(const wxString& text, RetryFrom from) {
    // Drops any upload in progress and replaces the log with the single error line.
    m_upload.reset();
    m_lines.clear();
    m_lines.push_back(text);
    m_errorOccurred = true;
    m_communicating = false;
    m_canCancel = true;
    m_canRetry = true;
    m_retryFrom = from;
    open(TwPublishSheet::Uploading);
    changed();
}

void TwPublishController::countFiles(const wxString& folder) {
    m_filesTotal = 0;
    m_bytesTotal = 0;
    std::error_code ec;
    // An error ends the walk quietly; the totals keep whatever was counted so far.
    for (auto it = fs::recursive_directory_iterator(TwStringToPath(folder), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Names starting with a dot are skipped, and such directories are not entered.
        if (it->path().filename().string().rfind('.', 0) == 0) {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        // symlink_status keeps links out of the count; only regular files themselves are counted.
        const fs::file_status status = it->symlink_status(ec);
        if (ec || !fs::is_regular_file(status)) continue;
        ++m_filesTotal;
        m_bytesTotal += it->file_size(ec);
    }
}

void TwPublishController::onUploadNotification(const TwNotification& note) {
    // Only the live upload speaks: a finished or cancelled one is gone.
    if (m_stage != Stage::Uploading || !m_upload || note.object != m_upload->identity()) return;
    if (note.name == TW_BEGIN_UPLOAD) onBegin(note.text);
    else if (note.name == TW_UPLOADED_FILE) onUploaded(note);
    else if (note.name == TW_ERROR_UPLOAD) onError(note.text);
    else if (note.name == TW_FINSHED_UPLOAD) onFinished(note.text);
}

wxString TwPublishController::communicatingText() const {
    // Bucket URL first, then the server name, else the account service's name.
    if (!m_bucket.empty()) return "Communicating with " + m_bucket + "...";
    return m_server ? "Communicating with " + serverName(*m_server) + "..." : wxString("Communicating with Skybin...");
}

void TwPublishController::onBegin(const wxString& text) {
    // A new attempt resets the per-attempt flags, so the host-key and replace questions can be
    // asked again.
    m_errorOccurred = false;
    m_hostKeyAsked = false;
    m_filesInTheWayAsked = false;
    m_communicating = true;
    m_canRetry = false;
    m_canCancel = true;
    m_filesDone = 0;
    m_bytesDone = 0;
    m_lines.assign(1, text);
    changed();
}

void TwPublishController::onUploaded(const TwNotification& note) {
    m_lines.push_back(note.text);
    ++m_filesDone;
    // Bytes are added only when the note carries an uploaded-file payload.
    if (const auto* file = note.payloadAs<TwUploadedFile>()) m_bytesDone += file->bytes;
    // The totals grow to match when more was uploaded than was counted, so the done counts never
    // exceed them.
    if (m_filesTotal < m_filesDone) m_filesTotal = m_filesDone;
    if (m_bytesTotal < m_bytesDone) m_bytesTotal = m_bytesDone;
    changed();
}

void TwPublishController::onError(const wxString& text) {
    m_errorOccurred = true;
    // An error may arrive while the attempt is still running; Retry is offered only once the
    // attempt is over.
    m_communicating = !m_upload->isAttemptOver();
    m_canRetry = !m_communicating;
    m_canCancel = true;
    // A text of several lines (the reason under the error) is listed line
    // by line; the same error twice in a row is listed once.
    std::vector<wxString> block;
    for (const wxString& line : wxSplit(text, '\n', '\0'))
        if (!line.empty()) block.push_back(line);
    // Example: the log ends with "Upload failed", "Timed out" and the text is "Upload
    // failed\nTimed out"; both lines match the log's last two, so nothing is added.
    const bool repeated = !block.empty() && m_lines.size() >= block.size() &&
                          std::equal(block.begin(), block.end(), m_lines.end() - static_cast<long>(block.size()));
    if (!repeated) m_lines.insert(m_lines.end(), block.begin(), block.end());
    changed();
    // Both questions are checked after every error; each is asked at most once per attempt, and
    // only when the attempt is over.
    askAboutHostKey();
    askAboutFilesInTheWay();
}

// An SFTP server offered a key not known yet: the user decides, from the
// main loop, once per attempt.
void TwPublishController::askAboutHostKey() {
    // Only for server uploads. The question is deferred to the main loop, so this handler returns
    // first.
    if (m_hostKeyAsked || !m_upload || !m_server || !m_upload->isAttemptOver()) return;
    const wxString fingerprint = m_upload->offeredHostKeyFingerprint();
    if (fingerprint.empty()) return;
    m_hostKeyAsked = true;
    const void* upload = m_upload->identity();
    later([this, upload, fingerprint] { hostKeyAnswered(upload, fingerprint); });
}

void TwPublishController::hostKeyAnswered(const void* upload, const wxString& fingerprint) {
    // live is checked before and after the modal dialog, because the upload may be cancelled or
    // replaced while the dialog is up.
    const auto live = [&] { return m_stage == Stage::Uploading && m_upload && m_upload->identity() == upload; };
    if (!live() || !m_server) return;
    const wxString text = "The server " + serverName(*m_server) +
                          " identifies itself with a key that Folioset has not seen before.\n\n" +
                          fingerprint + "\n\n" + kHostKeyAdvice;
    const bool accepted = m_view.confirm(kHostKeyTitle, text, "Trust and Publish");
    if (!live()) return;
    if (!accepted) {
        // The error lines and Retry stay.
        m_lines.push_back(kHostKeyRefused);
        changed();
        return;
    }
    wxString error;
    // A key that can't be stored goes through onError, which lists the reason and sets Retry by
    // whether the attempt is over.
    if (!m_upload->acceptOfferedHostKey(&error)) {
        onError("The server's key could not be kept.\n" + error);
        return;
    }
    // Retry is forced on so that retryUploadClick proceeds, restarting the upload now that the key
    // is accepted.
    m_canRetry = true;
    retryUploadClick();
}

// A first publish met files of the site's names that it did not put on
// the server: the user decides, from the main loop, once per attempt.
void TwPublishController::askAboutFilesInTheWay() {
    // Asked only for server and bucket uploads; the account adapter never reports files in the
    // way.
    if (m_filesInTheWayAsked || !m_upload || (!m_server && m_bucket.empty()) || !m_upload->isAttemptOver()) return;
    const std::vector<wxString> paths = m_upload->filesInTheWay();
    if (paths.empty()) return;
    m_filesInTheWayAsked = true;
    const void* upload = m_upload->identity();
    later([this, upload, paths] { filesInTheWayAnswered(upload, paths); });
}

void TwPublishController::filesInTheWayAnswered(const void* upload, const std::vector<wxString>& paths) {
    const auto live = [&] { return m_stage == Stage::Uploading && m_upload && m_upload->identity() == upload; };
    if (!live() || (!m_server && m_bucket.empty())) return;
    // A long list is cut, never the question under it.
    constexpr std::size_t kListed = 12;
    wxString names;
    // Example: 15 paths list the first 12, then "and 3 more".
    for (std::size_t i = 0; i < paths.size() && i < kListed; ++i) names += paths[i] + "\n";
    if (paths.size() > kListed) names += wxString::Format("and %zu more\n", paths.size() - kListed);
    const wxString place = m_server ? "The folder on " + serverName(*m_server) : "The bucket folder " + m_bucket;
    const wxString detail = place +
                            " already holds files with the names of your site's files, which Folioset did not put "
                            "there:\n\n" + names + "\nReplacing them deletes what they hold now.";
    const bool replace = m_view.confirmAction(kFilesInTheWayQuestion, detail, kFilesInTheWayAction);
    if (!live()) return;
    if (!replace) {
        m_lines.push_back(kFilesInTheWayKept);
        changed();
        return;
    }
    // The upload is told to replace before Retry restarts it.
    m_upload->replaceFilesInTheWay();
    m_canRetry = true;
    retryUploadClick();
}

void TwPublishController::onFinished(const wxString& text) {
    m_communicating = false;
    // A quota error ends the upload and opens the quota sheet, with no Retry or Cancel.
    if (text == TwSkybinUploadWindow::kQuotaError) {
        m_canRetry = m_canCancel = false;
        m_view.closeSheet(TwPublishSheet::Uploading);
        m_upload.reset();
        open(TwPublishSheet::Quota);
        return;
    }
    if (m_errorOccurred) {
        // An error was reported: the upload did not end well, whatever came after.
        m_canRetry = m_canCancel = true;
        changed();
        askAboutHostKey();
        askAboutFilesInTheWay();
        return;
    }
    m_lines.push_back(kFinished);
    m_canRetry = m_canCancel = false;
    // On success the totals are set to what was uploaded, so the progress ends full.
    m_filesTotal = m_filesDone;
    m_bytesTotal = m_bytesDone;
    changed();
    m_view.closeSheet(TwPublishSheet::Uploading);
    m_upload.reset();
    // A server's site without a web address: at least where its files went.
    m_siteAddress = TwIsWebAddress(text) ? text : m_server ? m_server->url() : wxString();
    if (!m_siteAddress.empty()) {
        open(TwPublishSheet::ViewSite);
        return;
    }
    // Copied by value, because startGeneration clears m_warnings and a new publish could start
    // before the deferred alert runs.
    const std::vector<wxString> warnings = m_warnings;
    finish();
    if (!warnings.empty())
        later([this, warnings] {
            m_view.alert(kWarningsTitle, wxJoin(wxArrayString(warnings.size(), warnings.data()), '\n', '\0'));
        });
}

// Only a web address can be viewed; a server URL kept as the site address may not be one.
bool TwPublishController::canViewSite() const { return TwIsWebAddress(m_siteAddress); }

void TwPublishController::cancelSaveClick() {
    // Sets the flag and cancels the generator. The worker still reports back, and generationEnded
    // closes the sheet.
    if (m_stage != Stage::Saving) return;
    m_cancelSave = true;
    m_generation.cancel();
    m_savingLabel = "Canceling...";
    changed();
}

void TwPublishController::cancelUploadClick() {
    // Cancel closes the sheet and ends the flow at once, without waiting for the upload to report.
    if (m_stage != Stage::Uploading) return;
    if (m_upload) m_upload->cancel();
    m_communicating = false;
    m_canCancel = m_canRetry = false;
    m_lines.push_back(kCancelled);
    changed();
    m_view.closeSheet(TwPublishSheet::Uploading);
    finish();
}

void TwPublishController::retryUploadClick() {
    if (m_stage != Stage::Uploading || !m_canRetry) return;
    m_canRetry = false;
    // After a generation failure, Retry reruns the save; otherwise the existing upload is retried
    // first.
    if (m_retryFrom == RetryFrom::Generation) {
        m_view.closeSheet(TwPublishSheet::Uploading);
        startGeneration();
        return;
    }
    if (m_upload) {
        m_communicating = true;
        changed();
        // retry() returns false once the upload is done, falling through to a fresh upload.
        if (m_upload->retry()) return;
    }
    // The upload is gone (or over for good): a new one for this publish.
    m_upload.reset();
    m_view.closeSheet(TwPublishSheet::Uploading);
    startUpload();
}

// Closes the view-site or quota sheet and ends the flow, then opens the
// address when it is a web address (taken by value: finish() forgets it).
void TwPublishController::endWith(TwPublishSheet sheet, wxString address) {
    // Ignored unless this sheet's stage is current, so a second click does nothing.
    if (m_stage != stageOf(sheet)) return;
    m_view.closeSheet(sheet);
    finish();
    if (TwIsWebAddress(address)) m_view.openWebAddress(address);
}

void TwPublishController::viewSiteYesClick() { endWith(TwPublishSheet::ViewSite, m_siteAddress); }
void TwPublishController::viewSiteNoClick() { endWith(TwPublishSheet::ViewSite, {}); }
void TwPublishController::quotaUpgradeClick() { endWith(TwPublishSheet::Quota, m_plansAddress); }
void TwPublishController::quotaCancelClick() { endWith(TwPublishSheet::Quota, {}); }

void TwPublishController::finish() {
    // Resets per-publish state; the log lines and warnings stay until the next run clears them.
    m_stage = Stage::Idle;
    m_site = nullptr;
    m_siteAddress.clear();
    m_server.reset();
    m_verify = false;
    m_bucket.clear();
    // Released from the main loop: the upload may be reporting right now.
    if (m_upload) {
        // Holding the upload in a do-nothing posted step defers its destruction to a later turn of
        // the loop. With no application object, later() drops the step and the upload is destroyed
        // here.
        std::shared_ptr<TwPublishUpload> upload(std::move(m_upload));
        later([upload] {});
    }
}

bool TwPublishController::applicationShouldTerminate() {
    // Quitting while saving joins the worker, keeps the output record and returns true; declining
    // the dialog keeps the application running.
    if (m_stage == Stage::Saving) {
        if (!m_view.confirm("Stop Publishing?", "Your site is being saved for publishing. Quit and stop saving it?",
                            "Stop and Quit"))
            return false;
        // The stage goes idle first, so a queued generationEnded returns early if it still runs.
        m_stage = Stage::Idle;
        m_cancelSave = true;
        m_generation.cancel();
        joinWorker();
        keepGenerationRecord();
        m_view.closeSheet(TwPublishSheet::Saving);
        finish();
        return true;
    }
    // Only an upload still communicating asks; a finished or failed one lets the application quit
    // without a question.
    if (m_stage == Stage::Uploading && m_upload && m_communicating) {
        if (!m_view.confirm("Stop Publishing?", "Your site is being uploaded. Quit and stop the upload?",
                            "Stop and Quit"))
            return false;
        m_upload->cancel();
        m_view.closeSheet(TwPublishSheet::Uploading);
        m_upload.reset();
        finish();
    }
    return true;
}
