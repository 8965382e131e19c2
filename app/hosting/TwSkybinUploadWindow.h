// The upload window's logic, without a visible window: it owns the adapter,
// keeps the status lines, posts "TW_BEGIN_UPLOAD", "TW_UPLOADED_FILE",
// "TW_ERROR_UPLOAD" and "TW_FINSHED_UPLOAD" on the main thread, and obeys
// "TW_RETRY_UPLOAD" and "TW_CANCEL_UPLOAD" while its upload is current.
// It lives for one upload: once that upload finished or was cancelled it no
// longer listens, and its launcher releases it.
#pragma once

#include "TwUploadAdapter.h"
#include "TwUploadListener.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The payload of "TW_UPLOADED_FILE": which file went up. It also keeps two
// files of the same name (a photo and its thumbnail) two status lines.
struct TwUploadedFile {
    wxString path;
    std::uintmax_t bytes = 0;
};

// Every notification the window posts has the window as its object, so an
// observer can tell the live upload from an earlier one.
class TwSkybinUploadWindow {
public:
    static constexpr const char* kQuotaError = "QUOTA_ERROR";

    TwSkybinUploadWindow();
    ~TwSkybinUploadWindow();
    TwSkybinUploadWindow(const TwSkybinUploadWindow&) = delete;
    TwSkybinUploadWindow& operator=(const TwSkybinUploadWindow&) = delete;

    void setUploadAccountAndFolder(const wxString& user, const wxString& password, long postLocationID,
                                   const wxString& folder);
    void uploadButtonClick();
    void cancelClick();

    // Main thread (AdapterListener hands the adapter's calls over).
    void uploadFinished();
    void FileUploaded(const wxString& path);
    void uploadError(const wxString& text);

    const std::vector<wxString>& statusTableStrings() const { return m_statusTableStrings; }
    const wxString& siteURL() const { return m_siteURL; }
    bool uploadErrorOccurred() const { return m_uploadErrorOccurred; }
    // The upload finished (well or with the quota error), or was cancelled.
    bool isDone() const { return m_done; }
    // Nothing more will come from the current attempt (finished, failed or cancelled).
    bool isAttemptOver() const { return m_attemptOver; }
    // Called once when the window's upload is over for good.
    void setOnDone(std::function<void(TwSkybinUploadWindow*)> onDone) { m_onDone = std::move(onDone); }

private:
    class AdapterListener;
    void addLine(const wxString& line);
    void post(const char* name, const wxString& text, std::shared_ptr<const void> payload = nullptr);
    void stopListening();
    void endLifetime();

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<AdapterListener> m_gui;
    std::unique_ptr<TwUploadAdapter> m_adapter;
    wxString m_siteURL;
    long m_postLocationID = 0;
    bool m_uploadErrorOccurred = false;
    bool m_done = false;
    bool m_attemptOver = false;
    bool m_listening = false;
    // Cancelled while the close was on its way: the window lives on, deaf,
    // until the service answered it (the adapter's client sends it).
    bool m_cancelPending = false;
    std::vector<wxString> m_statusTableStrings;
    wxString m_userName;
    wxString m_password;
    wxString m_folder;
    std::function<void(TwSkybinUploadWindow*)> m_onDone;
};

// Starts uploads; keeps the one current upload window alive until its
// upload is over.
class TwUploadLauncher {
public:
    // One upload owned by the caller: destroying it ends the upload.
    static std::unique_ptr<TwSkybinUploadWindow> startUpload(const wxString& user, const wxString& password,
                                                             long plID, const wxString& folder);
    static TwSkybinUploadWindow* uploadToSkybin(const wxString& user, const wxString& password, long plID,
                                                const wxString& folder);
    static TwSkybinUploadWindow* current();
    static void releaseCurrent();
};
