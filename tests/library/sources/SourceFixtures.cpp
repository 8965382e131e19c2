/*
 * Builds the inputs the source readers are tested against and flattens their output so it can be
 * compared. touch makes small photo files, catalogueXml returns property-list text that mixes the
 * keys a reader needs with look-alike keys it must skip, and writeShotwellDatabase fills a new
 * SQLite file with photo, event and tag rows. thumbId gives the id form used in tag lists and
 * thumbnail names. describe walks a tree depth first into indented lines built by describePhotos,
 * while albumNames and album look only at the root's direct children.
 */
#include "SourceFixtures.h"

#include "TestSupport.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace fs = std::filesystem;

namespace source_fixtures {

// Parent folders are made first, so callers may name files in folders that do not exist yet.
void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    testing_support::writeFile(file, "photo");
}

namespace {

// Only & and < are replaced, the two characters that cannot appear raw in element text; each input
// character is looked at once, so an & produced here is never escaped a second time.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else out += c;
    }
    return out;
}

}  // namespace

// Albums come before the master image list; album keys, photo keys and media types are written
// unescaped, so callers pass plain text for them.
std::string catalogueXml(const std::vector<CataloguePhoto>& photos, const std::vector<CatalogueAlbum>& albums) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "\t<key>Application Version</key>\n\t<string>9.6</string>\n"
        "\t<key>List of Albums</key>\n\t<array>\n";
    for (const CatalogueAlbum& album : albums) {
        // idElement is inserted as a whole element, so a test chooses its type, such as integer or
        // string.
        xml += "\t\t<dict>\n\t\t\t<key>AlbumId</key>" + album.idElement + "\n";
        xml += "\t\t\t<key>AlbumName</key><string>" + escaped(album.name) + "</string>\n";
        // A nested AlbumName with another value: a reader that takes the first AlbumName found
        // anywhere in the album gets "not this".
        xml += "\t\t\t<key>Filter</key><dict><key>AlbumName</key><string>not this</string></dict>\n";
        xml += "\t\t\t<key>KeyList</key>\n\t\t\t<array>\n";
        for (const std::string& key : album.keys) xml += "\t\t\t\t<string>" + key + "</string>\n";
        // PhotoCount always equals the number of keys written.
        xml += "\t\t\t</array>\n\t\t\t<key>PhotoCount</key><integer>" + std::to_string(album.keys.size()) +
               "</integer>\n\t\t</dict>\n";
    }
    // Rolls carry a KeyList of their own, which must not be read as an album.
    xml += "\t</array>\n\t<key>List of Rolls</key>\n\t<array><dict><key>KeyList</key><array><string>1</string>"
           "</array></dict></array>\n\t<key>Master Image List</key>\n\t<dict>\n";
    for (const CataloguePhoto& photo : photos) {
        xml += "\t\t<key>" + photo.key + "</key>\n\t\t<dict>\n";
        xml += "\t\t\t<key>Caption</key><string>IMG</string>\n";
        // Every photo gets the same date.
        xml += "\t\t\t<key>DateAsTimerInterval</key><real>290000000.0</real>\n";
        xml += "\t\t\t<key>ImagePath</key><string>" + escaped(photo.imagePath) + "</string>\n";
        xml += "\t\t\t<key>MediaType</key><string>" + photo.mediaType + "</string>\n";
        // The ThumbPath key is left out entirely when thumbPath is empty.
        if (!photo.thumbPath.empty())
            xml += "\t\t\t<key>ThumbPath</key><string>" + escaped(photo.thumbPath) + "</string>\n";
        // A Keywords array holding the text "ImagePath", which a reader that matches text instead
        // of keys would take for the path key.
        xml += "\t\t\t<key>Keywords</key><array><string>ImagePath</string></array>\n\t\t</dict>\n";
    }
    xml += "\t</dict>\n\t<key>Major Version</key><integer>2</integer>\n</dict>\n</plist>\n";
    return xml;
}

// Lowercase hex, zero-padded to 16 digits: 2 gives "thumb0000000000000002" and 255 gives
// "thumb00000000000000ff"; the 32-byte buffer holds those 21 characters and the terminator.
std::string thumbId(std::int64_t id) {
    char text[32];
    std::snprintf(text, sizeof text, "thumb%016llx", static_cast<unsigned long long>(id));
    return text;
}

void writeShotwellDatabase(const fs::path& file, const std::vector<ShotwellPhoto>& photos,
                           const std::vector<ShotwellEvent>& events, const std::vector<ShotwellTag>& tags) {
    // sqlite3_open creates the file but not its folders.
    fs::create_directories(file.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const auto exec = [db](const std::string& sql) {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    };
    // Only id, filename, event_id, title and exposure_time are filled below; filename is UNIQUE,
    // so two photos with one path make the insert fail.
    exec("CREATE TABLE PhotoTable (id INTEGER PRIMARY KEY, filename TEXT UNIQUE NOT NULL, width INTEGER, "
         "height INTEGER, filesize INTEGER, timestamp INTEGER, exposure_time INTEGER, orientation INTEGER, "
         "original_orientation INTEGER, import_id INTEGER, event_id INTEGER, transformations TEXT, md5 TEXT, "
         "thumbnail_md5 TEXT, exif_md5 TEXT, time_created INTEGER, flags INTEGER DEFAULT 0, rating INTEGER "
         "DEFAULT 0, file_format INTEGER DEFAULT 0, title TEXT, backlinks TEXT, time_reimported INTEGER, "
         "editable_id INTEGER DEFAULT -1, metadata_dirty INTEGER DEFAULT 0, developer TEXT, "
         "develop_shotwell_id INTEGER DEFAULT -1, develop_camera_id INTEGER DEFAULT -1, "
         "develop_embedded_id INTEGER DEFAULT -1, comment TEXT)");
    exec("CREATE TABLE EventTable (id INTEGER PRIMARY KEY, name TEXT, primary_photo_id INTEGER, "
         "time_created INTEGER, primary_source_id TEXT, comment TEXT)");
    // Tag names are UNIQUE as well; the tag id is left for SQLite to assign.
    exec("CREATE TABLE TagTable (id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, photo_id_list TEXT, "
         "time_created INTEGER)");
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO PhotoTable (id, filename, event_id, title, exposure_time) VALUES (?,?,?,?,?)",
                       -1, &statement, nullptr);
    // Every parameter is bound again for each row, so nothing carries over from the row before.
    for (const ShotwellPhoto& photo : photos) {
        sqlite3_bind_int64(statement, 1, photo.id);
        sqlite3_bind_text(statement, 2, photo.filename.c_str(), -1, SQLITE_TRANSIENT);
        // -1 is stored as given, and no event row has that id.
        sqlite3_bind_int64(statement, 3, photo.eventId);
        // An empty title is stored as NULL, not as an empty string.
        if (photo.title.empty()) sqlite3_bind_null(statement, 4);
        else sqlite3_bind_text(statement, 4, photo.title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 5, photo.exposureTime);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        // Reset lets the same prepared statement run again for the next row.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(db, "INSERT INTO EventTable (id, name) VALUES (?,?)", -1, &statement, nullptr);
    for (const ShotwellEvent& event : events) {
        sqlite3_bind_int64(statement, 1, event.id);
        // An empty event name is stored as NULL, which is the unnamed-event case.
        if (event.name.empty()) sqlite3_bind_null(statement, 2);
        else sqlite3_bind_text(statement, 2, event.name.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(db, "INSERT INTO TagTable (name, photo_id_list) VALUES (?,?)", -1, &statement, nullptr);
    for (const ShotwellTag& tag : tags) {
        sqlite3_bind_text(statement, 1, tag.name.c_str(), -1, SQLITE_TRANSIENT);
        // The id list is stored verbatim, with any video entries or malformed ids it holds.
        sqlite3_bind_text(statement, 2, tag.photoIdList.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    // No transaction is opened, so each insert was committed on its own before the close.
    sqlite3_close(db);
}

// Joins "UID filename" pairs with ", ", for example "shotwell0 p3.jpg, shotwell2 p1.jpg"; only the
// last path component of each file is kept.
std::string describePhotos(const TwPhotoList& photos) {
    std::string text;
    for (std::size_t i = 0; i < photos.size(); ++i) {
        if (i) text += ", ";
        text += std::string(photos[i].UID().utf8_str()) + " " + fs::path(photos[i].fullSizePath).filename().string();
    }
    return text;
}

namespace {

// Depth first: a node's line comes before its children's lines, and each level is indented two
// more spaces than its parent.
void describeInto(const TwPhotoLibraryTreeNode& node, const std::string& indent, std::vector<std::string>& lines) {
    std::string line = indent + std::string(node.name.utf8_str());
    // The image appears in brackets only when it is set, as in "Sailing [photo.tiff]: ...".
    if (!node.image.empty()) line += " [" + node.image + "]";
    line += ": " + describePhotos(node.dataPointer);
    lines.push_back(line);
    for (const auto& child : node.children) describeInto(*child, indent + "  ", lines);
}

}  // namespace

std::vector<std::string> describe(const TwPhotoLibraryTreeNode& root) {
    std::vector<std::string> lines;
    describeInto(root, "", lines);
    return lines;
}

// Direct children only; deeper rows are not listed.
std::vector<std::string> albumNames(const TwPhotoLibraryTreeNode& root) {
    std::vector<std::string> names;
    for (const auto& child : root.children) names.emplace_back(child->name.utf8_str());
    return names;
}

// Returns the first direct child whose name matches exactly after UTF-8 conversion, or nullptr
// when none does; deeper rows are not searched.
const TwPhotoLibraryTreeNode* album(const TwPhotoLibraryTreeNode& root, const std::string& name) {
    for (const auto& child : root.children)
        if (child->name == wxString::FromUTF8(name)) return child.get();
    return nullptr;
}

}  // namespace source_fixtures
