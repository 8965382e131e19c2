/*
 * Percent-encodes UTF-8 bytes for URLs. The wxString overload converts its text to UTF-8, calls
 * the byte version and converts the result back. Since the result is pure ASCII, that last
 * conversion loses nothing.
 */
#include "TwPercentEncoding.h"

namespace {

bool isAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isHex(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::string TwPercentEncode(const std::string& utf8, std::string_view keep, bool keepEscapes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size() * 3);
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // A "%" counts as an existing escape only when two hex digits follow it. With keepEscapes,
        // "%41" stays as it is, but "%4" at the end becomes "%254".
        const bool escaped = keepEscapes && c == '%' && i + 2 < utf8.size() &&
                             isHex(static_cast<unsigned char>(utf8[i + 1])) &&
                             isHex(static_cast<unsigned char>(utf8[i + 2]));
        // A NUL byte is always encoded as "%00", even if keep contains NUL. A space gives "%20"
        // (0x20 split into 2 and 0), and "é" gives "%C3%A9".
        if (isAsciiAlnum(c) || (c != 0 && keep.find(static_cast<char>(c)) != std::string_view::npos) || escaped) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

wxString TwPercentEncode(const wxString& text, std::string_view keep, bool keepEscapes) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const std::string out = TwPercentEncode(std::string(utf8.data(), utf8.length()), keep, keepEscapes);
    return wxString::FromUTF8(out.data(), out.size());
}

// Example: "my page/a b.html" becomes "my%20page/a%20b.html".
wxString TwPercentEncodePath(const wxString& path) { return TwPercentEncode(path, "-._~/"); }
