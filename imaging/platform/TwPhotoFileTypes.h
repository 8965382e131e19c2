// The photo file types the library takes, known by their extension, and
// which decoder reads each. Every type listed here can be decoded: libvips
// for the web and phone formats, our own reader for BMP, LibRaw for camera
// raw files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TwPhotoDecoder { Vips, Bmp, Raw };

struct TwPhotoFileType {
    std::string_view extension;  // lower case, without the dot
    TwPhotoDecoder decoder;
    bool storedAsIs;             // a browser shows it: kept unchanged, else stored as a JPEG
};

// The type of a file by its extension (any case); none for a type the
// library does not take.
std::optional<TwPhotoFileType> TwPhotoFileTypeOf(const std::filesystem::path& file);
std::optional<TwPhotoFileType> TwPhotoFileTypeOfExtension(std::string_view extension);

// Every extension the library takes, lower case, without the dot (for file
// choosers' filters and folder scans).
std::vector<std::string> TwPhotoFileExtensions();
