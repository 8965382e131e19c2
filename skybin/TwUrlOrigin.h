// Which addresses may receive the user's credentials and be used at all:
// only http and https addresses are followed, and credentials go only to the
// origin (scheme, host and port) of the service's base address.
#pragma once

#include <wx/string.h>

// "scheme://host:port" in lower case with the default port filled in; empty
// when the address is not an http or https address with a host.
wxString TwOriginOf(const wxString& url);
bool TwIsWebUrl(const wxString& url);
bool TwSameOrigin(const wxString& a, const wxString& b);
