/*
 * Walks what the user offered through a single Finder that collects photo paths and refusals;
 * TwFindOfferedPhotoFiles feeds it every item in turn and then takes the result. Folders are read
 * recursively, each folder's photos before its subfolders, both sorted, and a set of normalised
 * paths keeps a photo reached twice at its first place.
 */
#include "TwOfferedPhotoFiles.h"

#include "TwDataFolder.h"
#include "TwUtilities.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A leading dot counts as hidden; this only filters entries found inside folders, not items
// offered directly.
bool isHidden(const fs::path& path) { return path.filename().string().starts_with('.'); }

bool isPhotoType(const fs::path& path) { return TwUtilities::isAllowedFileType(TwPathToString(path)); }

class Finder {
public:
    void offer(const fs::path& item) {
        std::error_code ec;
        // With the error code an unreadable item does not throw: is_directory returns false and
        // the item is judged as a file.
        if (fs::is_directory(item, ec)) addFolder(item);
        else if (isPhotoType(item)) addPhoto(item);
        else m_found.refused.push_back({item, TwRefusalReason::NotPhotoType, {}});
    }
    TwOfferedPhotoFiles take() { return std::move(m_found); }

private:
    void addPhoto(const fs::path& file) {
        // Paths are compared after lexically_normal, so "a/./b.jpg" and "a/b.jpg" are one photo;
        // the path first seen is the one kept.
        if (m_seen.insert(file.lexically_normal()).second) m_found.photos.push_back(file);
    }

    // Files of other types inside a folder were not offered as photos (side
    // files, notes): they are passed over without a word.
    void addFolder(const fs::path& folder) {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec) {
            m_found.refused.push_back({folder, TwRefusalReason::Other, "the folder cannot be read"});
            return;
        }
        std::vector<fs::path> files, folders;
        for (const fs::directory_iterator end; it != end; it.increment(ec)) {
            const fs::path path = it->path();
            if (isHidden(path)) continue;
            std::error_code typeError;
            // symlink_status looks at the entry itself, so a link to a folder is never descended
            // into, while a link to a photo file passes is_regular_file, which follows links.
            const fs::file_status link = it->symlink_status(typeError);
            if (fs::is_directory(link)) folders.push_back(path);
            else if (it->is_regular_file(typeError) && isPhotoType(path)) files.push_back(path);
        }
        // All entries share one parent folder, so sorting the paths puts them in name order.
        std::sort(files.begin(), files.end());
        std::sort(folders.begin(), folders.end());
        for (const fs::path& file : files) addPhoto(file);
        for (const fs::path& sub : folders) addFolder(sub);
    }

    TwOfferedPhotoFiles m_found;
    std::set<fs::path> m_seen;
};

}  // namespace

TwOfferedPhotoFiles TwFindOfferedPhotoFiles(const std::vector<fs::path>& offered) {
    Finder finder;
    for (const fs::path& item : offered) finder.offer(item);
    return finder.take();
}
