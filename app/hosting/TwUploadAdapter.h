// The application's adapter to the hosting-service client: logs in, checks
// that the chosen hosting account is active, turns the output folder into an
// upload list, starts the synchronisation and turns the client's callbacks
// into TwUploadListener calls. Owned by the upload window; it owns the client.
#pragma once

#include "TwHostedSiteCleanup.h"
#include "TwHostingTypes.h"
#include "TwUploadListener.h"

#include <wx/string.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class TwHostingClient;
class TwSyncList;

struct TwHostingUserAccounts {
    std::string publishUrl;
    std::string slug;
    int id = -1;
    std::string status;
};

class TwUploadAdapter {
public:
    enum Mode { kAccountInfo = 0, kUpload = 1, kCancelled = 2 };

    // Texts the upload window shows.
    static constexpr const char* kCheckCredentials = "Error, check your username and password.";
    static constexpr const char* kConnectionError = "There has been an error while connecting to Skybin.";
    static constexpr const char* kAccountFull = "Error, your account is full!";
    static constexpr const char* kCheckInternet = "Please check your internet connection.";
    static constexpr const char* kTimedOut = "The connection to Skybin timed out. Please try again.";
    static constexpr const char* kAccountNotValid = "Your site account seems to be not valid. Please check your settings.";
    // "Cannot reach the service at ADDRESS: DETAIL": no answer at all, not
    // a refused login.
    static wxString CannotReachText(const wxString& address, const wxString& detail);

    TwUploadAdapter();
    ~TwUploadAdapter();
    TwUploadAdapter(const TwUploadAdapter&) = delete;
    TwUploadAdapter& operator=(const TwUploadAdapter&) = delete;

    // The GUI is not owned.
    bool Init(TwUploadListener* gui);
    // Silences the client and waits for its engine before freeing it.
    void Release();

    // A transfer that still runs is cancelled at the service first; the new
    // one starts once the service answered that close.
    void StartTransfer(const std::string& user, const std::string& password, long accountId,
                       const std::string& folder);
    void StartGetAccountInfo(const std::string& user, const std::string& password, bool keepMode);
    // After a cancel that sent the close, closeUnderWay() holds until the
    // service answered it; then the GUI hears UploadFinished() when that
    // close published the site (it was already on its way), else
    // uploadError("").
    void CancelSkybinTransfer(bool reasonBit0);
    bool closeUnderWay() const { return m_closeUnderWay.load(); }
    void RetrySkybinTransfer();
    bool StartSkybinUpload(long* accountId);
    bool GetFileListToUpload(TwSyncList* list, const std::string& folder, const std::string& root);
    int SortHostingAccounts(const wxString& json, wxString& out);
    std::string GetSkybinUrl(const std::string& key) const;

    int mode() const { return m_mode.load(); }
    // The synchronisation (or the login before it) has ended, well or not.
    bool isOver() const { return m_over.load(); }
    std::string siteUrl() const;
    const std::vector<TwHostingUserAccounts>& accounts() const { return m_accounts; }
    TwHostingClient* client() { return m_client.get(); }

    // The text for a failed start of a synchronisation.
    static wxString StartErrorText(long code);

private:
    static void OnConnect(TwHostingResult code, unsigned long job, const wxString& text, void* data);
    static void OnTransaction(TwHostingResult code, unsigned long job, const wxString& text, void* data);
    static void OnFinished(TwHostingResult code, unsigned long job, const wxString& text, void* data);
    static void OnOutput(TwHostingResult code, unsigned long job, const wxString& text, void* data);
    static void OnJobStatus(int state, unsigned long job, const wxString& text, void* data);
    void Connect();
    void ReportError(const wxString& text);
    void ReportFinished();
    // Cancels a transfer that runs; true when the restart waits for the
    // service's answer to that close.
    bool StopRunningTransfer();
    // The close a cancel waited for has been answered.
    void OnCloseSettled(TwHostingResult code);
    // The upload was published: what left the site goes from the service,
    // then the upload is reported finished.
    void StartCleanup();
    void SendCleanupRequests();
    // True when `job` was one of the clean-up's; its failure is noted.
    bool CleanupJobFailed(unsigned long job, const wxString& text);

    bool m_initialised = false;
    std::unique_ptr<TwHostingClient> m_client;
    std::atomic<int> m_mode{kAccountInfo};
    std::atomic<bool> m_over{false};
    std::atomic<bool> m_closeUnderWay{false};
    bool m_restartPending = false;
    std::string m_lastReportedFile;
    std::string m_user;
    std::string m_password;
    std::string m_siteUrl;
    long m_accountId = -1;
    std::vector<TwHostingUserAccounts> m_accounts;
    std::string m_folder;
    // The site's files and folders as uploaded, relative to its folder.
    std::set<std::string> m_siteFiles;
    std::set<std::string> m_siteFolders;
    std::unique_ptr<TwHostedSiteCleanup> m_cleanup;
    TwUploadListener* m_gui = nullptr;
    mutable std::recursive_mutex m_lock;
};
