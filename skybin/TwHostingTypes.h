// States, result codes, permissions and callback types of the hosting-service
// client TwHostingClient.
#pragma once

#include <wx/string.h>

enum TwHostingState {
    CS_IDLE = 0,       // not logged in
    CS_LOGIN = 1,      // connect sent
    CS_LOGGED_IN = 2,  // user information arrived
    CS_READY = 3,      // logged in, idle
    CS_DOWNLOAD = 4,   // a download sync runs
    CS_MANIFEST = 5,   // the first manifest page was sent
    CS_UPLOAD = 6,     // uploads run
    CS_CLOSING = 7,    // the close message was sent
};

enum TwHostingResult {
    // No address to send to, or (at the connect callback) no answer from
    // the service at all: it could not be reached.
    RC_NOT_CONNECTED = -10,
    RC_OK = 0,
    RC_DONE = 1,
    RC_WARNING = 3,
    RC_ERROR = 4,
    RC_FAILED = 5,
    RC_TIMEOUT = 6,
    // A message could not be sent for a reason on this side (no address for
    // it, no text): not a refusal by the service.
    RC_LOCAL_ERROR = 7,
    // One file transfer finished: for a download the text is the sync's
    // userValue; for an upload, sent once the service confirmed the file,
    // it is the file's local path.
    RC_FILE_DONE = 8,
    RC_PROGRESS = 9,
    RC_DOWNLOAD_DONE = 10,
    RC_REQUEST = 12,
    RC_REPLY = 13,
};

enum TwHostingPermission { PERM_READ = 0, PERM_WRITE = 1, PERM_SYNC = 2 };

// Error results of the client's operations; their texts are TwHostingErrorText's.
enum TwHostingError {
    HOSTING_ERR_NO_CALLBACKS = -1,
    HOSTING_ERR_TRANSACTION_RUNNING = -2,
    HOSTING_ERR_EMPTY_URL = -3,
    HOSTING_ERR_EMPTY_MESSAGE = -4,
    HOSTING_ERR_NO_ACTION = -5,
    HOSTING_ERR_NO_FACTORY = -6,
    HOSTING_ERR_NO_ACCOUNT_ID = -7,
    HOSTING_ERR_UNKNOWN_ACCOUNT = -8,
    HOSTING_ERR_SYNC_RUNNING = -9,
    HOSTING_ERR_NOT_CONNECTED = -10,
    HOSTING_ERR_NO_VALID_ACCOUNT = -11,
    HOSTING_ERR_NO_FILES = -12,
    HOSTING_ERR_NO_DOWNLOAD = -13,
    HOSTING_ERR_NOT_ALLOWED = -14,
    HOSTING_ERR_SUSPENDED = -15,
};

// The service's error code for an account over its storage quota.
constexpr int HOSTING_SERVER_ERROR_ACCOUNT_FULL = 507;

using TwHostingCallback = void (*)(TwHostingResult code, unsigned long jobNumber, const wxString& text, void* data);
using TwHostingJobStatusCallback = void (*)(int state, unsigned long jobNumber, const wxString& text, void* data);
