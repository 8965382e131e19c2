// Engine-wide settings every command applies to its libcurl handle.
#pragma once

#include <wx/string.h>

#include <string>

struct TwTransferSettings {
    std::string userAgent;  // empty: the default agent
    wxString caFile;  // CA bundle trusted for TLS; empty: the system store
    wxString knownHostsFile;  // SSH host keys; empty: the data folder's known_hosts
    long connectTimeoutSec = 30;
    // A transfer slower than lowSpeedLimit bytes/s for lowSpeedTimeSec ends
    // with a time-out instead of blocking its worker.
    long lowSpeedLimit = 1;
    long lowSpeedTimeSec = 30;
};
