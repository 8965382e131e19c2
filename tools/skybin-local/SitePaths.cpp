/*
 * Checks remote path names before they reach the disk: single components are vetted one by one,
 * and whole paths are rebuilt from their non-empty components.
 */
#include "SitePaths.h"

namespace skybin_local {

bool IsSafeComponent(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (const char ch : name) {
        // Cast to unsigned so bytes of UTF-8 names (0x80 and up) pass, instead of being read as
        // negative values below 0x20.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

std::optional<std::string> CleanRelativePath(const std::string& path) {
    std::string out;
    size_t start = 0;
    // The <= lets the segment after the last slash be taken: "/a//b/" yields "", "a", "", "b", "",
    // and only "a" and "b" are kept.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (!part.empty()) {
            if (!IsSafeComponent(part)) return std::nullopt;
            if (!out.empty()) out += '/';
            out += part;
        }
        start = end + 1;
    }
    if (out.size() > 4096) return std::nullopt;
    return out;
}

std::string JoinRelative(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

}  // namespace skybin_local
