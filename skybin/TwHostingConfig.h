// What the hosting-service client is configured with and what a caller hands
// it: the client configuration, the request of a synchronisation and one
// hosting account of the user-information reply.
#pragma once

#include <wx/string.h>

#include <chrono>
#include <string>

struct TwHostingConfig {
    // The range of `connections`.
    static constexpr int kMinConnections = 1;
    static constexpr int kMaxConnections = 8;

    // The user-information result is the reply's JSON text instead of the
    // tab-separated text.
    bool jsonResults = false;
    // Given to every job as its serverId. A job with a server id is retried
    // once after a connection error (the engine then allows that server a
    // single connection); -1 would never be retried.
    int serverId = 0;
    // Transfers of the engine the client makes for itself: jobs that run at
    // once (1 to 8), and the pause of a worker after each job.
    int connections = 4;
    std::chrono::milliseconds jobPause{0};
    // When false, download and upload records stay with the engine after
    // they end (OPT_OWNER_0800).
    bool cleanUpJobs = true;
    // JSON supplement for every message.
    std::string supplement;
};

// Flag bits of TwSyncRequest::flags.
constexpr unsigned HOSTING_SYNC_CLOSE_REASON_1 = 0x1;  // upload: close with reason 1; download: digests, no confirmation
constexpr unsigned HOSTING_SYNC_DOWNLOAD = 0x2;
constexpr unsigned HOSTING_SYNC_UTF8_DIGESTS = 0x8000;

// Where the entries of a synchronisation come from.
enum TwSyncType : unsigned {
    SYNC_LOCAL_FOLDER = 1,
    SYNC_ONE_FILE = 2,
    SYNC_MIXED_LIST = 3,
    SYNC_TEXT_BUFFER = 4,
    SYNC_JSON_DESCRIPTION = 5,
    SYNC_PREPARED_LIST = 6,
};

struct TwSyncRequest {
    int accountId = -1;  // -1: the remote path chooses the account
    unsigned flags = 0;
    unsigned syncType = SYNC_PREPARED_LIST;
    wxString source;
    bool fullPaths = false;
    wxString sourceRoot;  // upload: the local folder; download: the remote folder
    wxString targetRoot;  // upload: "/" or "/<slug>..."; download: the local folder
    wxString archiveExt;
    unsigned userValue = 0;
};

struct TwHostingAccountData {
    std::string slug;
    std::string publishUrl;
    std::string apiUrl;
    int id = -1;
    std::string status;
};
