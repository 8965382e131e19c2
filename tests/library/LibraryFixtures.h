// Generated photos and a recorder of the library's notifications.
#pragma once

#include "TwImageLibrary.h"
#include "TwNotificationCenter.h"

#include <wx/string.h>

#include <filesystem>
#include <string>
#include <vector>

namespace library_fixtures {

// A photo-like w×h image saved in the format its extension names (jpg/jpeg,
// png, tif, gif, webp, heic, avif, jxl, bmp); a non-zero orientation is stored as the
// photo's EXIF orientation.
void writePhoto(const std::filesystem::path& path, int width, int height, int seed = 0, int orientation = 0);
// A camera raw file in DNG form, written with libtiff's DNG tags: a
// width×height RGGB mosaic whose top-left quarter is bright and the rest
// dark, with an EXIF orientation and, when previewLongSide > 0, an
// embedded red RGB preview of that long side (3:2) in front of the mosaic.
void writeDng(const std::filesystem::path& path, int width, int height, int orientation, int previewLongSide = 0);
// Width and height of an image file, {0, 0} when it cannot be read.
std::pair<int, int> imageSize(const std::filesystem::path& path);
// The first bytes of a file ("\xff\xd8" for JPEG, "\x89PNG" for PNG).
std::string magic(const std::filesystem::path& path, std::size_t count);

struct Received {
    std::string name;
    wxString text;
    wxString savedName;  // "added" only
};

// Records the four library notifications in delivery order.
class NotificationLog {
public:
    NotificationLog();
    ~NotificationLog();
    NotificationLog(const NotificationLog&) = delete;
    NotificationLog& operator=(const NotificationLog&) = delete;

    const std::vector<Received>& received() const { return m_received; }
    bool finished() const;
    std::vector<wxString> savedNames() const;
    std::vector<std::string> names() const;

private:
    std::vector<Received> m_received;
};

// Runs the main loop until the batch's "finished" arrived.
bool waitForBatch(const NotificationLog& log);

// Runs one batch to its end; false when it did not start or finish.
bool runBatch(TwImageLibrary& library, std::vector<TwThumbAndFullPaths> requests,
              std::size_t storeAtMost = TwImageLibrary::kNoLimit);

}  // namespace library_fixtures
