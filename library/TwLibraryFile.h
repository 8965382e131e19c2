// library.xml: the library's photos in order, by file name, with the effect
// dictionary kept for each. Full paths are not stored; the library rebuilds
// them from its folders.
#pragma once

#include "TwPhotoMetadata.h"
#include "TwPlist.h"

#include <wx/string.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The size and MD5 of the file a photo was imported from tell a second
// import of the same file; entries written by older versions have none,
// nor the metadata read from the file (kept under a key of its own, which
// older versions pass over).
struct TwLibraryEntry {
    wxString fileName;
    TwPlistValue effect;  // none when the photo has none
    std::uint64_t sourceSize = 0;
    std::string sourceMD5;  // empty: not known
    TwPhotoMetadata metadata;
};

struct TwLibraryFileRead {
    bool exists = false;     // a file (or something) is at the path
    bool readable = false;   // it is a property-list dictionary
    std::vector<TwLibraryEntry> entries;
    std::string problem;     // why an existing file could not be read, or what was dropped
};

// Every numbered entry of "images", in numeric order (gaps in the numbering
// lose nothing). Entries without a file name, or whose name holds "/" or NUL
// or is "." or "..", are dropped. A dictionary without "images" or
// "library info" reads as readable and empty.
TwLibraryFileRead TwReadLibraryFile(const std::filesystem::path& path);

// The whole file: "images" numbered from 1 in list order and "library info".
TwPlistValue TwLibraryFileContent(const std::vector<TwLibraryEntry>& entries);

// Whether a stored file name may become a path inside the library folders.
bool TwIsUsableLibraryName(const wxString& name);
