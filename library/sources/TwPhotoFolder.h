// Photo folders on disk: the photos of one folder and its sub-folders, as
// the Pictures and booth sources list them.
#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

struct TwFolderListing {
    std::vector<std::filesystem::path> photos;         // sorted by name; links to photo files count
    std::vector<std::filesystem::path> subFolders;     // sorted by name; real folders only
    std::vector<std::filesystem::path> linkedFolders;  // sorted by name; links that lead to a folder
};

// The regular files with an accepted photo extension and the folders of
// one folder, hidden entries left out. The error when the folder cannot be
// listed.
std::error_code TwListPhotoFolder(const std::filesystem::path& folder, TwFolderListing& listing);
