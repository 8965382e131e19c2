// What the publishing flow works through: the sheets it shows, the main
// window it belongs to, the site's binding to a hosting account or to the
// user's own server, the site generator and the upload. The window gives
// real ones, tests scripted ones.
#pragma once

#include "TwObjectStoreLogin.h"
#include "TwServerLogin.h"

#include <wx/string.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TwSite;

enum class TwPublishSheet { HostingSettings, Saving, Uploading, ViewSite, Quota };

class TwPublishView {
public:
    virtual ~TwPublishView() = default;
    // As TwAlerts: the action names the button that goes ahead.
    virtual void alert(const wxString& title, const wxString& message) = 0;
    virtual bool confirm(const wxString& title, const wxString& message, const wxString& action) = 0;
    // A question whose main sentence and detail are given apart; the
    // button names its action ("Replace Files") beside "Cancel".
    virtual bool confirmAction(const wxString& message, const wxString& detail, const wxString& action) = 0;
    // Opens one sheet; the hosting settings sheet ends with the controller's
    // hostingSettingsEnded.
    virtual void showSheet(TwPublishSheet sheet) = 0;
    virtual void closeSheet(TwPublishSheet sheet) = 0;
    // A text, a line, a progress figure or a button state changed.
    virtual void publishChanged() = 0;
    // Only ever called with http or https addresses.
    virtual void openWebAddress(const wxString& address) = 0;
};

// The main window the flow runs over.
struct TwPublishHost {
    std::function<bool()> isImporting;
    std::function<bool()> saveSites;  // shows its own failure
};

// The account and post location a site publishes to, or the server.
struct TwUploadTarget {
    wxString user;
    wxString password;
    long postLocation = 0;
    bool active = false;      // the post location is activated
    bool hasPassword = false;  // a password is known for the account
    // Set when the site goes to the user's own server: the folder the site
    // goes to, and the remembered login (with its password) of that server.
    std::optional<TwServerAddress> server;
    TwServerLogin login;
    // The server's folder is checked against what the last publish put
    // there, and what differs goes up again.
    bool verify = false;
    // Set when the site goes to object storage: the login with its secret.
    std::optional<TwObjectStoreLogin> objectStore;
};

class TwPublishBinding {
public:
    virtual ~TwPublishBinding() = default;
    // None when the site is not bound to a remembered account's post
    // location, nor to a server whose login (and password or key) is known.
    virtual std::optional<TwUploadTarget> target(const TwSite& site) const = 0;
};

struct TwGenerationOutcome {
    enum class Status { Done, Cancelled, Failed };
    Status status = Status::Done;
    wxString reason;  // why it failed
    // What the site was written without (photos that could not be rendered,
    // a missing template, ...): told once publishing ends.
    std::vector<wxString> warnings;
};

class TwSiteGeneration {
public:
    virtual ~TwSiteGeneration() = default;
    // Main thread, before the worker starts: puts what the worker needs
    // (the photos' files) into the snapshot.
    virtual void prepare(TwSite& snapshot) = 0;
    // Worker thread: generates the snapshot into its output folder. Reports
    // with "TW_SAVED_FILE_NOTIFICATION"; stops soon once cancel is set.
    virtual TwGenerationOutcome generate(TwSite& snapshot, const std::atomic<bool>& cancel) = 0;
    // Any thread: asks a running generate() to stop.
    virtual void cancel() = 0;
};

// One upload: it reports through "TW_BEGIN_UPLOAD", "TW_UPLOADED_FILE",
// "TW_ERROR_UPLOAD" and "TW_FINSHED_UPLOAD" with itself as the object;
// destroying it ends it.
class TwPublishUpload {
public:
    virtual ~TwPublishUpload() = default;
    virtual const void* identity() const = 0;
    // Nothing more comes from the current attempt: an error may come while
    // the rest of the files still go up, and Retry waits for the end.
    virtual bool isAttemptOver() const = 0;
    // False when this upload has ended for good and cannot start again.
    virtual bool retry() = 0;
    virtual void cancel() = 0;
    // After an attempt stopped at an SFTP server whose key is not known yet:
    // the key's type and fingerprint in OpenSSH's words ("ECDSA key
    // fingerprint is SHA256:..."); empty otherwise.
    virtual wxString offeredHostKeyFingerprint() const = 0;
    // Trusts the offered key from now on; retry() then connects.
    virtual bool acceptOfferedHostKey(wxString* error) = 0;
    // After a first publish to a server stopped at files of the site's
    // names that it did not put there: their paths; empty otherwise.
    virtual std::vector<wxString> filesInTheWay() const = 0;
    // retry() then replaces them.
    virtual void replaceFilesInTheWay() = 0;
};

class TwUploadStarter {
public:
    virtual ~TwUploadStarter() = default;
    virtual std::unique_ptr<TwPublishUpload> start(const TwUploadTarget& target, const wxString& folder) = 0;
};
