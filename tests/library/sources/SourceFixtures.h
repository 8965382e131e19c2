// Photo sources made by the tests: catalogues written as XML, photo.db
// files built with SQLite, folders of small files; and a flat view of a
// source's tree to compare against.
#pragma once

#include "TwPhotoLibraryTreeNode.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace source_fixtures {

// Writes a few bytes (the readers never open photos).
void touch(const std::filesystem::path& file);

struct CataloguePhoto {
    std::string key;
    std::string mediaType;
    std::string imagePath;
    std::string thumbPath;  // empty: none
};

struct CatalogueAlbum {
    std::string name;
    std::string idElement;  // "<integer>999000</integer>", "<string>7</string>", ...
    std::vector<std::string> keys;
};

// A property list with the two keys the readers use (albums written first,
// as the photo application does) among keys they skip.
std::string catalogueXml(const std::vector<CataloguePhoto>& photos, const std::vector<CatalogueAlbum>& albums);

struct ShotwellPhoto {
    std::int64_t id;
    std::string filename;
    std::int64_t eventId;  // -1: none
    std::string title;
    std::int64_t exposureTime;
};
struct ShotwellEvent {
    std::int64_t id;
    std::string name;  // empty: NULL
};
struct ShotwellTag {
    std::string name;
    std::string photoIdList;
};
void writeShotwellDatabase(const std::filesystem::path& file, const std::vector<ShotwellPhoto>& photos,
                           const std::vector<ShotwellEvent>& events, const std::vector<ShotwellTag>& tags);
// "thumb" followed by the id as 16 hex digits.
std::string thumbId(std::int64_t id);

// One line per row, children indented: "NAME [icon] n=3: UID file, ..."
// with file names only.
std::vector<std::string> describe(const TwPhotoLibraryTreeNode& root);
std::string describePhotos(const TwPhotoList& photos);
// The names of the root's rows.
std::vector<std::string> albumNames(const TwPhotoLibraryTreeNode& root);
const TwPhotoLibraryTreeNode* album(const TwPhotoLibraryTreeNode& root, const std::string& name);

}  // namespace source_fixtures
