// Helpers used across the application: the data folder's paths (inherited
// from TwDataFolder), cleaning of typed names, colours as hexadecimal text,
// file-type checks, and saving and scaling images.
#pragma once

#include "TwColor.h"
#include "TwDataFolder.h"
#include "TwPlatformImage.h"

#include <wx/string.h>

#include <cstdint>
#include <filesystem>
#include <optional>

class TwUtilities : public TwDataFolder {
public:
    // Removes / \ ? % * | " < > and trims white space and line breaks at both
    // ends. None for none, and none for a name that cannot name a folder:
    // ".", "..", all dots, longer than 200 bytes, or holding NUL or a
    // control character. Empty text stays empty text (the caller refuses it
    // with its own message).
    static std::optional<wxString> sanitizeFileNameString(const std::optional<wxString>& text);

    // Six upper-case hexadecimal digits RRGGBB; components are clamped to
    // 0..1 and truncated after scaling to 255. "000000" for none.
    static wxString getHexColor(const std::optional<TwColor>& color);

    // Reads a hexadecimal number from the start of the text (leading blanks
    // and an "0x" prefix allowed, stops at the first other character, 0 when
    // nothing is readable); red, green and blue are its bits 16-23, 8-15 and
    // 0-7. None for none.
    static std::optional<TwColor> getColorFromHexString(const std::optional<wxString>& text);

    // A photo type the library takes, by extension (any case): the web and
    // phone formats, TIFF, BMP, JPEG XL and camera raw files (TwPhotoFileTypes.h).
    static bool isAllowedFileType(const wxString& path);

    // Total size of the regular files below a folder (links not followed),
    // saturating at the largest 32-bit value.
    static std::uint32_t getFolderSize(const std::filesystem::path& folder);

    // Writes the image into folder, atomically, as the type its file name's
    // extension names (jpg/jpeg, png, tif/tiff, gif, bmp, any case); any other
    // extension writes JPEG under the name with ".jpg" in its place. Returns
    // the path written, or none when the image is none or writing fails.
    static std::optional<std::filesystem::path> _saveImageFile(const TwPlatformImage& image,
                                                             const std::filesystem::path& folder,
                                                             const wxString& fileName);

    // The image scaled so that its longer side is target pixels, keeping its
    // proportions; with square, target × target filled with the image's
    // centred square. Smaller images are enlarged. None for none or a
    // target below 1.
    static TwPlatformImage _getScaledImage(const TwPlatformImage& image, int target, bool square);

    static constexpr std::size_t kMaxNameBytes = 200;
};
