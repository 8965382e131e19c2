/*
 * Carries out one publish attempt. A thread scans the local site folder while the engine reads the
 * server's manifest, and the work goes on, in bothRead(), only once both are in. It then lists
 * folders, deletes or renames leftovers of stopped publishes, makes missing folders one at a time,
 * uploads non-page files, then pages, then removals, then the new manifest, each stage waiting
 * until m_pending counts down to zero. Engine jobs report on engine threads through Relay, which
 * copies each result into a JobEnd and hands it to the main thread; a weak pointer to m_alive
 * drops results that arrive after the run is gone. m_jobs maps job numbers to their Kind and path
 * so that jobEnded() can route each result, and fail() stops the engine and sets m_over so that
 * later results are ignored.
 */
#include "TwServerUploadRun.h"

#include "TwDataFolder.h"
#include "TwFileCommands.h"
#include "TwListingParser.h"
#include "TwRemotePaths.h"
#include "TwServerLogins.h"
#include "TwServerUpload.h"
#include "TwSftpHostKeys.h"
#include "TwSshKeyFormat.h"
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

// Every job uses this one server id, so the engine's connection count and the session limit read
// back by reportSessionLimit() cover the whole publish.
constexpr int kServerId = 1;

// "a/b/c.jpg" -> "a/b/"; "c.jpg" -> ""
wxString folderOf(const wxString& path) { return path.Contains("/") ? path.BeforeLast('/') + "/" : wxString(); }

// The manifest is not there (or not ours to read): a first publish. The
// same codes say a folder to list is not there.
bool isMissing(int curlCode) {
    return curlCode == CURLE_REMOTE_FILE_NOT_FOUND || curlCode == CURLE_FTP_COULDNT_RETR_FILE ||
           curlCode == CURLE_REMOTE_ACCESS_DENIED;
}

// "a/b/c.jpg" -> "a/b/", "a/"
void addFoldersOf(const wxString& path, std::set<wxString>& folders) {
    // Example: "a/b/c.jpg" has slashes at 1 and 3, giving "a/" and "a/b/"; a path without a slash
    // adds nothing.
    for (size_t slash = path.find('/'); slash != wxString::npos; slash = path.find('/', slash + 1))
        folders.insert(path.substr(0, slash + 1));
}

}  // namespace

// What the main thread needs of a job that ended.
struct TwServerUploadRun::JobEnd {
    unsigned long number = 0;
    TwJobState state = STATE_FAILED;
    int lastError = 0;
    int targetStatus = 0;
    bool keyUnusable = false;
    wxString resultText;
    wxString offeredHostKey;
    // Filled only when the job has a response buffer; the manifest read asks for the raw response
    // with OPT_RAW_RESPONSE.
    std::string bytes;  // what a manifest read received
};

// The server refused the login: what to check, by the way the login is made.
wxString TwServerUploadRun::loginRefused(const wxString& reason) const {
    // Only SFTP logins with a key file or the agent get specific advice; password and FTP logins
    // get the server's reason unchanged.
    const TwServerLogin& login = m_owner.m_login;
    if (m_owner.m_target.scheme != TwServerAddress::Scheme::Sftp || !login.logsInWithKey()) return reason;
    if (login.keyFile.empty()) {
        // An agent login with no agent running cannot have offered any key.
        if (!TwServerLogins::sshAgentRuns())
            return _("No SSH agent runs in this session (SSH_AUTH_SOCK names none), so the server could not be "
                     "logged in to with the agent's keys. Start the agent and add your key with ssh-add, or log in "
                     "with a key file or a password.");
        return _("The server accepted none of the keys the SSH agent holds. Add the key the server knows with "
                 "ssh-add (ssh-add -l lists the agent's keys), or log in with a key file or a password.");
    }
    const auto key = TwSshKeyFormat::InspectPrivateKey(TwStringToPath(login.keyFile));
    if (key.status == TwSshKeyFormat::PrivateKeyFile::Status::Unreadable)
        return wxString::Format(_("The key file \"%s\" cannot be read. Choose the key again (or add the server "
                                  "again with its key)."),
                                login.keyFile);
    // The key's type comes from inspecting the file again, so the advice fits the key as it is
    // now.
    if (key.type == "ssh-rsa")
        return wxString::Format(_("The server refused the RSA key \"%s\". Keys of this type are signed with "
                                  "SHA-1 here, which current OpenSSH servers refuse; use an ed25519 or ECDSA key "
                                  "(ssh-keygen -t ed25519) and add its public half to the server's "
                                  "~/.ssh/authorized_keys."),
                                login.keyFile);
    return wxString::Format(_("The server refused the key \"%s\". Check that its public half is in the server's "
                              "~/.ssh/authorized_keys for this user."),
                            login.keyFile);
}

// The engine's text, trimmed; when that is empty, the libcurl error text for lastError.
wxString TwServerUploadRun::reasonOf(const JobEnd& end) {
    wxString why = end.resultText;
    why.Trim(true).Trim(false);
    return why.empty() ? TwCurlErrorText(end.lastError) : why;
}

// Owned by the run through a unique_ptr; its address is every job's callback data, and `alive`
// tells whether the run still exists.
struct TwServerUploadRun::Relay {
    TwServerUploadRun* run = nullptr;
    TwTransferEngine* engine = nullptr;
    std::weak_ptr<bool> alive;

    // Engine thread.
    static void onReport(unsigned long number, void* data) {
        auto* relay = static_cast<Relay*>(data);
        const TwTransferJob* job = relay->engine->GetMsgByNumber(number);
        // Only final states go on; intermediate reports, and any report while no application
        // object exists, are dropped.
        if (!job || !IsFinalState(job->getState()) || !wxTheApp) return;
        JobEnd end;
        end.number = number;
        end.state = job->getState();
        end.lastError = job->lastError;
        end.targetStatus = job->targetStatus;
        end.keyUnusable = job->sshKeyUnusable;
        end.resultText = job->resultText;
        end.offeredHostKey = job->offeredHostKey;
        if (job->responseBuffer) end.bytes = job->responseBuffer->Bytes();
        TwServerUploadRun* run = relay->run;
        std::weak_ptr<bool> alive = relay->alive;
        // The lambda runs on the main thread and uses `run` only when `alive` still locks; the
        // destructor resets m_alive first, so results already queued for a destroyed run are
        // dropped.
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
    // Clamped again because the login may come from anywhere: 12 becomes 8, and 0 becomes 1.
    const int connections = std::clamp(m_owner.m_login.connections, TwServerLogin::kMinConnections,
                                       TwServerLogin::kMaxConnections);
    m_engine->SetMaxThreadNumber(static_cast<size_t>(connections));
    // A server with one connection stays unmanaged: the engine's fallback
    // after a connection error goes down to one connection.
    m_engine->SetThreadNumber(kServerId, connections > 1 ? connections : 0);
    // No pause between jobs.
    m_engine->SetJobPause(std::chrono::milliseconds(0));
    m_engine->SetCaFile(m_owner.m_options.caFile);
    m_engine->SetKnownHostsFile(m_owner.m_options.knownHostsFile);
}

TwServerUploadRun::~TwServerUploadRun() {
    // Reset first so that queued results see a dead run; the scan thread, which captures `this`,
    // is joined before the engine goes; the temporary manifest file is removed last.
    m_alive.reset();
    stop();
    if (m_scan.joinable()) m_scan.join();
    m_engine.reset();
    if (!m_manifestFile.empty()) wxRemoveFile(m_manifestFile);
}

void TwServerUploadRun::stop() {
    // Set even when there is no engine, so every later result is ignored after its job is cleaned
    // up.
    m_over = true;
    if (!m_engine) return;
    m_engine->SilenceAllJobs();
    m_engine->CancelAllJobs();
}

void TwServerUploadRun::start() {
    const wxString folder = m_owner.m_siteFolder;
    std::weak_ptr<bool> alive = m_alive;
    // The scan runs beside the manifest read; whichever ends second calls bothRead(), through the
    // m_serverRead and m_site checks.
    m_scan = std::thread([this, folder, alive] {
        wxString error;
        std::optional<TwSiteManifest> site = TwSiteManifest::ofFolder(folder, &error);
        if (!wxTheApp) return;
        wxTheApp->CallAfter([this, alive, site = std::move(site), error] {
            if (alive.lock()) siteScanned(std::move(site), error);
        });
    });
    // The manifest is read from the target folder itself; the raw response gives its bytes in
    // JobEnd::bytes.
    TwTransferJob* read = newJob(TASK_GETBUF, Kind::ReadManifest, TwSiteManifest::kFileName);
    read->setFlag(OPT_RAW_RESPONSE, true);
    m_engine->AddJob(read);
}

TwTransferJob* TwServerUploadRun::newJob(int task, Kind kind, const wxString& path) {
    // Each job gets the URL of the folder holding `path` and its last component as the name:
    // "a/b/c.jpg" gives the target folder plus "a/b/" and "c.jpg".
    auto* job = new TwTransferJob(m_engine->TakeJobNumber(), nullptr, OPT_PASSIVE);
    job->taskType = task;
    job->protocol = m_owner.m_target.protocol();
    job->serverId = kServerId;
    job->confirm = CONFIRM_NONE;
    job->setRemoteUrl(folderUrl(folderOf(path)));
    job->remoteName = TwLastPathComponent(path);
    const TwServerLogin& login = m_owner.m_login;
    // "user:password"; the password is empty for an agent login or a key without a passphrase.
    job->credentials = login.address.user + ":" + login.password;
    // The key file and the agent go only to SFTP jobs; FTP jobs log in with the password alone.
    if (m_owner.m_target.scheme == TwServerAddress::Scheme::Sftp) {
        job->sshKeyFile = login.keyFile;
        job->sshAgent = login.sshAgent;
    }
    job->callbackData = m_relay.get();
    job->callback = &Relay::onReport;
    // Registered so that jobEnded() can route the result; results for numbers not in m_jobs are
    // ignored.
    m_jobs[job->jobNumber] = Job{kind, path, {}};
    return job;
}

wxString TwServerUploadRun::folderUrl(const wxString& relativeFolder) const {
    TwServerAddress folder = m_owner.m_target;
    // The relative folder is appended to the target's: "/www/" plus "img/" gives "/www/img/".
    folder.folder += relativeFolder;
    return folder.folderUrl();
}

void TwServerUploadRun::siteScanned(std::optional<TwSiteManifest> site, const wxString& error) {
    // Ignored once the attempt was stopped or failed.
    if (m_over) return;
    if (!site) return fail(error);
    // An empty folder is a site that was not generated, not one whose
    // files all left: publishing it would remove the whole published site.
    if (site->files.empty())
        return fail(wxString::Format(_("The site's folder \"%s\" holds no files. Generate the site, then publish "
                                       "it."),
                                     m_owner.m_siteFolder));
    m_site = std::move(site);
    // When the manifest is not read yet, manifestRead() calls bothRead() instead.
    if (m_serverRead) bothRead();
}

void TwServerUploadRun::jobEnded(const JobEnd& end) {
    const auto found = m_jobs.find(end.number);
    // Numbers already handled, or not started by this run, are ignored.
    if (found == m_jobs.end()) return;
    const Job job = found->second;
    m_jobs.erase(found);
    // The job is cleaned up before the m_over check, so results that are ignored still release
    // their job.
    m_engine->SafeCleanUp(end.number, false, false);
    if (m_over) return;
    const bool done = end.state == STATE_DONE;
    const wxString why = reasonOf(end);

    switch (job.kind) {
        case Kind::ReadManifest:
            return manifestRead(end);
        case Kind::List:
            return folderListed(job, end);
        case Kind::CleanUp:
            // A file that did not take its name back would be missing; a
            // leftover that stays does no harm.
            if (!done && !job.text.empty())
                return fail(wxString::Format(_("The file \"%s\", set aside by an earlier publish, could not take "
                                               "its name back: %s"),
                                             job.text, why));
            // Only renames carry job.text, the restored path, so a failed deletion falls through
            // here and counts like one that worked; the last clean-up starts making folders.
            if (--m_pending == 0) nextFolder();
            return;
        case Kind::MakeFolder:
            if (!done) return fail(wxString::Format(_("The folder \"%s\" cannot be made on the server: %s"), job.path, why));
            // Folders are made one at a time, each by the result of the previous one.
            return nextFolder();
        case Kind::Upload:
            if (!done) return fail(wxString::Format(_("The file \"%s\" could not be uploaded: %s"), job.path, why));
            // Records the file's checksum in m_changes, which makePlan() passes to
            // TwUploadPlan::make, so a retry plans from what already went up.
            m_changes.sent[job.path] = m_site->files.at(job.path).md5;
            m_owner.fileUploaded(job.path, m_site->files.at(job.path).size);
            // The last upload of a batch moves on: from non-page files to pages, and from pages to
            // removals.
            if (--m_pending == 0) filesDone();
            return;
        case Kind::Remove:
            if (!done) {
                // Gone already (an earlier publish removed it and then
                // stopped) counts as removed; anything else is an error.
                TwTransferJob* check = newJob(TASK_INFO, Kind::CheckRemoved, job.path);
                // Keeps the delete's reason, to report it should the check show that the file is
                // still there.
                m_jobs[check->jobNumber].text = why;
                m_engine->AddJob(check);
                return;
            }
            m_changes.removed.insert(job.path);
            m_owner.fileRemoved(job.path);
            if (--m_pending == 0) writeManifest();
            return;
        case Kind::CheckRemoved:
            // Anything other than a finished check with a target status of 2 fails, with the
            // delete's reason.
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
            // The manifest is the last step: once it is written, the attempt has finished.
            return finish();
    }
}

void TwServerUploadRun::reportSessionLimit() {
    // Only a limit above zero is passed on to the owner.
    const int limit = m_engine ? m_engine->GetSessionLimit(kServerId) : 0;
    if (limit > 0) m_owner.sessionLimitSeen(limit);
}

void TwServerUploadRun::finish() {
    m_over = true;
    reportSessionLimit();
    // Uploaded counts every planned file, pages included; removed counts every planned removal.
    m_owner.attemptFinished({m_plan.files.size(), m_plan.removals.size(), m_plan.unchanged});
}

void TwServerUploadRun::manifestRead(const JobEnd& end) {
    // Checked in order: an unknown host key, then a refused login, then any error other than a
    // missing file; a missing manifest means a first publish.
    if (end.state != STATE_DONE && !end.offeredHostKey.empty()) return fail(end.resultText, end.offeredHostKey);
    if (end.state != STATE_DONE && end.lastError == CURLE_LOGIN_DENIED)
        return fail(end.keyUnusable ? reasonOf(end) : loginRefused(reasonOf(end)));
    if (end.state != STATE_DONE && !isMissing(end.lastError))
        return fail(wxString::Format(_("The server's folder cannot be read: %s"), reasonOf(end)));
    // A damaged manifest is no manifest: everything goes up, nothing is
    // removed. It still says the folder is ours, unlike no manifest at all.
    if (end.state == STATE_DONE) m_server = TwSiteManifest::parse(end.bytes);
    // A damaged manifest leaves m_server empty but m_noManifest false, so bothRead() skips the
    // full listing and the files-in-the-way check, and the plan sends everything.
    m_noManifest = end.state != STATE_DONE;
    m_serverRead = true;
    if (m_site) bothRead();
}

void TwServerUploadRun::bothRead() {
    // On a first publish, or with verify, every folder of the local site and of the old manifest
    // is listed, root included: "index.html" and "img/a.jpg" give "" and "img/".
    if (m_noManifest || m_owner.m_options.verify) {
        m_listedAll = true;
        std::set<wxString> folders = {wxString()};
        for (const auto& [path, file] : m_site->files) addFoldersOf(path, folders);
        if (m_server)
            for (const auto& [path, file] : m_server->files) addFoldersOf(path, folders);
        return listFolders(folders);
    }
    // Leftovers of a stopped publish lie where it sent files, which this
    // one sends again.
    makePlan();
    // Only folders that receive files are listed, to find leftovers; folders the plan makes are
    // new, so "img" in the plan removes "img/" from the list.
    std::set<wxString> folders;
    for (const wxString& path : m_plan.files) folders.insert(folderOf(path));
    for (const wxString& made : m_plan.folders) folders.erase(made + "/");
    listFolders(folders);
}

void TwServerUploadRun::listFolders(const std::set<wxString>& folders) {
    // Nothing to list goes straight on.
    if (folders.empty()) return surveyed();
    m_pending = folders.size();
    for (const wxString& folder : folders) {
        // Lists the whole folder (no remote name), with hidden files, so names starting with a dot
        // are seen as well.
        TwTransferJob* job = newJob(TASK_RDIR, Kind::List, folder);
        job->setRemoteUrl(folderUrl(folder));
        job->remoteName.clear();
        job->setFlag(OPT_HIDDEN_FILES, true);
        m_engine->AddJob(job);
    }
}

void TwServerUploadRun::folderListed(const Job& job, const JobEnd& end) {
    // The entry is created before the check, so a missing folder counts as listed, with no names.
    auto& names = m_listings[job.path];
    if (end.state != STATE_DONE && !isMissing(end.lastError))
        return fail(wxString::Format(_("The folder \"%s\" on the server cannot be listed: %s"),
                                     m_owner.m_target.folder + job.path, reasonOf(end)));
    if (end.state == STATE_DONE) {
        TwListingEntries entries;
        TwListingParser::GetInstance()->parseFtp(end.resultText, entries, true);
        for (const TwListingEntry& entry : entries) names[entry.EntryName()] = entry;
    }
    if (--m_pending == 0) surveyed();
}

// A site file counts as in the way when its folder's listing holds its name, whatever the listed
// entry is: a folder of that name counts too.
std::vector<wxString> TwServerUploadRun::filesInTheWay() const {
    std::vector<wxString> found;
    for (const auto& [path, file] : m_site->files) {
        const auto folder = m_listings.find(folderOf(path));
        if (folder != m_listings.end() && folder->second.count(TwLastPathComponent(path))) found.push_back(path);
    }
    return found;
}

// Drops from the server manifest every file that is missing on the server, or that has another
// size and is still in the site, so the plan sends it again.
void TwServerUploadRun::repairManifest() {
    for (auto it = m_server->files.begin(); it != m_server->files.end();) {
        const auto& [path, file] = *it;
        const auto folder = m_listings.find(folderOf(path));
        const TwListingEntry* entry = nullptr;
        if (folder != m_listings.end()) {
            const auto found = folder->second.find(TwLastPathComponent(path));
            if (found != folder->second.end() && !found->second.isDir) entry = &found->second;
        }
        // A file of another size that left the site is still ours to remove.
        const bool missing = !entry;
        const bool differs = entry && entry->size != file.size && m_site->files.count(path);
        if (!missing && !differs) {
            ++it;
            continue;
        }
        // One status line for each entry dropped.
        m_owner.addLine((missing ? "Missing on the server: " : "Changed on the server: ") + path);
        it = m_server->files.erase(it);
    }
}

void TwServerUploadRun::surveyed() {
    if (m_listedAll) {
        // Only a first publish that is not told to overwrite checks for files in the way.
        if (m_noManifest && !m_owner.m_options.overwrite) {
            const std::vector<wxString> inTheWay = filesInTheWay();
            if (!inTheWay.empty()) {
                m_owner.m_filesInTheWay = inTheWay;
                // One name a line: a status list shows each line whole.
                wxString names;
                for (const wxString& path : inTheWay) names += path + "\n";
                return fail(_("Files of these names are already on the server:") + "\n" + names +
                            _("Nothing was uploaded: Folioset did not put them there."));
            }
        }
    }
    // Leftovers are cleared in every listed folder before the plan is used; m_pending counts the
    // clean-up jobs.
    queueCleanUp();
    if (m_listedAll) {
        // Only when every folder was listed, on a first publish or with verify, is the plan made
        // here; otherwise bothRead() made it already.
        if (m_server) repairManifest();
        makePlan();
    }
    // With clean-up jobs running, the last one to end calls nextFolder() instead.
    if (m_pending == 0) nextFolder();
}

// Only names of the engine's own pattern: a file sent under a temporary
// name, or an old file set aside while a new one took its name (it takes
// its name back when nothing else did, and counts as there from now on).
void TwServerUploadRun::queueCleanUp() {
    const wxString temporary = TwPutCommand::kTempPrefix;
    const wxString aside = TwRemotePaths::kSetAsidePrefix;
    m_pending = 0;
    std::vector<std::pair<wxString, TwListingEntry>> restored;  // path, entry
    for (const auto& [folder, names] : m_listings) {
        for (const auto& [name, entry] : names) {
            if (entry.isDir || entry.isLink) continue;
            TwTransferJob* job = nullptr;
            // A temporary upload is deleted, and so is a set-aside file whose original name exists
            // again in the same folder.
            if (name.StartsWith(temporary) || (name.StartsWith(aside) && names.count(name.substr(aside.size())))) {
                job = newJob(TASK_DELE, Kind::CleanUp, folder + name);
            } else if (name.StartsWith(aside) && name.size() > aside.size()) {
                const wxString original = name.substr(aside.size());
                job = newJob(TASK_RN, Kind::CleanUp, folder + name);
                // Recorded so that the listing shows the original name, which filesInTheWay() and
                // repairManifest() read.
                restored.emplace_back(folder + original, entry);
                m_jobs[job->jobNumber].text = folder + original;
                // SFTP renames take full paths on the server; FTP takes names relative to the
                // job's folder URL.
                if (m_owner.m_target.scheme == TwServerAddress::Scheme::Sftp) {
                    const wxString path = TwRemotePaths::UrlPath(folderUrl(folder));
                    job->localPath = TwRemotePaths::Join(path, name);
                    job->remoteName = TwRemotePaths::Join(path, original);
                } else {
                    job->localPath = name;
                    job->remoteName = original;
                }
            }
            if (!job) continue;
            ++m_pending;
            m_engine->AddJob(job);
        }
    }
    // The listings are updated after the loop, so the map being walked is never changed during the
    // walk.
    for (const auto& [path, entry] : restored) m_listings[folderOf(path)][TwLastPathComponent(path)] = entry;
}

void TwServerUploadRun::makePlan() {
    // Planned from the local site, the server manifest (possibly none) and what earlier attempts
    // changed.
    m_plan = TwUploadPlan::make(*m_site, m_server, m_changes);
    const wxString& target = m_owner.m_target.folder;
    if (!m_server) {
        // The site's folder itself may be missing: each level is made
        // (the login's home "/~/" is there).
        const size_t home = target.StartsWith("/~/") ? 3 : 1;
        for (size_t slash = target.find('/', home); slash != wxString::npos; slash = target.find('/', slash + 1))
            m_folders.push_back(target.substr(0, slash + 1));
    }
    // The plan's folders are relative and are made inside the target folder.
    for (const wxString& folder : m_plan.folders) m_folders.push_back(target + folder + "/");
}

void TwServerUploadRun::nextFolder() {
    // With all folders made, non-page files go first; pages are the last pageCount entries of
    // plan.files, so with 10 files and 3 pages, indices 0 to 7 go now and 7 to 10 later.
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
    // An empty range moves on to the next stage at once.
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
    // The second call, after the pages, goes on to removals.
    if (m_pagesQueued) return queueRemovals();
    m_pagesQueued = true;
    queueFiles(m_plan.files.size() - m_plan.pageCount, m_plan.files.size());
}

void TwServerUploadRun::queueRemovals() {
    // With nothing to remove, the manifest is written next.
    if (m_plan.removals.empty()) return writeManifest();
    m_pending = m_plan.removals.size();
    for (const wxString& path : m_plan.removals) m_engine->AddJob(newJob(TASK_DELE, Kind::Remove, path));
}

void TwServerUploadRun::writeManifest() {
    // When the old manifest equals the site, writing it again is skipped.
    if (m_server && *m_server == *m_site) return finish();  // it says what is there already
    m_manifestFile = wxFileName::CreateTempFileName("folioset-manifest");
    const std::string json = m_site->toJson();
    std::ofstream out(TwStringToPath(m_manifestFile), std::ios::binary | std::ios::trunc);
    out << json;
    out.close();
    // CreateTempFileName returns an empty name when it fails, and writing to an empty path fails,
    // so both cases are checked.
    if (m_manifestFile.empty() || !out)
        return fail(_("The list of the published files could not be written to a temporary file."));
    TwTransferJob* job = newJob(TASK_PUT, Kind::WriteManifest, TwSiteManifest::kFileName);
    // Sent under a temporary name, so the manifest on the server takes its place in one step.
    job->setFlag(OPT_TEMP_NAME, true);
    job->localPath = m_manifestFile;
    m_engine->AddJob(job);
}

void TwServerUploadRun::fail(const wxString& text, const wxString& offeredHostKey) {
    // Stops first, so no later result is handled; the session limit is still passed on, so a retry
    // starts with fewer connections.
    stop();
    reportSessionLimit();
    m_owner.attemptFailed(text, offeredHostKey);
}
