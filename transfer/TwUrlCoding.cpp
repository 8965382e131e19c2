// URL building and percent-encoding of the command base.
#include "TwPercentEncoding.h"
#include "TwTransferCommand.h"


wxString TwTransferCommand::UrlEncodePath(const wxString& text) { return TwPercentEncode(text, "./_~", true); }

wxString TwTransferCommand::UrlEncodeText(const wxString& text) { return TwPercentEncode(text, ""); }

// Only seven characters that would break the user-info part of a URL are escaped; everything else
// passes as is, e.g. "a@b:c" becomes "a%40b%3Ac".
wxString TwTransferCommand::UrlEncodeCredential(const wxString& text) {
    wxString out;
    for (const wxUniChar c : text) {
        switch (static_cast<wxChar>(c)) {
            case '!': out += "%21"; break;
            case '#': out += "%23"; break;
            case '%': out += "%25"; break;
            case '/': out += "%2F"; break;
            case ':': out += "%3A"; break;
            case '?': out += "%3F"; break;
            case '@': out += "%40"; break;
            default: out += c; break;
        }
    }
    return out;
}

wxString TwTransferCommand::BuildUrl(const wxString& url) {
    const size_t schemeEnd = url.find("://");
    // Without "://" there is no scheme, and the authority starts at index 0.
    const size_t authorityStart = schemeEnd == wxString::npos ? 0 : schemeEnd + 3;
    const wxString scheme = schemeEnd == wxString::npos ? wxString() : url.substr(0, schemeEnd);
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == wxString::npos) authorityEnd = url.length();
    wxString result = scheme.empty() ? wxString() : scheme + "://";
    result += url.substr(authorityStart, authorityEnd - authorityStart);

    wxString rest = url.substr(authorityEnd);
    const size_t fragment = rest.find('#');
    if (fragment != wxString::npos) rest = rest.substr(0, fragment);
    wxString query;
    // Only schemes starting with "http" split off a query; for others a '?' stays in the path and
    // is encoded with it.
    if (scheme.Lower().StartsWith("http")) {
        const size_t mark = rest.find('?');
        if (mark != wxString::npos) {
            query = rest.substr(mark + 1);
            rest = rest.substr(0, mark);
        }
    }
    if (rest.StartsWith("/")) result += "/" + UrlEncodePath(rest.substr(1));
    if (!query.empty()) result += "?" + query;
    return result;
}
