/*
 * Builds a photo source's tree from one of the two catalogues, and finds the professional
 * library's catalogue in a Pictures folder. read streams the file through TwParseCatalogue into a
 * Collector. The Collector numbers photo keys as they are met, stores image entries in a
 * TwAlbumMap and holds albums until the end. After a full parse in which both lists were seen,
 * resolve turns each album's keys into store positions and the map builds the tree. Cancellation
 * is checked after every entry and every resolved album.
 */
#include "TwCatalogueReader.h"

#include "TwAlbumMap.h"
#include "TwCatalogueParser.h"

#include <wx/translation.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// "AlbumId" is written as an integer, sometimes as a string holding one.
bool isMasterAlbumId(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) text.remove_suffix(1);
    // After trimming spaces, tabs and newlines, the whole text must parse as one number: " 999000
    // " matches, while "999000x" and an empty text do not.
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() &&
           value == TwCatalogueReader::kMasterAlbumId;
}

// Only a path starting with '/' counts as full; a relative or empty path is ignored.
bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// Collects photos and albums while the file streams by. Albums may come
// before the photos they list, so keys are numbered as they are met and
// the albums resolved at the end.
class Collector : public TwCatalogueHandler {
public:
    Collector(TwPhotoSourceKind kind, const TwCancelCheck& cancelled) : m_kind(kind), m_map(kind), m_cancelled(cancelled) {}

    bool photo(const TwCataloguePhoto& entry) override {
        // Entries of any other media type are skipped, but cancellation is still checked for them.
        if (entry.mediaType == "Image") {
            // A photo is only where its catalogue says by a full path.
            if (isAbsolute(entry.imagePath)) {
                TwPhotoLibraryRef ref;
                ref.fullSizePath = entry.imagePath;
                if (isAbsolute(entry.thumbPath)) ref.thumbnailPath = entry.thumbPath;
                // A key gets its number the first time it is seen, in an album or here. If an
                // album lists "7" and "9" before photo "9" arrives, "9" is number 1 and the table
                // grows to two slots, with the unused one holding kNone.
                const std::uint32_t key = keyId(entry.key);
                if (m_photoOfKey.size() <= key) m_photoOfKey.resize(key + 1, kNone);
                // A key met twice as a photo keeps the later store position; the earlier photo
                // stays in the store, but no album resolves to it.
                m_photoOfKey[key] = m_map.addPhoto(std::move(ref));
            }
        }
        return !m_cancelled();
    }

    bool album(const TwCatalogueAlbum& entry) override {
        // An album with no keys makes no row.
        if (!entry.keys.empty()) {
            Album album;
            // The IPhoto kind marks its master album by number, the other kind by name.
            album.master = m_kind == TwPhotoSourceKind::IPhoto ? isMasterAlbumId(entry.id)
                                                               : entry.name == TwCatalogueReader::kMasterAlbumName;
            album.name = wxString::FromUTF8(entry.name);
            album.keys.reserve(entry.keys.size());
            for (const std::string& key : entry.keys) album.keys.push_back(keyId(key));
            m_albums.push_back(std::move(album));
        }
        return !m_cancelled();
    }

    // The album map once the whole file is read; false when cancelled.
    bool resolve() {
        // Every key already has its number, so the name table is released before the lists are
        // built.
        m_keyIds = {};
        for (Album& album : m_albums) {
            std::vector<std::uint32_t> positions;
            positions.reserve(album.keys.size());
            for (const std::uint32_t key : album.keys)
                if (key < m_photoOfKey.size() && m_photoOfKey[key] != kNone) positions.push_back(m_photoOfKey[key]);
            album.keys = {};
            // The master album's photos become the root's list; if several albums qualify, the
            // last one replaces the others.
            if (album.master) m_map.setCompleteList(std::move(positions));
            else m_map.setAlbum(album.name, std::move(positions));
            if (m_cancelled()) return false;
        }
        m_albums.clear();
        return true;
    }

    TwAlbumMap& map() { return m_map; }

private:
    // Marks a key number with no photo.
    static constexpr std::uint32_t kNone = UINT32_MAX;
    struct Album {
        wxString name;
        bool master = false;
        std::vector<std::uint32_t> keys;
    };

    std::uint32_t keyId(const std::string& key) {
        // emplace leaves an existing entry alone, so each key keeps the number it got first.
        const auto [it, added] = m_keyIds.emplace(key, static_cast<std::uint32_t>(m_keyIds.size()));
        return it->second;
    }

    TwPhotoSourceKind m_kind;
    TwAlbumMap m_map;
    const TwCancelCheck& m_cancelled;
    std::unordered_map<std::string, std::uint32_t> m_keyIds;
    std::vector<std::uint32_t> m_photoOfKey;
    std::vector<Album> m_albums;
};

}  // namespace

TwPhotoSourceTree TwCatalogueReader::read(const TwCancelCheck& cancelled, TwSourceReadReport& report) const {
    // The catalogue is listed for watching before any early return, including when the file is
    // missing.
    report.watchedFiles.push_back(m_pathToLibrary);
    std::error_code ec;
    // Cancellation or a missing catalogue gives no tree and no reason.
    if (cancelled() || !fs::exists(m_pathToLibrary, ec)) return nullptr;
    Collector collector(m_kind, cancelled);
    const TwCatalogueParseResult result = TwParseCatalogue(m_pathToLibrary, collector);
    const auto fail = [&](const wxString& reason, const std::string& why) {
        report.reason = reason;
        report.detail = "the catalogue " + m_pathToLibrary.string() + " cannot be read: " + why;
        return nullptr;
    };
    switch (result.outcome) {
        case TwCatalogueParseResult::Outcome::Stopped:
            // A stop caused by cancellation is not a failure, so no reason is reported.
            return nullptr;
        case TwCatalogueParseResult::Outcome::Unreadable:
            // A file that opened but failed to parse is called damaged; one that could not be
            // opened, unreadable.
            return fail(result.opened ? _("Catalogue damaged") : _("Cannot be read"), result.problem);
        case TwCatalogueParseResult::Outcome::Read:
            break;
    }
    // A well-formed file lacking either list is taken for an unknown version, not for damage.
    if (!result.hasMasterImageList) return fail(_("Unknown catalogue version"), "it has no \"Master Image List\"");
    if (!result.hasListOfAlbums) return fail(_("Unknown catalogue version"), "it has no \"List of Albums\"");
    if (!collector.resolve()) return nullptr;
    return collector.map().buildTree();
}

fs::path TwFindApertureCatalogue(const fs::path& pictures) {
    std::error_code ec;
    std::vector<fs::path> libraries;
    // An error while listing ends the loop quietly, keeping whatever was collected so far.
    for (fs::directory_iterator it(pictures, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".aplibrary") libraries.push_back(it->path());
    // Directory order is unspecified, so sorting makes the chosen library the same on every run.
    std::sort(libraries.begin(), libraries.end());
    for (const fs::path& library : libraries) {
        const fs::path catalogue = library / "ApertureData.xml";
        // A library without a regular ApertureData.xml is passed over for the next one.
        if (fs::is_regular_file(catalogue, ec)) return catalogue;
    }
    return {};
}
