// The reader of the desktop photo manager's catalogue (an SQLite file,
// photo.db), opened read-only and never written. The manager may be
// writing while it is read (the list follows its changes), so the file is
// read under SQLite's locks and waits a moment for a write to end; only a
// catalogue that cannot be opened that way (a write-ahead log in a folder
// that cannot be written) is read as an unchanging file.
// Under the root "SHOTWELL" its events and tags become albums: an event
// holds the photos whose event_id is its id (named by its first photo's
// date when it has no name), a tag the photos its photo_id_list names
// ("thumb" followed by the photo id as 16 hex digits, comma-separated;
// videos are left out). Every event is an album of its own: events that
// share a name get their dates added, and names that still clash (two
// unnamed events of one day, a tag named as an event) a number. Photos
// whose files are gone are left out; their titles become captions when
// they are added to a site.
#pragma once

#include "TwPhotoSourceReader.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

class TwShotwellReader : public TwPhotoSourceReader {
public:
    // thumbnails: the manager's folder of 360-pixel thumbnails (may be absent).
    TwShotwellReader(std::filesystem::path database, std::filesystem::path thumbnails)
        : m_database(std::move(database)), m_thumbnails(std::move(thumbnails)) {}

    TwPhotoSourceKind kind() const override { return TwPhotoSourceKind::Shotwell; }
    TwPhotoSourceTree read(const TwCancelCheck& cancelled, TwSourceReadReport& report) const override;

private:
    std::filesystem::path m_database;
    std::filesystem::path m_thumbnails;
};

// The photo ids of a tag's photo_id_list, in order; entries that are not
// "thumb" + 16 hex digits (videos, damage) are skipped.
std::vector<std::int64_t> TwShotwellTagPhotoIds(std::string_view list);

// An SQLite URI that opens the file read-only (and as immutable: no locks,
// for a file nobody changes), with the characters that URIs reserve
// percent-encoded.
std::string TwSqliteReadOnlyUri(const std::filesystem::path& file, bool immutable);
