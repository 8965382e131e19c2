#include "TwPhotoFolder.h"

#include "TwAlbumMap.h"
#include "TwDataFolder.h"
#include "TwUtilities.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

void sortByName(std::vector<fs::path>& paths) {
    std::vector<std::pair<wxString, fs::path>> named;
    named.reserve(paths.size());
    for (fs::path& path : paths) named.emplace_back(TwPathToString(path.filename()), std::move(path));
    std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return TwNameLess(a.first, b.first); });
    paths.clear();
    for (auto& entry : named) paths.push_back(std::move(entry.second));
}

}  // namespace

bool TwListPhotoFolder(const fs::path& folder, TwFolderListing& listing, std::string& problem) {
    listing = {};
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        problem = "cannot list " + folder.string() + ": " + ec.message();
        return false;
    }
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            problem = "cannot list " + folder.string() + ": " + ec.message();
            return false;
        }
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (name.empty() || name.front() == '.') continue;
        std::error_code typeError;
        if (it->is_symlink(typeError)) {
            // A link counts when it leads to a photo file; linked folders
            // are not walked.
            if (it->is_regular_file(typeError) && TwUtilities::isAllowedFileType(TwPathToString(path)))
                listing.photos.push_back(path);
        } else if (it->is_directory(typeError)) {
            listing.subFolders.push_back(path);
        } else if (it->is_regular_file(typeError) && TwUtilities::isAllowedFileType(TwPathToString(path))) {
            listing.photos.push_back(path);
        }
    }
    sortByName(listing.photos);
    sortByName(listing.subFolders);
    return true;
}
