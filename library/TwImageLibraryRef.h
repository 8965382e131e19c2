// One photo of the image library: its unique file name, the paths of its
// full-size copy and thumbnail, an effect dictionary kept with it, and what
// image browsers ask of an item.
#pragma once

#include "TwPhotoMetadata.h"
#include "TwPlist.h"

#include <wx/string.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class TwImageLibraryRef {
public:
    std::filesystem::path fullSizePath;
    std::filesystem::path thumbnailPath;
    wxString fileName;
    TwPlistValue effect;    // none when the photo has no effect dictionary
    std::uint32_t version = 0;
    wxString UID;
    wxString title;         // set by the main window from the site's captions; never stored
    std::uint64_t sourceSize = 0;  // of the file it was imported from; 0 with sourceMD5 empty: not known
    std::string sourceMD5;
    TwPhotoMetadata metadata;  // read from the file at import; empty for photos imported before

    const wxString& imageUID() const { return UID; }
    std::uint32_t imageVersion() const { return version; }
    const wxString& imageTitle() const { return title; }
    std::optional<wxString> imageSubtitle() const { return std::nullopt; }
    // Browsers show the file by reference: the thumbnail, else the full-size
    // photo; none when neither is known.
    std::optional<std::filesystem::path> imageRepresentation() const;
};
