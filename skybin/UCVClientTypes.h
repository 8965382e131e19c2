// States, result codes, permissions and callback types of the hosting-service
// client Upcove.
#pragma once

#include <wx/string.h>

enum UCV_CLIENT_STATE {
    CS_IDLE = 0,       // not logged in
    CS_LOGIN = 1,      // connect sent
    CS_LOGGED_IN = 2,  // user information arrived
    CS_READY = 3,      // logged in, idle
    CS_DOWNLOAD = 4,   // a download sync runs
    CS_MANIFEST = 5,   // the first manifest page was sent
    CS_UPLOAD = 6,     // uploads run
    CS_CLOSING = 7,    // the close message was sent
};

enum UCV_RESULTCODE {
    // No address to send to, or (at the connect callback) no answer from
    // the service at all: it could not be reached.
    RC_NOT_CONNECTED = -10,
    RC_OK = 0,
    RC_DONE = 1,
    RC_PASSTHROUGH = 2,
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

enum UCV_PERMISSION { PERM_READ = 0, PERM_WRITE = 1, PERM_SYNC = 2 };

// Error results of the client's operations (see Upcove::GetErrorText).
enum UCV_ERROR {
    UCV_ERR_NO_CALLBACKS = -1,
    UCV_ERR_TRANSACTION_RUNNING = -2,
    UCV_ERR_EMPTY_URL = -3,
    UCV_ERR_EMPTY_MESSAGE = -4,
    UCV_ERR_NO_ACTION = -5,
    UCV_ERR_NO_FACTORY = -6,
    UCV_ERR_NO_ACCOUNT_ID = -7,
    UCV_ERR_UNKNOWN_ACCOUNT = -8,
    UCV_ERR_SYNC_RUNNING = -9,
    UCV_ERR_NOT_CONNECTED = -10,
    UCV_ERR_NO_VALID_ACCOUNT = -11,
    UCV_ERR_NO_FILES = -12,
    UCV_ERR_NO_DOWNLOAD = -13,
    UCV_ERR_NOT_ALLOWED = -14,
    UCV_ERR_SUSPENDED = -15,
};

// The service's error code for an account over its storage quota.
constexpr int UCV_SERVER_ERROR_ACCOUNT_FULL = 507;

using UCVCallback = void (*)(UCV_RESULTCODE code, unsigned long jobNumber, const wxString& text, void* data);
using UCVJobStatusCallback = void (*)(int state, unsigned long jobNumber, const wxString& text, void* data);
