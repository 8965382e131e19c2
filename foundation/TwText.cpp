/*
 * Converts wx strings to UTF-8 and takes the text after the last slash.
 */
#include "TwText.h"

std::string TwUtf8(const wxString& text) { return std::string(text.utf8_str()); }

std::string TwLastPathComponent(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // A path ending in "/", such as "a/b/", gives an empty result.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

wxString TwLastPathComponent(const wxString& path) { return path.AfterLast('/'); }
