// File names of an image export.
//
// Without renaming: the photo's base name (everything before the last dot,
// spaces as "_", "image" when empty) and an extension for the file type.
// With the naming rule: "<prefix>_<counter>.<ext>", where the counter text
// of option 0 is n, of 1 n with at least two digits, of 2 at least three,
// and of 4 to 7 n followed by "_" and today's date as "ddmmyy", "mmddyy",
// "mmdd" or "ddmm" (Gregorian, ASCII digits). An option without a row
// counts as option 0.
#pragma once

#include <set>
#include <string>

struct TwExportDate {
    int year = 1970, month = 1, day = 1;  // Gregorian
    static TwExportDate today();          // in the user's time zone
};

struct TwSourceNameParts {
    std::string base;       // before the last dot; "image" when empty
    std::string extension;  // after the last dot; "jpg" when empty or when there is no dot
};

// Splits the last "/"-separated component of a path.
TwSourceNameParts TwSplitSourceName(const std::string& sourcePath);

std::string TwExportCounterText(int namingOption, int n, const TwExportDate& date);

// The extension for a file type (outputFileType): 0 (and any value not
// listed) the photo's own when it is png, gif, tif(f), jp(e)g or bmp, else
// "jpg" (such photos are written as JPEG); 1 "png", 2 "gif", 3 "tif", 4
// "jpg", 5 "bmp". keepMatching keeps the photo's own spelling when it
// already names the type ("JPG", "jpeg", "tiff").
std::string TwExportExtension(int outputFileType, const std::string& photoExtension, bool keepMatching);

// A name that is one safe path component: "/", "\", NUL and control
// characters become "_"; "", "." and ".." become "image".
std::string TwSafeFileName(const std::string& name);

// The name itself, or "<base>_2.<ext>", "<base>_3.<ext>", ... when an
// earlier photo of the same export already took it; records the result.
std::string TwUniqueFileName(const std::string& name, std::set<std::string>& taken);
