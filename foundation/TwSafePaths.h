// Rules for names and paths that come from outside or from stored files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A name that becomes one local path component: not empty, not "." or "..",
// no "/", "\\" or NUL.
bool TwIsSinglePathComponent(std::string_view name);

// True when child lies strictly inside parent, both lexically (after
// normalisation) and after resolving symbolic links of what exists.
bool TwIsStrictlyInside(const std::filesystem::path& child, const std::filesystem::path& parent);

// Deletes a file or folder tree, but only when it lies strictly inside the
// data folder's Sites/, Photo Library/, temp/ or resources/. Links are
// removed, never followed. Returns false (and deletes nothing) otherwise.
bool TwRemoveTreeInsideDataFolder(const std::filesystem::path& target, std::string* error = nullptr);

// Copies a folder tree, skipping symbolic links. Existing files are replaced.
bool TwCopyTreeSkippingLinks(const std::filesystem::path& from, const std::filesystem::path& to,
                             std::string* error = nullptr);
