// Publishing a site from the main window, without widgets: the binding
// check, the saving sheet while a worker generates a snapshot of the site,
// the uploading sheet with its status lines, progress, Cancel and Retry, and
// at the end the view-site or the quota sheet. Sheets open one after another
// from the main loop, never from inside the previous sheet's handler.
#pragma once

#include "TwNotificationCenter.h"
#include "TwPublishServices.h"

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class TwSite;

class TwPublishController {
public:
    // Texts of the sheets.
    static constexpr const char* kWaitTitle = "Oh no!";
    static constexpr const char* kWaitForImport = "Please wait until all images are imported before publishing.";
    static constexpr const char* kFinished = "Finished.";
    static constexpr const char* kCancelled = "Cancelled.";
    static constexpr const char* kNotBound = "Your site account seems to be not valid. Please check your settings.";
    static constexpr const char* kNeedsPassword =
        "The password of this account is not known. Enter it again in the hosting settings.";
    static constexpr const char* kHostKeyTitle = "Unknown server key";
    static constexpr const char* kHostKeyAdvice = "Connect only when it is the key of your server.";
    static constexpr const char* kHostKeyRefused = "The server's key was not accepted.";
    static constexpr const char* kFilesInTheWayQuestion = "Replace the files already on the server?";
    static constexpr const char* kFilesInTheWayAction = "Replace Files";
    static constexpr const char* kFilesInTheWayKept = "The files on the server were left as they are.";
    static constexpr const char* kWarningsTitle = "Your site was published without some of its parts";

    enum class Stage { Idle, Binding, Saving, Uploading, ViewSite, Quota };

    TwPublishController(TwPublishView& view, TwPublishHost host, TwPublishBinding& binding,
                        TwSiteGeneration& generation, TwUploadStarter& uploads, wxString plansAddress);
    ~TwPublishController();
    TwPublishController(const TwPublishController&) = delete;
    TwPublishController& operator=(const TwPublishController&) = delete;

    // The Publish button.
    void publish(TwSite& site);
    // Publishes after checking the server's folder against what the last
    // publish put there: what is missing or differs goes up again.
    void checkPublishedSite(TwSite& site);
    // The end of the hosting settings sheet: bound or not.
    void hostingSettingsEnded(bool bound);

    // Saving sheet.
    void cancelSaveClick();
    wxString savingLabel() const { return m_savingLabel; }
    std::size_t savingDone() const { return m_savingDone; }
    std::size_t savingTotal() const { return m_savingTotal; }

    // Uploading sheet.
    // "Communicating with ..." the service or the server.
    wxString communicatingText() const;
    const std::vector<wxString>& statusLines() const { return m_lines; }
    bool isCommunicating() const { return m_communicating; }
    bool canCancelUpload() const { return m_canCancel; }
    bool canRetryUpload() const { return m_canRetry; }
    std::size_t filesDone() const { return m_filesDone; }
    std::size_t filesTotal() const { return m_filesTotal; }
    std::uintmax_t bytesDone() const { return m_bytesDone; }
    std::uintmax_t bytesTotal() const { return m_bytesTotal; }
    void cancelUploadClick();
    void retryUploadClick();

    // View-site and quota sheets. The site's address; for a server without
    // a web address, where its files went (then nothing opens a browser).
    wxString siteAddress() const { return m_siteAddress; }
    // What the published site was made without (the view-site sheet lists it).
    const std::vector<wxString>& generationWarnings() const { return m_warnings; }
    bool canViewSite() const;
    void viewSiteYesClick();
    void viewSiteNoClick();
    void quotaUpgradeClick();
    void quotaCancelClick();

    Stage stage() const { return m_stage; }
    TwSite* site() const { return m_site; }
    bool isBusy() const { return m_stage != Stage::Idle; }
    // Quitting: asks while the site is saved or uploaded, then stops that
    // work and waits for the generator. False when the user keeps publishing.
    bool applicationShouldTerminate();

private:
    enum class RetryFrom { Generation, Upload };

    void later(std::function<void()> step);
    void open(TwPublishSheet sheet);
    void startGeneration();
    void generationEnded(const TwGenerationOutcome& outcome);
    void joinWorker();
    void keepGenerationRecord();
    void startUpload();
    void failUpload(const wxString& text, RetryFrom from);
    void countFiles(const wxString& folder);
    void onUploadNotification(const TwNotification& note);
    void onBegin(const wxString& text);
    void onUploaded(const TwNotification& note);
    void onError(const wxString& text);
    void onFinished(const wxString& text);
    void begin(TwSite& site, bool verify);
    void askAboutHostKey();
    void askAboutFilesInTheWay();
    void filesInTheWayAnswered(const void* upload, const std::vector<wxString>& paths);
    void hostKeyAnswered(const void* upload, const wxString& fingerprint);
    void endWith(TwPublishSheet sheet, wxString address);
    void finish();
    void changed() { m_view.publishChanged(); }

    TwPublishView& m_view;
    TwPublishHost m_host;
    TwPublishBinding& m_binding;
    TwSiteGeneration& m_generation;
    TwUploadStarter& m_uploads;
    wxString m_plansAddress;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    Stage m_stage = Stage::Idle;
    TwSite* m_site = nullptr;

    std::unique_ptr<TwSite> m_snapshot;
    std::thread m_worker;
    std::atomic<bool> m_cancelSave{false};
    wxString m_savingLabel;
    std::size_t m_savingDone = 0;
    std::size_t m_savingTotal = 0;

    std::unique_ptr<TwPublishUpload> m_upload;
    std::optional<TwServerAddress> m_server;  // the server of the current upload
    wxString m_bucket;                        // or its s3:// address
    bool m_hostKeyAsked = false;              // in the current attempt
    bool m_filesInTheWayAsked = false;        // in the current attempt
    bool m_verify = false;                    // checkPublishedSite
    RetryFrom m_retryFrom = RetryFrom::Upload;
    std::vector<wxString> m_lines;
    bool m_errorOccurred = false;
    bool m_communicating = false;
    bool m_canCancel = false;
    bool m_canRetry = false;
    std::size_t m_filesDone = 0;
    std::size_t m_filesTotal = 0;
    std::uintmax_t m_bytesDone = 0;
    std::uintmax_t m_bytesTotal = 0;
    wxString m_siteAddress;
    std::vector<wxString> m_warnings;  // of the last generation
};
