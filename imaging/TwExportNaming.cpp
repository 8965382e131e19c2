/*
 * Builds the pieces of export file names. It splits a source path into base and extension, turns a
 * counter and a date into counter text, picks an output extension, replaces unsafe characters and
 * numbers duplicates against a set that the caller keeps for the whole export.
 */
#include "TwExportNaming.h"

#include "TwText.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace {

std::string lower(std::string text) {
    // Each char is cast to unsigned char before tolower, because passing a negative char value to
    // tolower is undefined.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string twoDigits(int value) {
    char text[16];
    // Only the last two digits are kept, so the year 2024 gives "24" and day 5 gives "05".
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}

}  // namespace

TwExportDate TwExportDate::today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

TwSourceNameParts TwSplitSourceName(const std::string& sourcePath) {
    const std::string name = TwLastPathComponent(sourcePath);
    // Splits at the last dot: "my photo.JPG" gives base "my_photo" and extension "JPG". ".hidden"
    // has an empty base, so it gives "image" and "hidden"; "a." has an empty extension, so it
    // gives "a" and "jpg".
    const auto dot = name.find_last_of('.');
    TwSourceNameParts parts;
    parts.base = dot == std::string::npos ? name : name.substr(0, dot);
    parts.extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : parts.base)
        if (c == ' ') c = '_';
    if (parts.base.empty()) parts.base = "image";
    if (parts.extension.empty()) parts.extension = "jpg";
    return parts;
}

std::string TwExportCounterText(int namingOption, int n, const TwExportDate& date) {
    const std::string number = std::to_string(n);
    const std::string dd = twoDigits(date.day), mm = twoDigits(date.month), yy = twoDigits(date.year);
    switch (namingOption) {
        // Option 1 pads only below 10 (7 gives "07", 123 stays "123"). Option 2 pads to three
        // digits (7 gives "007", 42 gives "042"). Option 3 and any unlisted value fall to the
        // plain number.
        case 1: return n < 10 ? "0" + number : number;
        case 2: return n < 10 ? "00" + number : n < 100 ? "0" + number : number;
        case 4: return number + "_" + dd + mm + yy;
        case 5: return number + "_" + mm + dd + yy;
        case 6: return number + "_" + mm + dd;
        case 7: return number + "_" + dd + mm;
        default: return number;
    }
}

std::string TwExportExtension(int outputFileType, const std::string& photoExtension, bool keepMatching) {
    struct Type {
        const char* extension;
        const char* alternative;
    };
    static constexpr Type kTypes[] = {{"png", "png"}, {"gif", "gif"}, {"tif", "tiff"}, {"jpg", "jpeg"}, {"bmp", "bmp"}};
    const std::string own = lower(photoExtension);
    if (outputFileType < 1 || outputFileType > 5) {
        // The photo's own format; anything else is written as JPEG, so named so.
        for (const Type& type : kTypes)
            if (own == type.extension || own == type.alternative) return photoExtension;
        return "jpg";
    }
    const Type& type = kTypes[outputFileType - 1];
    // With keepMatching, type 3 and a "TIFF" photo give "TIFF"; without it they give "tif".
    if (keepMatching && (own == type.extension || own == type.alternative)) return photoExtension;
    return type.extension;
}

std::string TwSafeFileName(const std::string& name) {
    std::string safe = name;
    for (char& c : safe)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
    if (safe.empty() || safe == "." || safe == "..") return "image";
    return safe;
}

std::string TwUniqueFileName(const std::string& name, std::set<std::string>& taken) {
    std::string unique = name;
    const auto dot = name.find_last_of('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    // The suffix goes before the last dot. With "a.jpg" and "a_2.jpg" both taken, "a.jpg" becomes
    // "a_3.jpg"; a name without a dot gets the bare suffix.
    for (int k = 2; taken.count(unique); ++k) unique = base + "_" + std::to_string(k) + extension;
    taken.insert(unique);
    return unique;
}
