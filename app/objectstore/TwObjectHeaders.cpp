/*
 * Picks a Content-Type from the last extension of a path through a fixed table, and derives
 * Cache-Control from that type: image types get a day of public caching, and everything else is
 * "no-cache".
 */
#include "TwObjectHeaders.h"

#include <map>

namespace {

const std::map<wxString, std::string>& types() {
    // Built once on first use; keys are lower-case extensions without the dot.
    static const std::map<wxString, std::string> table = {
        {"html", "text/html; charset=utf-8"}, {"htm", "text/html; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},   {"js", "text/javascript; charset=utf-8"},
        {"json", "application/json"},         {"xml", "application/xml"},
        {"txt", "text/plain; charset=utf-8"}, {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},               {"png", "image/png"},
        {"gif", "image/gif"},                 {"webp", "image/webp"},
        {"avif", "image/avif"},               {"svg", "image/svg+xml"},
        {"ico", "image/x-icon"},              {"woff", "font/woff"},
        {"woff2", "font/woff2"},              {"ttf", "font/ttf"},
        {"pdf", "application/pdf"},
    };
    return table;
}

// Only the last path segment is looked at, so a dot in a folder name does not count: "a.b/readme"
// has no extension, and "x/Photo.JPG" gives "jpg".
wxString extensionOf(const wxString& path) {
    const wxString name = path.AfterLast('/');
    return name.Contains(".") ? name.AfterLast('.').Lower() : wxString();
}

}  // namespace

namespace TwObjectHeaders {

std::string contentType(const wxString& path) {
    const auto found = types().find(extensionOf(path));
    // An unknown or missing extension falls back to application/octet-stream.
    return found == types().end() ? "application/octet-stream" : found->second;
}

std::string cacheControl(const wxString& path) {
    // rfind at position 0 is a prefix test, so "image/svg+xml" is cached for a day too.
    return contentType(path).rfind("image/", 0) == 0 ? "public, max-age=86400" : kRevalidate;
}

}  // namespace TwObjectHeaders
