// What a list variant reads from the synchronisation it serves.
#pragma once

#include <wx/string.h>

struct TwSyncSettings {
    wxString localRoot;   // the local folder of an upload, or the target folder of a download
    wxString remoteRoot;  // the remote folder below the account
    bool fullPaths = false;  // a mixed list holds full paths
    wxString archiveExt;     // extension (without dot) that marks archive entries
    bool download = false;   // entries are download entries
};
