// Signed requests to one bucket through a transfer engine of its own:
// each request is signed (Signature Version 4) when it is handed to the
// engine, so a retry is signed afresh. Replies of 500, 503 and "SlowDown"
// (and a connection dropped before a reply) are retried with growing
// pauses. The secret goes into the signature only: never into a URL, a
// job's credentials or the trace. Calls come from one thread at a time,
// which waits for the replies; cancel() may come from any thread.
#pragma once

#include "TwObjectStoreAddress.h"
#include "TwSigV4.h"

#include <wx/string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class TwTransferEngine;

struct TwObjectStoreRequest {
    std::string method = "GET";
    std::string key;  // the object's key; empty names the bucket
    std::vector<std::pair<std::string, std::string>> query;
    std::map<std::string, std::string> headers;  // lower-case names: content-type, cache-control, ...
    std::string body;                            // the body, unless `file` is given
    wxString file;                               // a local file's bytes as the body
    int64_t offset = 0;
    int64_t length = -1;  // -1: to the file's end
};

struct TwObjectStoreReply {
    bool ok = false;        // a 2xx reply came
    bool cancelled = false;
    long status = 0;        // 0: no reply
    int curlCode = 0;
    std::string body;
    std::map<std::string, std::string> headers;  // lower-case names
    wxString transferError;                      // the engine's words when no reply came
};

class TwObjectStoreClient {
public:
    struct Options {
        wxString caFile;  // empty: the system store
        int connections = 8;
        int attempts = 5;
        std::chrono::milliseconds firstPause{250};  // doubled after each retried reply
    };

    TwObjectStoreClient(TwObjectStoreAddress address, TwSigV4Credentials credentials, Options options);
    ~TwObjectStoreClient();
    TwObjectStoreClient(const TwObjectStoreClient&) = delete;
    TwObjectStoreClient& operator=(const TwObjectStoreClient&) = delete;

    // Runs the requests, `connections` at a time; replies in request order.
    // `ended` hears of each final reply as it comes (on this thread).
    std::vector<TwObjectStoreReply> run(const std::vector<TwObjectStoreRequest>& requests,
                                        const std::function<void(std::size_t, const TwObjectStoreReply&)>& ended = {});
    TwObjectStoreReply run(const TwObjectStoreRequest& request);

    // Stops what runs; every later request ends cancelled at once.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

    const TwObjectStoreAddress& address() const { return m_address; }
    const TwSigV4Credentials& credentials() const { return m_credentials; }

    static bool isRetryable(const TwObjectStoreReply& reply);

private:
    struct Ended {
        unsigned long number;
        TwObjectStoreReply reply;
    };
    static void onReport(unsigned long number, void* data);
    unsigned long submit(const TwObjectStoreRequest& request);

    TwObjectStoreAddress m_address;
    TwSigV4Credentials m_credentials;
    Options m_options;
    std::unique_ptr<TwTransferEngine> m_engine;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Ended> m_ended;  // guarded by m_lock
};
