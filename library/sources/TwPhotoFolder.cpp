#include "TwPhotoFolder.h"

#include "TwUtilities.h"

#include <algorithm>
#include <string>

namespace fs = std::filesystem;

namespace {

// Folders hold thousands of photos: names are compared by their bytes with
// ASCII letters folded, which orders them as TwNameLess does for the
// names cameras and people give files.
std::string foldedName(const std::string& name) {
    std::string folded = name;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

void sortByName(std::vector<fs::path>& paths) {
    std::vector<std::pair<std::string, fs::path>> named;
    named.reserve(paths.size());
    for (fs::path& path : paths) named.emplace_back(foldedName(path.filename().native()), std::move(path));
    std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.native() < b.second.native();
    });
    paths.clear();
    for (auto& entry : named) paths.push_back(std::move(entry.second));
}

bool isPhotoName(const std::string& name) { return TwUtilities::isAllowedFileType(wxString::FromUTF8(name)); }

}  // namespace

std::error_code TwListPhotoFolder(const fs::path& folder, TwFolderListing& listing) {
    listing = {};
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return ec;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return ec;
        const fs::path& path = it->path();
        const std::string name = path.filename().native();
        if (name.empty() || name.front() == '.') continue;
        std::error_code typeError;
        if (it->is_symlink(typeError)) {
            // Links count by what they lead to; the walk decides which
            // linked folders it enters.
            if (it->is_directory(typeError)) listing.linkedFolders.push_back(path);
            else if (it->is_regular_file(typeError) && isPhotoName(name)) listing.photos.push_back(path);
        } else if (it->is_directory(typeError)) {
            listing.subFolders.push_back(path);
        } else if (it->is_regular_file(typeError) && isPhotoName(name)) {
            listing.photos.push_back(path);
        }
    }
    sortByName(listing.photos);
    sortByName(listing.subFolders);
    sortByName(listing.linkedFolders);
    return {};
}
