#include "TwHtmlText.h"

#include <string>

wxString TwHtmlEscape(const wxString& text) {
    wxString escaped;
    escaped.reserve(text.length());
    for (const wxUniChar c : text) {
        switch (c.GetValue()) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

wxString TwPercentEncodePath(const wxString& path) {
    static const char* const kHex = "0123456789ABCDEF";
    const std::string bytes(path.utf8_str());
    std::string encoded;
    for (const unsigned char c : bytes) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return wxString::FromUTF8(encoded);
}

namespace {

// Whether position lies between a "<" and its ">" (inside a tag).
bool insideTag(const wxString& text, size_t position) {
    const size_t open = text.rfind('<', position);
    if (open == wxString::npos) return false;
    const size_t close = text.rfind('>', position);
    return close == wxString::npos || close < open;
}

}  // namespace

void TwReplacePlaceholder(wxString& text, const wxString& placeholder, const wxString& value) {
    if (placeholder.empty()) return;
    wxString escaped;
    bool escapedReady = false;
    wxString result;
    size_t from = 0;
    for (size_t at = text.find(placeholder); at != wxString::npos; at = text.find(placeholder, from)) {
        result.append(text, from, at - from);
        if (insideTag(text, at)) {
            if (!escapedReady) {
                escaped = TwHtmlEscape(value);
                escapedReady = true;
            }
            result += escaped;
        } else {
            result += value;
        }
        from = at + placeholder.length();
    }
    if (from == 0) return;
    result.append(text, from, wxString::npos);
    text = std::move(result);
}
