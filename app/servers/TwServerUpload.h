// One publish of a generated site folder to a server, through its own
// transfer engine. It reads the server's manifest of the last publish,
// sends only new and changed files (each under a temporary name, renamed
// when complete), pages only after every other file, removes files the old
// manifest lists that left the site once everything went up, and writes
// the new manifest last. Files the manifest does not list are never
// touched: a first publish into a folder holding files of the site's names
// stops before it sends anything (unless told to replace them). An attempt
// that fails or is stopped leaves the published site whole: each file goes
// up under a temporary name and takes its place in one step, and what a
// stopped publish left over is cleaned by the next one.
//
// It posts "TW_BEGIN_UPLOAD", "TW_UPLOADED_FILE" (payload TwUploadedFile:
// the file's path relative to the site folder and its bytes),
// "TW_ERROR_UPLOAD" and "TW_FINSHED_UPLOAD" on the main thread with itself
// as the notification's object, like TwSkybinUploadWindow. Main thread only.
#pragma once

#include "TwServerLogin.h"
#include "TwUploadPlan.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TwServerUploadRun;

class TwServerUpload {
public:
    struct Options {
        wxString caFile;          // TwAppSettings' caFile; empty = system store
        wxString knownHostsFile;  // empty = TwSftpHostKeys::DefaultFile()
        // A first publish replaces files of the site's names that are in
        // the server's folder already.
        bool overwrite = false;
        // The server's folders are listed and what differs from the
        // manifest (missing, another size) goes up again.
        bool verify = false;
        // The server refused sessions beyond this many connections (fewer
        // than the login's): the caller remembers the number for the login.
        std::function<void(int connections)> connectionsLowered;
    };
    // `target`: where the site goes (scheme, host, port and user of `login`,
    // and its own folder).
    TwServerUpload(TwServerLogin login, TwServerAddress target, wxString siteFolder, Options options);
    ~TwServerUpload();  // cancels what runs and waits for its jobs
    TwServerUpload(const TwServerUpload&) = delete;
    TwServerUpload& operator=(const TwServerUpload&) = delete;

    void start();  // begin; also Retry after an attempt ended with an error
    void cancel();
    // "Uploading to URL", "Uploaded file: NAME", "Removed file: NAME", errors.
    const std::vector<wxString>& statusLines() const { return m_statusLines; }
    bool isAttemptOver() const { return m_attemptOver; }  // nothing more comes from the current attempt
    bool isDone() const { return m_done; }                // finished well (or cancelled) for good
    bool errorOccurred() const { return m_errorOccurred; }
    // After an attempt failed on an SFTP server's unknown host key: its
    // fingerprint ("SHA256:...", as ssh-keygen -l shows it); empty otherwise.
    wxString offeredHostKeyFingerprint() const;
    // The same in OpenSSH's words: "ECDSA key fingerprint is SHA256:...".
    wxString offeredHostKeySentence() const;
    // Trusts the offered key (appends it to the known_hosts file); then
    // start() again.
    bool acceptOfferedHostKey(wxString* error);
    // After an attempt refused because the server's folder holds files of
    // the site's names that no publish put there: their paths, relative to
    // the site's folder. Empty otherwise.
    const std::vector<wxString>& filesInTheWay() const { return m_filesInTheWay; }
    // Lets the next start() replace them.
    void replaceFilesInTheWay();
    // Where the published site is seen: below the login's webAddress when
    // that is set, else target.url().
    wxString siteAddress() const;
    struct Counts {
        std::size_t uploaded = 0, removed = 0, unchanged = 0;
    };
    Counts counts() const { return m_counts; }  // of the last attempt

private:
    friend class TwServerUploadRun;
    // Called by the attempt on the main thread.
    void addLine(const wxString& line);
    void fileUploaded(const wxString& relativePath, std::uintmax_t bytes);
    void fileRemoved(const wxString& relativePath);
    void attemptFailed(const wxString& text, const wxString& offeredHostKey);
    void attemptFinished(const Counts& counts);
    void sessionLimitSeen(int connections);
    void post(const char* name, const wxString& text, std::shared_ptr<const void> payload = nullptr);

    TwServerLogin m_login;
    TwServerAddress m_target;
    wxString m_siteFolder;
    Options m_options;
    TwServerChanges m_changes;  // what earlier attempts changed: a retry goes on from there
    std::unique_ptr<TwServerUploadRun> m_run;
    std::vector<wxString> m_statusLines;
    Counts m_counts;
    wxString m_offeredHostKey;  // the known_hosts line of an unknown key
    std::vector<wxString> m_filesInTheWay;
    bool m_started = false;
    bool m_attemptOver = false;
    bool m_done = false;
    bool m_errorOccurred = false;
};
