/*
 * Wraps one libcurl easy handle for a worker thread. Handle and SetOpt create it on demand and
 * mark it not clean. Reset clears its options and the per-command fallback flags between commands,
 * and CleanUp closes it. Perform runs the transfer and may repeat it: once for the FTPS TLS
 * fallback and once for the FTP data-mode fallback, calling beforeRetry before each repeat.
 */
#include "TwCurlHandle.h"

#include "TwTraceLog.h"
#include "TwTransferTrace.h"
#include "TwWorkerSlot.h"

bool TwCurlHandle::Init() {
    if (m_handle) return true;
    m_handle = curl_easy_init();
    if (!m_handle) {
        TRANSFER_LOG(TS_ERROR, "Failed to initialize CURL.");
        return false;
    }
    return true;
}

void TwCurlHandle::Reset() {
    // Skipped on a clean holder. ftpsNeedsTls13 is not cleared here, only by CleanUp, so once a
    // server has refused TLS 1.2 it keeps getting TLS 1.3 until the handle closes.
    if (!m_clean && m_handle) curl_easy_reset(m_handle);
    beforeRetry = nullptr;
    m_clean = true;
    forcedPassive = false;
    forcedActive = false;
    ftpsHeldAtTls12 = false;
}

void TwCurlHandle::CleanUp() {
    if (m_handle) curl_easy_cleanup(m_handle);
    m_handle = nullptr;
    m_clean = true;
    ftpsNeedsTls13 = false;
}

void TwCurlHandle::AllowTls13() {
    SetOpt(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    SetOpt(CURLOPT_FRESH_CONNECT, 1L);
    SetOpt(CURLOPT_FORBID_REUSE, 1L);
}

CURL* TwCurlHandle::Handle() {
    m_clean = false;
    Init();
    return m_handle;
}

int TwCurlHandle::Perform() {
    // A worker told to end gets an abort result without touching or creating the handle.
    if (m_slot && m_slot->mustEnd()) return CURLE_ABORTED_BY_CALLBACK;
    CURL* handle = Handle();
    if (!handle) return CURLE_FAILED_INIT;
    if (forcedPassive) {
        curl_easy_setopt(handle, CURLOPT_FTPPORT, static_cast<char*>(nullptr));
    } else if (forcedActive) {
        curl_easy_setopt(handle, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(handle, CURLOPT_FTP_USE_EPRT, 0L);
    }
    int result = curl_easy_perform(handle);
    if (result == CURLE_SSL_CONNECT_ERROR && ftpsHeldAtTls12) {
        TRANSFER_LOG(TS_MESSAGE, "The FTPS server refused TLS 1.2; trying TLS 1.3.");
        ftpsHeldAtTls12 = false;
        ftpsNeedsTls13 = true;
        AllowTls13();
        if (beforeRetry) beforeRetry();
        result = curl_easy_perform(handle);
    }
    // Passive is tried when PORT fails, and active when an upload or receive fails. Each forced
    // flag is set only if its retry succeeds, and Reset clears it before the next command.
    if (result == CURLE_FTP_PORT_FAILED && modeFallback && !forcedPassive) {
        curl_easy_setopt(handle, CURLOPT_FTPPORT, static_cast<char*>(nullptr));
        if (beforeRetry) beforeRetry();
        result = curl_easy_perform(handle);
        forcedPassive = result == CURLE_OK;
        TRANSFER_LOG(TS_MESSAGE, "Forcing connection to use PASSIVE option.");
    } else if ((result == CURLE_UPLOAD_FAILED || result == CURLE_RECV_ERROR) && modeFallback && !forcedActive) {
        curl_easy_setopt(handle, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(handle, CURLOPT_FTP_USE_EPRT, 0L);
        if (beforeRetry) beforeRetry();
        result = curl_easy_perform(handle);
        forcedActive = result == CURLE_OK;
        TRANSFER_LOG(TS_MESSAGE, "Forcing connection to use PORT option.");
    }
    return result;
}
