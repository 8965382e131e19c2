// Remote paths from protocol messages, checked before they touch the disk.
#pragma once

#include <optional>
#include <string>

namespace skybin_local {

// A name that is one path component: not empty, not "." or "..", no "/",
// "\\", NUL or other control characters.
bool IsSafeComponent(const std::string& name);

// "/a//b/" -> "a/b"; "" and "/" -> "" (the site's root). Nothing when a
// component is unsafe (for instance "..").
std::optional<std::string> CleanRelativePath(const std::string& path);

// `folder` and `name` joined ("a/b" + "c.txt" -> "a/b/c.txt").
std::string JoinRelative(const std::string& folder, const std::string& name);

}  // namespace skybin_local
