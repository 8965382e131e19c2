#include "TwServerUploadRun.h"

#include "TwDataFolder.h"
#include "TwServerUpload.h"
#include "TwSftpHostKeys.h"
#include "TwText.h"
#include "TwTransferEngine.h"
#include "TwTransferErrorTexts.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <curl/curl.h>

#include <algorithm>
#include <fstream>

namespace {

constexpr int kServerId = 1;

// "a/b/c.jpg" -> "a/b/"; "c.jpg" -> ""
wxString folderOf(const wxString& path) { return path.Contains("/") ? path.BeforeLast('/') + "/" : wxString(); }

// The manifest is not there (or not ours to read): a first publish.
bool isMissing(int curlCode) {
    return curlCode == CURLE_REMOTE_FILE_NOT_FOUND || curlCode == CURLE_FTP_COULDNT_RETR_FILE ||
           curlCode == CURLE_REMOTE_ACCESS_DENIED;
}

}  // namespace

// What the main thread needs of a job that ended.
struct TwServerUploadRun::JobEnd {
    unsigned long number = 0;
    TwJobState state = STATE_FAILED;
    int lastError = 0;
    int targetStatus = 0;
    wxString resultText;
    wxString offeredHostKey;
    std::string bytes;  // what a manifest read received
};

wxString TwServerUploadRun::reasonOf(const JobEnd& end) {
    wxString why = end.resultText;
    why.Trim(true).Trim(false);
    return why.empty() ? TwCurlErrorText(end.lastError) : why;
}

struct TwServerUploadRun::Relay {
    TwServerUploadRun* run = nullptr;
    TwTransferEngine* engine = nullptr;
    std::weak_ptr<bool> alive;

    // Engine thread.
    static void onReport(unsigned long number, void* data) {
        auto* relay = static_cast<Relay*>(data);
        const TwTransferJob* job = relay->engine->GetMsgByNumber(number);
        if (!job || !IsFinalState(job->getState()) || !wxTheApp) return;
        JobEnd end;
        end.number = number;
        end.state = job->getState();
        end.lastError = job->lastError;
        end.targetStatus = job->targetStatus;
        end.resultText = job->resultText;
        end.offeredHostKey = job->offeredHostKey;
        if (job->responseBuffer) end.bytes = job->responseBuffer->Bytes();
        TwServerUploadRun* run = relay->run;
        std::weak_ptr<bool> alive = relay->alive;
        wxTheApp->CallAfter([run, alive, end = std::move(end)] {
            if (alive.lock()) run->jobEnded(end);
        });
    }
};

TwServerUploadRun::TwServerUploadRun(TwServerUpload& owner, TwServerChanges& changes)
    : m_owner(owner), m_changes(changes), m_relay(std::make_unique<Relay>()) {
    m_engine = std::make_unique<TwTransferEngine>();
    m_relay->run = this;
    m_relay->engine = m_engine.get();
    m_relay->alive = m_alive;
    const int connections = std::clamp(m_owner.m_login.connections, TwServerLogin::kMinConnections,
                                       TwServerLogin::kMaxConnections);
    m_engine->SetMaxThreadNumber(static_cast<size_t>(connections));
    // A server with one connection stays unmanaged: the engine's fallback
    // after a connection error goes down to one connection.
    m_engine->SetThreadNumber(kServerId, connections > 1 ? connections : 0);
    m_engine->SetJobPause(std::chrono::milliseconds(0));
    m_engine->SetCaFile(m_owner.m_options.caFile);
    m_engine->SetKnownHostsFile(m_owner.m_options.knownHostsFile);
}

TwServerUploadRun::~TwServerUploadRun() {
    m_alive.reset();
    stop();
    if (m_scan.joinable()) m_scan.join();
    m_engine.reset();
    if (!m_manifestFile.empty()) wxRemoveFile(m_manifestFile);
}

void TwServerUploadRun::stop() {
    m_over = true;
    if (!m_engine) return;
    m_engine->SilenceAllJobs();
    m_engine->CancelAllJobs();
}

void TwServerUploadRun::start() {
    const wxString folder = m_owner.m_siteFolder;
    std::weak_ptr<bool> alive = m_alive;
    m_scan = std::thread([this, folder, alive] {
        wxString error;
        std::optional<TwSiteManifest> site = TwSiteManifest::ofFolder(folder, &error);
        if (!wxTheApp) return;
        wxTheApp->CallAfter([this, alive, site = std::move(site), error] {
            if (alive.lock()) siteScanned(std::move(site), error);
        });
    });
    TwTransferJob* read = newJob(TASK_GETBUF, Kind::ReadManifest, TwSiteManifest::kFileName);
    read->setFlag(OPT_RAW_RESPONSE, true);
    m_engine->AddJob(read);
}

TwTransferJob* TwServerUploadRun::newJob(int task, Kind kind, const wxString& path) {
    auto* job = new TwTransferJob(m_engine->TakeJobNumber(), nullptr, OPT_PASSIVE);
    job->taskType = task;
    job->protocol = m_owner.m_target.protocol();
    job->serverId = kServerId;
    job->confirm = CONFIRM_NONE;
    job->setRemoteUrl(folderUrl(folderOf(path)));
    job->remoteName = TwLastPathComponent(path);
    const TwServerLogin& login = m_owner.m_login;
    job->credentials = login.address.user + ":" + login.password;
    if (m_owner.m_target.scheme == TwServerAddress::Scheme::Sftp) job->sshKeyFile = login.keyFile;
    job->callbackData = m_relay.get();
    job->callback = &Relay::onReport;
    m_jobs[job->jobNumber] = Job{kind, path, {}};
    return job;
}

wxString TwServerUploadRun::folderUrl(const wxString& relativeFolder) const {
    TwServerAddress folder = m_owner.m_target;
    folder.folder += relativeFolder;
    return folder.folderUrl();
}

void TwServerUploadRun::siteScanned(std::optional<TwSiteManifest> site, const wxString& error) {
    if (m_over) return;
    if (!site) return fail(error);
    // An empty folder is a site that was not generated, not one whose
    // files all left: publishing it would remove the whole published site.
    if (site->files.empty())
        return fail(wxString::Format(_("The site's folder \"%s\" holds no files. Generate the site, then publish "
                                       "it."),
                                     m_owner.m_siteFolder));
    m_site = std::move(site);
    if (m_serverRead) planReady();
}

void TwServerUploadRun::jobEnded(const JobEnd& end) {
    const auto found = m_jobs.find(end.number);
    if (found == m_jobs.end()) return;
    const Job job = found->second;
    m_jobs.erase(found);
    m_engine->SafeCleanUp(end.number, false, false);
    if (m_over) return;
    const bool done = end.state == STATE_DONE;
    const wxString why = reasonOf(end);

    switch (job.kind) {
        case Kind::ReadManifest:
            return manifestRead(end);
        case Kind::MakeFolder:
            if (!done) return fail(wxString::Format(_("The folder \"%s\" cannot be made on the server: %s"), job.path, why));
            return nextFolder();
        case Kind::Upload:
            if (!done) return fail(wxString::Format(_("The file \"%s\" could not be uploaded: %s"), job.path, why));
            m_changes.sent[job.path] = m_site->files.at(job.path).md5;
            m_owner.fileUploaded(job.path, m_site->files.at(job.path).size);
            if (--m_pending == 0) filesDone();
            return;
        case Kind::Remove:
            if (!done) {
                // Gone already (an earlier publish removed it and then
                // stopped) counts as removed; anything else is an error.
                TwTransferJob* check = newJob(TASK_INFO, Kind::CheckRemoved, job.path);
                m_jobs[check->jobNumber].text = why;
                m_engine->AddJob(check);
                return;
            }
            m_changes.removed.insert(job.path);
            m_owner.fileRemoved(job.path);
            if (--m_pending == 0) writeManifest();
            return;
        case Kind::CheckRemoved:
            if (!done || end.targetStatus != 2)
                return fail(wxString::Format(_("The file \"%s\" could not be removed from the server: %s"), job.path,
                                             job.text));
            m_changes.removed.insert(job.path);
            if (--m_pending == 0) writeManifest();
            return;
        case Kind::WriteManifest:
            if (!done)
                return fail(wxString::Format(_("The list of the published files could not be written to the server: "
                                               "%s"),
                                             why));
            return finish();
    }
}

void TwServerUploadRun::reportSessionLimit() {
    const int limit = m_engine ? m_engine->GetSessionLimit(kServerId) : 0;
    if (limit > 0) m_owner.sessionLimitSeen(limit);
}

void TwServerUploadRun::finish() {
    m_over = true;
    reportSessionLimit();
    m_owner.attemptFinished({m_plan.files.size(), m_plan.removals.size(), m_plan.unchanged});
}

void TwServerUploadRun::manifestRead(const JobEnd& end) {
    if (end.state != STATE_DONE && !end.offeredHostKey.empty()) return fail(end.resultText, end.offeredHostKey);
    if (end.state != STATE_DONE && !isMissing(end.lastError))
        return fail(wxString::Format(_("The server's folder cannot be read: %s"), reasonOf(end)));
    // A damaged manifest is no manifest: everything goes up, nothing is removed.
    if (end.state == STATE_DONE) m_server = TwSiteManifest::parse(end.bytes);
    m_serverRead = true;
    if (m_site) planReady();
}

void TwServerUploadRun::planReady() {
    m_plan = TwUploadPlan::make(*m_site, m_server, m_changes);
    const wxString& target = m_owner.m_target.folder;
    if (!m_server) {
        // The site's folder itself may be missing: each level is made
        // (the login's home "/~/" is there).
        const size_t home = target.StartsWith("/~/") ? 3 : 1;
        for (size_t slash = target.find('/', home); slash != wxString::npos; slash = target.find('/', slash + 1))
            m_folders.push_back(target.substr(0, slash + 1));
    }
    for (const wxString& folder : m_plan.folders) m_folders.push_back(target + folder + "/");
    nextFolder();
}

void TwServerUploadRun::nextFolder() {
    if (m_folders.empty()) return queueFiles(0, m_plan.files.size() - m_plan.pageCount);
    const wxString folder = m_folders.front();
    m_folders.erase(m_folders.begin());
    // "/a/b/" is made as "b" in "/a/".
    const wxString inside = folder.substr(0, folder.size() - 1);
    TwServerAddress parent = m_owner.m_target;
    parent.folder = inside.BeforeLast('/') + "/";
    auto* job = newJob(TASK_MKD, Kind::MakeFolder, folder);
    job->setRemoteUrl(parent.folderUrl());
    job->remoteName = inside.AfterLast('/');
    m_engine->AddJob(job);
}

void TwServerUploadRun::queueFiles(std::size_t from, std::size_t to) {
    if (from == to) return filesDone();
    m_pending = to - from;
    const wxString root = m_owner.m_siteFolder;
    for (std::size_t i = from; i < to; ++i) {
        const wxString& path = m_plan.files[i];
        TwTransferJob* job = newJob(TASK_PUT, Kind::Upload, path);
        job->setFlag(OPT_TEMP_NAME, true);
        job->localPath = TwPathToString(TwStringToPath(root) / TwStringToPath(path));
        m_engine->AddJob(job);
    }
}

// Pages go up only once every other file is there.
void TwServerUploadRun::filesDone() {
    if (m_pagesQueued) return queueRemovals();
    m_pagesQueued = true;
    queueFiles(m_plan.files.size() - m_plan.pageCount, m_plan.files.size());
}

void TwServerUploadRun::queueRemovals() {
    if (m_plan.removals.empty()) return writeManifest();
    m_pending = m_plan.removals.size();
    for (const wxString& path : m_plan.removals) m_engine->AddJob(newJob(TASK_DELE, Kind::Remove, path));
}

void TwServerUploadRun::writeManifest() {
    if (m_server && *m_server == *m_site) return finish();  // it says what is there already
    m_manifestFile = wxFileName::CreateTempFileName("folioset-manifest");
    const std::string json = m_site->toJson();
    std::ofstream out(TwStringToPath(m_manifestFile), std::ios::binary | std::ios::trunc);
    out << json;
    out.close();
    if (m_manifestFile.empty() || !out)
        return fail(_("The list of the published files could not be written to a temporary file."));
    TwTransferJob* job = newJob(TASK_PUT, Kind::WriteManifest, TwSiteManifest::kFileName);
    job->setFlag(OPT_TEMP_NAME, true);
    job->localPath = m_manifestFile;
    m_engine->AddJob(job);
}

void TwServerUploadRun::fail(const wxString& text, const wxString& offeredHostKey) {
    stop();
    reportSessionLimit();
    m_owner.attemptFailed(text, offeredHostKey);
}
