/*
 * Reduces an address to a comparable origin string that both predicates rely on. An address is a
 * web address when it has an origin, and two addresses match only when both have one and the
 * strings are equal.
 */
#include "TwUrlOrigin.h"

wxString TwOriginOf(const wxString& url) {
    const int schemeEnd = url.Find("://");
    if (schemeEnd == wxNOT_FOUND) return {};
    const wxString scheme = url.Left(static_cast<size_t>(schemeEnd)).Lower();
    if (scheme != "http" && scheme != "https") return {};
    const size_t start = static_cast<size_t>(schemeEnd) + 3;
    size_t end = url.find_first_of("/?#", start);
    if (end == wxString::npos) end = url.length();
    wxString authority = url.Mid(start, end - start);
    // User information never decides the host.
    const int at = authority.Find('@', true);
    if (at != wxNOT_FOUND) authority = authority.Mid(static_cast<size_t>(at) + 1);
    authority.MakeLower();
    if (authority.empty() || authority.StartsWith(":")) return {};
    const bool bracketed = authority.StartsWith("[");
    const int colon = authority.Find(':', true);
    const int bracketEnd = authority.Find(']', true);
    // A colon inside brackets belongs to an IPv6 address: "[::1]" gets ":80" added, while
    // "[::1]:8080" keeps its port.
    const bool hasPort = colon != wxNOT_FOUND && (!bracketed || colon > bracketEnd);
    if (!hasPort) authority += scheme == "https" ? ":443" : ":80";
    return scheme + "://" + authority;
}

bool TwIsWebUrl(const wxString& url) { return !TwOriginOf(url).empty(); }

bool TwSameOrigin(const wxString& a, const wxString& b) {
    const wxString origin = TwOriginOf(a);
    return !origin.empty() && origin == TwOriginOf(b);
}
