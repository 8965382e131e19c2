/*
 * Treats text as a web address only when it has no whitespace and parses as an http or https URI
 * with a non-empty server.
 */
#include "TwPlatformServices.h"

#include <wx/uri.h>

bool TwIsWebAddress(const wxString& address) {
    if (address.empty() || address.find_first_of(" \t\r\n") != wxString::npos) return false;
    const wxURI uri(address);
    const wxString scheme = uri.GetScheme().Lower();
    return (scheme == "http" || scheme == "https") && uri.HasServer() && !uri.GetServer().empty();
}
