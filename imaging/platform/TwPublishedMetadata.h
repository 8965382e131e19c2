// What a published photo keeps of its source file: the photographer's
// credit and the colour profile, nothing else. The credit is a fixed list of
// keys copied as they stand from the source (the library's copy): EXIF
// Artist and Copyright, XMP dc:creator and dc:rights. When the source
// defines its colours by an ICC profile, the written file carries the sRGB
// profile its pixels were converted to. No GPS, camera serial numbers, maker
// notes, embedded thumbnails or any other key ever reach a published file.
#pragma once

#include "TwImageEncoder.h"

#include <filesystem>
#include <string>

struct TwPublishedCredit {
    // Written as EXIF Copyright and XMP dc:rights when the source has
    // neither; empty for none.
    std::string copyrightWhenNone;
};

// Adds the kept metadata of source to encoded, a file of the given type
// that carries no metadata yet (JPEG, PNG and TIFF; other types are left as
// they are). A source without metadata, or one that cannot be read, gives
// no credit but is no failure. False, with encoded unchanged and the reason
// in error, when the metadata could not be written.
bool TwAddPublishedMetadata(std::string& encoded, TwImageFileType type, const std::filesystem::path& source,
                            const TwPublishedCredit& credit, std::string* error = nullptr);
