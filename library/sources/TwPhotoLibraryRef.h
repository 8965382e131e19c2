// One photo of a photo source: where its file and (when the source keeps
// one) its thumbnail are, an identifier for image browsers, and the title
// the source gives it. Photos are never copied here; the image library
// copies them when the user adds them to a site.
//
// Sources can list a hundred thousand photos, so a reference keeps only
// its paths, as plain native strings (a std::filesystem::path also keeps a
// parsed copy of each of its components): the identifier is made from the
// source's prefix and a number when asked for.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class TwPhotoLibraryRef {
public:
    std::string fullSizePath;             // native path
    std::string thumbnailPath;            // native path; empty: none
    std::uint32_t version = 0;
    const char* uidPrefix = "";           // "iphoto", "pics", ... (static text)
    std::uint32_t uidNumber = 0;
    std::string title;                    // UTF-8; empty when the source has none

    // "iphoto0", "pics12", ...
    wxString UID() const;
    wxString imageUID() const { return UID(); }
    std::uint32_t imageVersion() const { return version; }
    // Browsers show the thumbnail by reference, else the full-size file;
    // none when neither is known.
    std::optional<std::filesystem::path> imageRepresentation() const;
};
