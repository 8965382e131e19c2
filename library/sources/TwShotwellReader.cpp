/*
 * Reads the photo manager's SQLite catalogue into a source tree. read() opens the file read-only
 * through open(), which tries an open under SQLite's locks first and an immutable open only when
 * that one cannot open the file. It then walks the photo, event and tag tables in that order.
 * Photos whose files exist go into a TwAlbumMap, and their map positions are kept by photo id and
 * by event, so that events (through addEvents) and tags (through TwShotwellTagPhotoIds) can become
 * albums afterwards. A failing step fills the report through describeFailure and returns no tree;
 * cancelled() is asked after each row.
 */
#include "TwShotwellReader.h"

#include "TwAlbumMap.h"
#include "TwPercentEncoding.h"

#include <sqlite3.h>
#include <wx/translation.h>

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Returns null on any failure, and the caller then reads the reason from the connection's
// sqlite3_errcode.
Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

// A NULL column gives an empty string. The length comes from sqlite3_column_bytes, which is asked
// after sqlite3_column_text so that it counts the bytes of the text form.
std::string columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, column))
                : std::string();
}

// Zero or negative seconds give an empty name, which means an unknown date. This covers an event
// whose firstExposure was never set because the catalogue has no exposure times.
wxString dateName(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[32] = "";
    if (seconds <= 0 || !localtime_r(&time, &local) || std::strftime(text, sizeof text, "%Y-%m-%d", &local) == 0)
        return {};
    return wxString::FromUTF8(text);
}

// Uses the error_code overload, so a path that cannot be examined counts as not a regular file
// instead of throwing.
bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The photos of one catalogue event, as map positions in the order the photo query returned them.
struct Event {
    std::vector<std::uint32_t> positions;
    std::int64_t firstExposure = 0;
};

}  // namespace

// Example: " thumb000000000000002a\n" is trimmed to 21 characters, and its 16 hex digits give id
// 42. An item such as a video entry or an empty item between two commas fails the length or prefix
// test and is skipped.
std::vector<std::int64_t> TwShotwellTagPhotoIds(std::string_view list) {
    std::vector<std::int64_t> ids;
    std::size_t start = 0;
    while (start < list.size()) {
        // find gives npos for the last item, which has no comma after it; min clamps that to the
        // end of the list.
        const std::size_t comma = std::min(list.find(',', start), list.size());
        std::string_view item = list.substr(start, comma - start);
        start = comma + 1;
        while (!item.empty() && (item.front() == ' ' || item.front() == '\n')) item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\n')) item.remove_suffix(1);
        constexpr std::string_view prefix = "thumb";
        if (item.size() != prefix.size() + 16 || item.substr(0, prefix.size()) != prefix) continue;
        std::uint64_t id = 0;
        const char* first = item.data() + prefix.size();
        const char* last = item.data() + item.size();
        const auto [end, error] = std::from_chars(first, last, id, 16);
        // end == last rejects an item with a character that is not a hex digit. Sixteen hex digits
        // always fit in 64 bits, and the INT64_MAX test drops values whose top bit is set.
        if (error == std::errc() && end == last && id <= INT64_MAX) ids.push_back(static_cast<std::int64_t>(id));
    }
    return ids;
}

std::string TwSqliteReadOnlyUri(const fs::path& file, bool immutable) {
    // A name that is not UTF-8 encodes to nothing and then fails to open.
    const wxString path = wxString::FromUTF8(file.native());
    // The query part is appended after the path is encoded, so its '?', '=' and '&' stay as they
    // are.
    return "file:" + std::string(TwPercentEncodePath(path).utf8_str()) + (immutable ? "?mode=ro&immutable=1" : "?mode=ro");
}

namespace {

// How long a read waits for the manager to finish writing.
constexpr int kBusyWaitMilliseconds = 1000;

// result receives the last SQLite code. The handle is returned even when opening failed, so
// describeFailure can take sqlite3_errmsg from it.
Database open(const fs::path& file, int& result) {
    for (const bool immutable : {false, true}) {
        sqlite3* raw = nullptr;
        result = sqlite3_open_v2(TwSqliteReadOnlyUri(file, immutable).c_str(), &raw,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        // Wrapped at once, so a handle that sqlite3_open_v2 gives back along with an error is
        // still closed.
        Database db(raw);
        if (result == SQLITE_OK) {
            sqlite3_busy_timeout(db.get(), kBusyWaitMilliseconds);
            // Opening is lazy: the first read shows whether locks work here.
            result = sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
            // Only SQLITE_CANTOPEN on the locking pass leads to the immutable pass; success or any
            // other error ends the loop.
            if (result != SQLITE_CANTOPEN || immutable) return db;
        } else if (result != SQLITE_CANTOPEN || immutable) {
            return db;
        }
    }
    return nullptr;
}

// Why the catalogue cannot be read, in a few words and in full.
void describeFailure(sqlite3* db, int code, const fs::path& file, TwSourceReadReport& report) {
    // The mask reduces extended result codes to their primary code, so SQLITE_BUSY_RECOVERY, for
    // example, is handled as SQLITE_BUSY.
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: report.reason = _("Catalogue in use"); break;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT: report.reason = _("Catalogue damaged"); break;
        // A table or column that the queries name but the catalogue lacks makes prepare fail with
        // SQLITE_ERROR.
        case SQLITE_ERROR: report.reason = _("Unknown catalogue version"); break;
        case SQLITE_PERM:
        case SQLITE_AUTH: report.reason = _("No permission to read"); break;
        case SQLITE_CANTOPEN:
            // errno is read only when access failed, and EACCES then tells a permission problem
            // apart from other reasons.
            report.reason = ::access(file.c_str(), R_OK) != 0 && errno == EACCES ? _("No permission to read")
                                                                                 : _("Cannot be read");
            break;
        default: report.reason = _("Cannot be read"); break;
    }
    report.detail = "the photo manager's catalogue " + file.string() + " cannot be read: " +
                    (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

struct EventAlbum {
    wxString name;     // as the manager keeps it; empty: none
    wxString date;     // of its first photo; empty: unknown
    std::int64_t id = 0;
    std::vector<std::uint32_t> positions;
};

// Each event its own album (TwShotwellReader.h).
void addEvents(TwAlbumMap& map, std::vector<EventAlbum>& events) {
    std::map<wxString, int> uses;
    for (EventAlbum& event : events) {
        if (event.name.empty()) event.name = event.date;
        if (event.name.empty()) event.name = wxString::Format("Event %lld", static_cast<long long>(event.id));
        else if (event.name != event.date) ++uses[event.name];
    }
    for (EventAlbum& event : events) {
        wxString name = event.name;
        // An uncounted name is looked up with operator[], which gives zero, so the name is kept
        // unchanged.
        if (uses[name] > 1 && !event.date.empty()) name += " (" + event.date + ")";
        map.addAlbum(name, std::move(event.positions));
    }
}

}  // namespace

TwPhotoSourceTree TwShotwellReader::read(const TwCancelCheck& cancelled, TwSourceReadReport& report) const {
    // Added before any check, so a missing or unreadable catalogue is still watched.
    report.watchedFiles.push_back(m_database);
    std::error_code ec;
    // A catalogue that does not exist leaves the reason empty: the source is simply not there.
    if (cancelled() || !fs::exists(m_database, ec)) return nullptr;
    if (!isRegularFile(m_database)) {
        report.reason = _("Cannot be read");
        report.detail = "the photo manager's catalogue " + m_database.string() + " is not a file";
        return nullptr;
    }
    int result = SQLITE_OK;
    const Database db = open(m_database, result);
    if (result != SQLITE_OK) {
        describeFailure(db.get(), result, m_database, report);
        return nullptr;
    }
    // Catalogues of older versions may lack the exposure time; photos are
    // then in the order of their ids and events without names go by number.
    bool haveTimes = true;
    Statement photos = prepare(db.get(),
                               "SELECT id, filename, event_id, title, exposure_time FROM PhotoTable "
                               "ORDER BY exposure_time, id");
    // Only SQLITE_ERROR, such as an unknown exposure_time column, leads to the query without
    // times. Any other failure is reported below.
    if (!photos && sqlite3_errcode(db.get()) == SQLITE_ERROR) {
        haveTimes = false;
        photos = prepare(db.get(), "SELECT id, filename, event_id, title FROM PhotoTable ORDER BY id");
    }
    // The events query is prepared only after the photos query succeeded, so the error code read
    // below belongs to the statement that failed.
    Statement events = photos ? prepare(db.get(), "SELECT id, name FROM EventTable ORDER BY id") : nullptr;
    if (!photos || !events) {
        describeFailure(db.get(), sqlite3_errcode(db.get()), m_database, report);
        return nullptr;
    }
    // May be null; then only the event albums are built.
    Statement tags = prepare(db.get(), "SELECT name, photo_id_list FROM TagTable ORDER BY rowid");

    TwAlbumMap map(TwPhotoSourceKind::Shotwell);
    std::vector<std::uint32_t> all;
    std::unordered_map<std::int64_t, std::uint32_t> positionOfId;
    std::map<std::int64_t, Event> photosOfEvent;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(photos.get())) == SQLITE_ROW) {
        const std::int64_t id = sqlite3_column_int64(photos.get(), 0);
        const fs::path file(columnText(photos.get(), 1));
        // Relative paths and files that are gone are left out, but cancellation is still checked
        // for their rows.
        if (file.is_absolute() && isRegularFile(file)) {
            TwPhotoLibraryRef ref;
            ref.fullSizePath = file.native();
            ref.title = columnText(photos.get(), 3);
            char thumbName[40];
            // Example: id 42 gives "thumb000000000000002a.jpg", 25 characters, within the 40 the
            // buffer holds.
            std::snprintf(thumbName, sizeof thumbName, "thumb%016llx.jpg", static_cast<unsigned long long>(id));
            const fs::path thumb = m_thumbnails / thumbName;
            if (!m_thumbnails.empty() && isRegularFile(thumb)) ref.thumbnailPath = thumb.native();
            const std::uint32_t position = map.addPhoto(std::move(ref));
            all.push_back(position);
            positionOfId.emplace(id, position);
            // A photo whose event_id is NULL is in the complete list but in no event album.
            if (sqlite3_column_type(photos.get(), 2) != SQLITE_NULL) {
                Event& event = photosOfEvent[sqlite3_column_int64(photos.get(), 2)];
                // The first row of an event is its earliest photo, because rows come in
                // exposure_time order. Without times firstExposure stays 0.
                if (event.positions.empty() && haveTimes) event.firstExposure = sqlite3_column_int64(photos.get(), 4);
                event.positions.push_back(position);
            }
        }
        if (cancelled()) return nullptr;
    }
    // Any code other than SQLITE_DONE means the walk stopped on an error part-way.
    if (step != SQLITE_DONE) {
        describeFailure(db.get(), step, m_database, report);
        return nullptr;
    }
    map.setCompleteList(std::move(all));

    std::vector<EventAlbum> albums;
    while ((step = sqlite3_step(events.get())) == SQLITE_ROW) {
        const std::int64_t id = sqlite3_column_int64(events.get(), 0);
        const auto found = photosOfEvent.find(id);
        // Events that hold none of the listed photos get no album.
        if (found == photosOfEvent.end()) continue;
        albums.push_back({wxString::FromUTF8(columnText(events.get(), 1)).Trim().Trim(false),
                          dateName(found->second.firstExposure), id, std::move(found->second.positions)});
        if (cancelled()) return nullptr;
    }
    if (step != SQLITE_DONE) {
        describeFailure(db.get(), step, m_database, report);
        return nullptr;
    }
    // Event albums are added before tag albums.
    addEvents(map, albums);
    // A catalogue without tags still has its events.
    while (tags && (step = sqlite3_step(tags.get())) == SQLITE_ROW) {
        const wxString name = wxString::FromUTF8(columnText(tags.get(), 0)).Trim().Trim(false);
        std::vector<std::uint32_t> positions;
        for (const std::int64_t id : TwShotwellTagPhotoIds(columnText(tags.get(), 1))) {
            const auto found = positionOfId.find(id);
            if (found != positionOfId.end()) positions.push_back(found->second);
        }
        // Tags with an empty name, or whose ids match no listed photo, add no album.
        if (!name.empty() && !positions.empty()) map.addAlbum(name, std::move(positions));
        if (cancelled()) return nullptr;
    }
    return map.buildTree();
}
