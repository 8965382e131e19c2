// The manifest a publish leaves in the server's folder
// (".folioset-manifest.json"): every file it put there with its size and
// MD5 digest. The next publish reads it to send only what changed and to
// remove only what it put there itself.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct TwSiteFile {
    std::uintmax_t size = 0;
    std::string md5;  // 32 lower-case hex digits

    bool operator==(const TwSiteFile&) const = default;
};

class TwSiteManifest {
public:
    static constexpr const char* kFileName = ".folioset-manifest.json";
    // More than this is no manifest of a four-page site.
    static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;

    // Relative paths ("images/a.jpg") and what they hold, in path order.
    std::map<wxString, TwSiteFile> files;

    // None when `text` is not a whole, well-formed manifest: anything odd
    // (bad JSON, a path that leaves the folder, a bad digest) means none.
    static std::optional<TwSiteManifest> parse(std::string_view text);
    std::string toJson() const;

    // Every file below `folder` (hidden entries and symbolic links left
    // out, links never followed) with its size and digest; none with the
    // reason in `error` when a file cannot be read or has a name that
    // cannot be sent to a server.
    static std::optional<TwSiteManifest> ofFolder(const wxString& folder, wxString* error);

    // A relative path that may name a file on a server: parts that are not
    // empty, ".", "..", and no control characters or backslashes.
    static bool isSafePath(const wxString& path);

    bool operator==(const TwSiteManifest&) const = default;
};
