// URL building and percent-encoding of the command base.
#include "TwTransferCommand.h"

#include <cstdio>
#include <cstring>

namespace {

bool IsAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHex(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Percent-encodes the UTF-8 bytes of `text`, keeping ASCII letters, digits
// and the characters of `keep`; with keepEscapes an existing "%XX" stays.
wxString Encode(const wxString& text, const char* keep, bool keepEscapes) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const std::string bytes(utf8.data(), utf8.length());
    std::string out;
    out.reserve(bytes.size() * 3);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const bool escaped = keepEscapes && c == '%' && i + 2 < bytes.size() &&
                             IsHex(static_cast<unsigned char>(bytes[i + 1])) &&
                             IsHex(static_cast<unsigned char>(bytes[i + 2]));
        if (IsAsciiAlnum(c) || (c != 0 && std::strchr(keep, c)) || escaped) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return wxString::FromUTF8(out.data(), out.size());
}

}  // namespace

wxString TwTransferCommand::UrlEncodePath(const wxString& text) { return Encode(text, "./_~", true); }

wxString TwTransferCommand::UrlEncodeText(const wxString& text) { return Encode(text, "", false); }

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
