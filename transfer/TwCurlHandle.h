// TwCurlHandle: a worker thread's libcurl easy handle, kept across jobs so
// that connections to the same server are reused. Reset (not closed)
// between commands; closed when the worker changes server, ends, runs a
// reset task or meets a connection error.
#pragma once

#include <curl/curl.h>

#include <functional>

class TwWorkerSlot;

class TwCurlHandle {
public:
    explicit TwCurlHandle(TwWorkerSlot* slot = nullptr) : m_slot(slot) {}
    ~TwCurlHandle() { CleanUp(); }
    TwCurlHandle(const TwCurlHandle&) = delete;
    TwCurlHandle& operator=(const TwCurlHandle&) = delete;

    bool Init();
    void Reset();
    void CleanUp();
    // The handle for setting an option; marks the holder not clean.
    CURL* Handle();
    CURL* RawHandle() const { return m_handle; }
    bool IsClean() const { return m_clean; }

    template <typename T>
    CURLcode SetOpt(CURLoption option, T value) {
        CURL* handle = Handle();
        return handle ? curl_easy_setopt(handle, option, value) : CURLE_FAILED_INIT;
    }

    // Runs the transfer with the FTP active/passive fallback.
    int Perform();

    bool tempName = false;
    bool modeFallback = false;
    bool forcedPassive = false;
    bool forcedActive = false;
    // FTPS: this transfer is held at TLS 1.2; the server of this handle's
    // connection would not speak TLS 1.2 with us.
    bool ftpsHeldAtTls12 = false;
    bool ftpsNeedsTls13 = false;
    // TLS 1.2 or 1.3, and a fresh connection for each transfer: a TLS 1.3
    // session ticket resumes one data connection only.
    void AllowTls13();
    // Run before the fallback tries a transfer again: an upload rewinds
    // its file, a download truncates what the first try wrote.
    std::function<void()> beforeRetry;

private:
    CURL* m_handle = nullptr;
    bool m_clean = true;
    TwWorkerSlot* m_slot;
};
