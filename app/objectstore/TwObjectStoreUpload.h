// One publish to object storage for the windows: TwObjectStorePublish on a
// thread of its own, its status lines and its end handed to the main
// thread and posted as "TW_BEGIN_UPLOAD", "TW_UPLOADED_FILE" (payload
// TwUploadedFile), "TW_ERROR_UPLOAD" and "TW_FINSHED_UPLOAD" (the site's
// address) with itself as the object, as TwServerUpload does. Main thread
// only; start() again retries after an error.
#pragma once

#include "TwObjectStoreLogin.h"
#include "TwObjectStorePublish.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class TwObjectStoreUpload {
public:
    TwObjectStoreUpload(TwObjectStoreLogin login, wxString siteFolder, TwObjectStorePublish::Options options);
    ~TwObjectStoreUpload();  // stops what runs and waits for it
    TwObjectStoreUpload(const TwObjectStoreUpload&) = delete;
    TwObjectStoreUpload& operator=(const TwObjectStoreUpload&) = delete;

    void start();
    void cancel();
    // After an attempt that stopped at objects of the site's names already
    // under the prefix: their names. replaceFilesInTheWay() lets the next
    // start() replace them.
    const std::vector<wxString>& filesInTheWay() const { return m_filesInTheWay; }
    void replaceFilesInTheWay();
    const std::vector<wxString>& statusLines() const { return m_statusLines; }
    bool isAttemptOver() const { return m_attemptOver; }
    bool isDone() const { return m_done; }
    bool errorOccurred() const { return m_errorOccurred; }
    wxString siteAddress() const;

private:
    void line(const wxString& text);
    void sent(const wxString& path, std::uintmax_t bytes);
    void ended(const TwObjectStorePublish::Result& result);
    void post(const char* name, const wxString& text, std::shared_ptr<const void> payload = nullptr);
    void join();

    TwObjectStoreLogin m_login;
    wxString m_siteFolder;
    TwObjectStorePublish::Options m_options;
    std::unique_ptr<TwObjectStorePublish> m_publish;
    std::thread m_thread;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::vector<wxString> m_statusLines;
    std::vector<wxString> m_filesInTheWay;
    bool m_started = false;
    bool m_attemptOver = false;
    bool m_done = false;
    bool m_errorOccurred = false;
};
