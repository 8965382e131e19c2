// Photo folders on disk: the photos of one folder and its sub-folders, as
// the Pictures and booth sources list them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct TwFolderListing {
    std::vector<std::filesystem::path> photos;      // sorted by name
    std::vector<std::filesystem::path> subFolders;  // sorted by name; links not followed
};

// The regular files with an accepted photo extension and the folders of
// one folder, hidden entries left out. False (with why) when the folder
// cannot be listed.
bool TwListPhotoFolder(const std::filesystem::path& folder, TwFolderListing& listing, std::string& problem);
