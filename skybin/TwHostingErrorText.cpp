/*
 * Maps each negative result code of the client to its message through one switch, with each text
 * passed through wxWidgets' _() so the active catalog translates it when it is asked for. Any code
 * without a case, including zero and positive values, falls to the generic "No error description
 * available." text, so a new error constant needs its own case here or callers will show only that
 * text.
 */
#include "TwHostingErrorText.h"

#include "TwHostingTypes.h"

#include <wx/intl.h>

// Returns by value, so each caller gets its own wxString; each call costs one switch and one
// catalog lookup.
wxString TwHostingErrorText(int code) {
    switch (code) {
    case HOSTING_ERR_NO_CALLBACKS: return _("Callback functions have not been set, call SetCallbacks() first.");
    case HOSTING_ERR_TRANSACTION_RUNNING: return _("Can't connect when a transaction is in progress.");
    case HOSTING_ERR_EMPTY_URL: return _("Can't connect when the url is empty.");
    case HOSTING_ERR_EMPTY_MESSAGE: return _("Can't send an empty message to a server.");
    case HOSTING_ERR_NO_ACTION:
        return _("The list of action urls doesn't contain an entry for the message id to send.");
    case HOSTING_ERR_NO_FACTORY: return _("No instance of internal object MessageFactory available.");
    case HOSTING_ERR_NO_ACCOUNT_ID: return _("Account ID is not set.");
    case HOSTING_ERR_UNKNOWN_ACCOUNT:
        return _("Account ID is not found in the list of valid account ID that the server sent us.");
    case HOSTING_ERR_SYNC_RUNNING: return _("Can't start new transaction when previous transaction is in progress.");
    case HOSTING_ERR_NOT_CONNECTED: return _("Action can not complete because there is no connection established.");
    case HOSTING_ERR_NO_VALID_ACCOUNT: return _("Action can't complete because there is no valid account id selected.");
    case HOSTING_ERR_NO_FILES: return _("No files selected for a sync operation.");
    case HOSTING_ERR_NO_DOWNLOAD:
        return _("No response recieved from the server on a file or folder download manifest request.");
    case HOSTING_ERR_NOT_ALLOWED:
        return _("Skybin doesn't allow the requested operation on the file or folder you have selected.");
    case HOSTING_ERR_SUSPENDED: return _("The selected account has \"Suspended\" status.");
    default: return _("No error description available.");
    }
}
