/*
 * Generates the sources benchmark's input. writePicturesFolder fills a folder tree with one-byte
 * photo files. writeCatalogue writes a photo-library plist in which the album KeyLists refer to
 * keys of the master image list that follows them. Each entry's text is derived only from its key,
 * so the same target size always gives the same file.
 */
#include "SourcesBenchInput.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

void writePicturesFolder(const fs::path& folder, std::size_t count) {
    fs::create_directories(folder);
    // With 20,000 files, top is 5,000: files 0 to 4,999 sit in the folder itself, and 5,000 to
    // 19,999 go to "Album 0" to "Album 14".
    const std::size_t top = count / 4;
    for (std::size_t i = 0; i < count; ++i) {
        fs::path dir = folder;
        if (i >= top) dir /= "Album " + std::to_string((i - top) / 1000);
        // Each album folder is created at its first file, at i = top, top + 1000, and so on. Later
        // files reuse it.
        if ((i < top && i == 0) || (i >= top && (i - top) % 1000 == 0)) fs::create_directories(dir);
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%06zu.jpg", i);
        // The content is the single byte "x". Only names and the tree's shape are being exercised.
        std::ofstream(dir / name) << "x";
    }
}

namespace {

// One master-list entry as the photo application writes it (about 900 bytes).
std::string photoEntry(std::size_t key) {
    // snprintf cuts the entry short if it grows past this buffer.
    char entry[2048];
    // The key fills the caption, the GUID's hex parts, the roll and the file names. The date
    // folders use key % 12 + 1 as the month and key % 28 + 1 as the day. Every key with key % 50
    // == 49 (49, 99, ...) is a Movie.
    std::snprintf(entry, sizeof entry,
                  "\t\t<key>%zu</key>\n\t\t<dict>\n"
                  "\t\t\t<key>Caption</key>\n\t\t\t<string>IMG_%06zu</string>\n"
                  "\t\t\t<key>Comment</key>\n\t\t\t<string></string>\n"
                  "\t\t\t<key>GUID</key>\n\t\t\t<string>%08zX-4E2B-4C3A-9F1D-%012zX</string>\n"
                  "\t\t\t<key>Roll</key>\n\t\t\t<integer>%zu</integer>\n"
                  "\t\t\t<key>Rating</key>\n\t\t\t<integer>0</integer>\n"
                  "\t\t\t<key>ImagePath</key>\n\t\t\t<string>/home/user/Pictures/iPhoto Library/Masters/2011/"
                  "%02zu/%02zu/20110512-101010/IMG_%06zu.JPG</string>\n"
                  "\t\t\t<key>MediaType</key>\n\t\t\t<string>%s</string>\n"
                  "\t\t\t<key>ModDateAsTimerInterval</key>\n\t\t\t<real>327060610.000000</real>\n"
                  "\t\t\t<key>DateAsTimerInterval</key>\n\t\t\t<real>327060610.000000</real>\n"
                  "\t\t\t<key>DateAsTimerIntervalGMT</key>\n\t\t\t<real>327053410.000000</real>\n"
                  "\t\t\t<key>MetaModDateAsTimerInterval</key>\n\t\t\t<real>327060611.445690</real>\n"
                  "\t\t\t<key>ThumbPath</key>\n\t\t\t<string>/home/user/Pictures/iPhoto Library/Thumbnails/2011/"
                  "%02zu/%02zu/20110512-101010/IMG_%06zu.jpg</string>\n"
                  "\t\t\t<key>ImageType</key>\n\t\t\t<string>JPEG</string>\n"
                  "\t\t\t<key>Aspect Ratio</key>\n\t\t\t<real>1.333333</real>\n"
                  "\t\t\t<key>latitude</key>\n\t\t\t<real>52.520008</real>\n"
                  "\t\t\t<key>longitude</key>\n\t\t\t<real>13.404954</real>\n"
                  "\t\t</dict>\n",
                  key, key, key, key, key / 100, key % 12 + 1, key % 28 + 1, key, key % 50 == 49 ? "Movie" : "Image",
                  key % 12 + 1, key % 28 + 1, key);
    return entry;
}

// KeyList lists the count consecutive keys starting at first, and PhotoCount repeats count.
void writeAlbum(std::ofstream& out, long id, const std::string& name, std::size_t first, std::size_t count) {
    out << "\t\t<dict>\n\t\t\t<key>AlbumId</key>\n\t\t\t<integer>" << id << "</integer>\n"
        << "\t\t\t<key>AlbumName</key>\n\t\t\t<string>" << name << "</string>\n"
        << "\t\t\t<key>Album Type</key>\n\t\t\t<string>Regular</string>\n"
        << "\t\t\t<key>GUID</key>\n\t\t\t<string>album-" << id << "</string>\n"
        << "\t\t\t<key>KeyList</key>\n\t\t\t<array>\n";
    for (std::size_t key = first; key < first + count; ++key) out << "\t\t\t\t<string>" << key << "</string>\n";
    out << "\t\t\t</array>\n\t\t\t<key>PhotoCount</key>\n\t\t\t<integer>" << count << "</integer>\n\t\t</dict>\n";
}

}  // namespace

std::size_t writeCatalogue(const fs::path& file, std::size_t targetBytes) {
    // One photo costs one master entry plus about 60 bytes for its line in the "Photos" album. A
    // six-digit sample key stands in for the typical entry. With entries near 900 bytes, 150 MiB
    // gives about 163,840 photos.
    const std::size_t photos = targetBytes / (photoEntry(100000).size() + 60);
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "\t<key>Application Version</key>\n\t<string>9.6.1 (9.6.1)</string>\n"
           "\t<key>List of Albums</key>\n\t<array>\n";
    // "Photos" lists every key, "Last 12 Months" the last tenth and "Last Import" the last 200.
    writeAlbum(out, 999000, "Photos", 0, photos);
    writeAlbum(out, 1, "Last 12 Months", photos - photos / 10, photos / 10);
    writeAlbum(out, 2, "Last Import", photos - 200, 200);
    // The 200 numbered albums cover keys 0 to 99,999 in blocks of 500. They name only existing
    // entries when photos is at least 100,000.
    for (long album = 0; album < 200; ++album)
        writeAlbum(out, 100 + album, "Album " + std::to_string(album), static_cast<std::size_t>(album) * 500, 500);
    out << "\t</array>\n\t<key>Master Image List</key>\n\t<dict>\n";
    // The master list follows the albums in ascending key order.
    for (std::size_t key = 0; key < photos; ++key) out << photoEntry(key);
    out << "\t</dict>\n\t<key>Major Version</key>\n\t<integer>2</integer>\n</dict>\n</plist>\n";
    return photos;
}
