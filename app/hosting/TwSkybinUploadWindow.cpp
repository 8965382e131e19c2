/*
 * Runs one upload to the hosting service without a visible window. The adapter's callbacks arrive
 * on engine threads, and AdapterListener moves each one to the main thread with CallAfter. A call
 * is dropped there once the window's m_alive token is reset. The window records status lines and
 * posts notifications. endLifetime marks it done, clears the password, stops observing retry and
 * cancel, and runs the on-done hook. TwUploadLauncher either hands the window to the caller or
 * keeps it in g_current, which the hook releases after the current event.
 */
#include "TwSkybinUploadWindow.h"

#include "TwDataFolder.h"
#include "TwHostingAccountCollection.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"

#include <wx/app.h>
#include <wx/filename.h>

#include <filesystem>

// Hands the adapter's calls (engine threads) to the window on the main thread.
class TwSkybinUploadWindow::AdapterListener : public TwUploadListener {
public:
    AdapterListener(TwSkybinUploadWindow* window, std::weak_ptr<bool> alive) : m_window(window), m_alive(std::move(alive)) {}

    void UploadFinished() override {
        later([](TwSkybinUploadWindow& w) { w.uploadFinished(); });
    }
    void FileUploaded(const char* path) override {
        // The text is copied on the engine thread, so the queued lambda owns its own string rather
        // than the adapter's pointer. A null pointer becomes empty text.
        const wxString text = wxString::FromUTF8(path ? path : "");
        later([text](TwSkybinUploadWindow& w) { w.FileUploaded(text); });
    }
    void uploadError(const char* text) override {
        const wxString message = wxString::FromUTF8(text ? text : "");
        later([message](TwSkybinUploadWindow& w) { w.uploadError(message); });
    }

private:
    template <class F>
    void later(F call) {
        // With no app object nothing can run on the main thread, so the call is dropped.
        if (!wxTheApp) return;
        TwSkybinUploadWindow* window = m_window;
        std::weak_ptr<bool> alive = m_alive;
        wxTheApp->CallAfter([window, alive, call] {
            // The lock yields a pointer only while the window's m_alive still holds its token. The
            // destructor resets it, so a call queued earlier skips a destroyed window.
            if (alive.lock()) call(*window);
        });
    }

    TwSkybinUploadWindow* m_window;
    std::weak_ptr<bool> m_alive;
};

// m_gui copies m_alive, which works because m_alive is declared before m_gui and is therefore
// built first.
TwSkybinUploadWindow::TwSkybinUploadWindow()
    : m_gui(std::make_unique<AdapterListener>(this, m_alive)), m_adapter(std::make_unique<TwUploadAdapter>()) {
    m_adapter->Init(m_gui.get());
    auto& center = TwNotificationCenter::defaultCenter();
    center.addObserver(this, TW_RETRY_UPLOAD, [this](const TwNotification&) { uploadButtonClick(); });
    center.addObserver(this, TW_CANCEL_UPLOAD, [this](const TwNotification&) { cancelClick(); });
    m_listening = true;
}

TwSkybinUploadWindow::~TwSkybinUploadWindow() {
    TwNotificationCenter::defaultCenter().removeObserver(this);
    // Reset before Release, so callbacks queued while the adapter shuts down find the token gone.
    m_alive.reset();
    m_adapter->Release();
}

void TwSkybinUploadWindow::setUploadAccountAndFolder(const wxString& user, const wxString& password,
                                                     long postLocationID, const wxString& folder) {
    m_userName = user;
    m_password = password;
    m_postLocationID = postLocationID;
    m_folder = folder;
    m_siteURL.clear();
    if (TwHostingAccountCollection* accounts = TwHostingAccountCollection::sharedInstance()) {
        if (auto account = accounts->getAccountByEmail(user)) {
            // The location is looked up by its decimal id, so 42 becomes "42". m_siteURL stays
            // empty when the account or location is unknown.
            if (const TwPostLocation* location = account->getPostLocation(wxString::Format("%ld", postLocationID)))
                m_siteURL = location->url;
        }
    }
}

void TwSkybinUploadWindow::post(const char* name, const wxString& text, std::shared_ptr<const void> payload) {
    TwNotificationCenter::defaultCenter().post(TwNotification{name, text, this, std::move(payload)},
                                               TwDelivery::SoonModal);
}

void TwSkybinUploadWindow::addLine(const wxString& line) { m_statusTableStrings.push_back(line); }

void TwSkybinUploadWindow::uploadButtonClick() {
    // A retry after the end, or while a cancel waits for the close, is ignored.
    if (m_done || m_cancelPending) return;
    m_uploadErrorOccurred = false;
    m_attemptOver = false;
    m_statusTableStrings.clear();
    post(TW_BEGIN_UPLOAD, "Uploading to Skybin account for: " + m_userName);
    m_adapter->StartTransfer(std::string(m_userName.utf8_str()), std::string(m_password.utf8_str()),
                             m_postLocationID, std::string(m_folder.utf8_str()));
}

void TwSkybinUploadWindow::cancelClick() {
    if (m_done || m_cancelPending) return;
    m_adapter->CancelSkybinTransfer(false);
    addLine("Canceled.");
    m_attemptOver = true;
    // If the adapter still waits for the service's answer to the close, the window stays alive but
    // deaf. uploadFinished or uploadError then ends it.
    if (m_adapter->closeUnderWay()) {
        // Released once the service answered the close, so that the cancel
        // reaches it.
        m_cancelPending = true;
        stopListening();
        return;
    }
    // No close is pending, so the cancel is final at once.
    endLifetime();
}

// After a cancel, the service's answer to the close: finished when that
// close published the site after all.
void TwSkybinUploadWindow::uploadFinished() {
    if (m_done) return;
    addLine("Finished.");
    m_attemptOver = true;
    post(TW_FINSHED_UPLOAD, m_siteURL);
    endLifetime();
}

void TwSkybinUploadWindow::FileUploaded(const wxString& path) {
    if (m_done) return;
    const wxString line = "Uploaded file: " + wxFileName(path).GetFullName();
    addLine(line);
    std::error_code ec;
    // This overload does not throw; a missing file is reported with 0 bytes.
    const std::uintmax_t bytes = std::filesystem::file_size(TwStringToPath(path), ec);
    post(TW_UPLOADED_FILE, line, std::make_shared<TwUploadedFile>(TwUploadedFile{path, ec ? 0 : bytes}));
}

void TwSkybinUploadWindow::uploadError(const wxString& text) {
    if (m_done) return;
    // With a cancel pending, any error is the service's answer to the close and ends the window.
    if (m_cancelPending) {
        endLifetime();
        return;
    }
    m_uploadErrorOccurred = true;
    if (!text.empty()) addLine(text);
    if (m_adapter->isOver()) m_attemptOver = true;
    // The text must match the adapter's constant exactly. A full account ends the upload for good,
    // with kQuotaError as the notification text.
    if (text == TwUploadAdapter::kAccountFull) {
        m_attemptOver = true;
        post(TW_FINSHED_UPLOAD, kQuotaError);
        endLifetime();
        return;
    }
    // Other errors leave the window alive, so TW_RETRY_UPLOAD can start the upload again.
    post(TW_ERROR_UPLOAD, text);
}

// Retry and cancel reach only the current upload.
void TwSkybinUploadWindow::stopListening() {
    if (!m_listening) return;
    TwNotificationCenter::defaultCenter().removeObserver(this);
    m_listening = false;
}

void TwSkybinUploadWindow::endLifetime() {
    if (m_done) return;
    m_done = true;
    // Nothing retries this upload any more.
    m_password.clear();
    m_password.Shrink();
    stopListening();
    // The hook may release this window, so it comes last.
    if (m_onDone) m_onDone(this);
}

namespace {
std::unique_ptr<TwSkybinUploadWindow> g_current;
}

std::unique_ptr<TwSkybinUploadWindow> TwUploadLauncher::startUpload(const wxString& user, const wxString& password,
                                                                   long plID, const wxString& folder) {
    auto window = std::make_unique<TwSkybinUploadWindow>();
    window->setUploadAccountAndFolder(user, password, plID, folder);
    window->uploadButtonClick();
    return window;
}

TwSkybinUploadWindow* TwUploadLauncher::uploadToSkybin(const wxString& user, const wxString& password, long plID,
                                                       const wxString& folder) {
    // Replacing g_current destroys any earlier window, which releases its adapter and ends that
    // upload.
    g_current = std::make_unique<TwSkybinUploadWindow>();
    TwSkybinUploadWindow* window = g_current.get();
    window->setOnDone([](TwSkybinUploadWindow* done) {
        // Released after the current event: the window may be on the stack.
        if (wxTheApp)
            wxTheApp->CallAfter([done] {
                // The check keeps a newer upload, started in the meantime, from being released.
                if (g_current.get() == done) g_current.reset();
            });
    });
    window->setUploadAccountAndFolder(user, password, plID, folder);
    window->uploadButtonClick();
    return window;
}

TwSkybinUploadWindow* TwUploadLauncher::current() { return g_current.get(); }

void TwUploadLauncher::releaseCurrent() { g_current.reset(); }
