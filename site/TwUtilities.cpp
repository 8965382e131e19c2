/*
 * Small helpers of site generation: cleaning text into a file name, converting colours to and from
 * hex text, telling photo files by extension, summing a folder's size, and writing and scaling
 * images.
 */
#include "TwUtilities.h"

#include "TwImageEncoder.h"
#include "TwImageScaler.h"
#include "TwPhotoFileTypes.h"

#include <wx/wxcrt.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Besides wxIsspace, this covers next line, no-break space, the line and paragraph separators,
// ideographic space and the spaces U+2000 to U+200A.
bool isTrimmed(wxUniChar c) {
    // White space and line breaks, including the Unicode ones.
    return wxIsspace(c) || c == 0x85 || c == 0xA0 || c == 0x2028 || c == 0x2029 || c == 0x3000 ||
           (c >= 0x2000 && c <= 0x200A);
}

// C0 controls, DEL and C1 controls.
bool isControl(wxUniChar c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool isRefusedName(const wxString& name) {
    // An empty name passes here; only names made of dots alone, names longer than kMaxNameBytes in
    // UTF-8, or names with a control character or slash are refused.
    if (name.empty()) return false;
    if (name.find_first_not_of('.') == wxString::npos) return true;  // ".", "..", "..."
    if (name.utf8_str().length() > TwUtilities::kMaxNameBytes) return true;
    return std::any_of(name.begin(), name.end(), [](wxUniChar c) { return isControl(c) || c == '/'; });
}

// Maps 0..1 to a byte by truncation, so 0.5 gives 127; values outside the range clamp.
int componentByte(double value) {
    if (!(value > 0.0)) return 0;  // also NaN
    if (value >= 1.0) return 255;
    return static_cast<int>(value * 255.0);
}

int hexDigit(wxUniChar c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a') + 10;
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A') + 10;
    return -1;
}

}  // namespace

std::optional<wxString> TwUtilities::sanitizeFileNameString(const std::optional<wxString>& text) {
    if (!text) return std::nullopt;
    wxString cleaned;
    cleaned.reserve(text->length());
    for (const wxUniChar c : *text) {
        // Characters are removed before trimming, so "?  photo " becomes "photo"; a result such as
        // ".." left from "..?" is refused with none.
        if (wxString("/\\?%*|\"<>").Find(c) == wxNOT_FOUND) cleaned += c;
    }
    std::size_t first = 0;
    std::size_t end = cleaned.length();
    while (first < end && isTrimmed(cleaned[first])) ++first;
    while (end > first && isTrimmed(cleaned[end - 1])) --end;
    cleaned = cleaned.Mid(first, end - first);
    if (isRefusedName(cleaned)) return std::nullopt;
    return cleaned;
}

wxString TwUtilities::getHexColor(const std::optional<TwColor>& color) {
    if (!color) return "000000";
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", componentByte(color->red), componentByte(color->green),
                  componentByte(color->blue));
    return text;
}

std::optional<TwColor> TwUtilities::getColorFromHexString(const std::optional<wxString>& text) {
    if (!text) return std::nullopt;
    const wxString& s = *text;
    std::size_t pos = 0;
    while (pos < s.length() && wxIsspace(s[pos])) ++pos;
    // The 0x prefix is skipped only when a hex digit follows, so "0x" alone reads its 0 and stops.
    if (pos + 2 < s.length() && s[pos] == '0' && (s[pos + 1] == 'x' || s[pos + 1] == 'X') &&
        hexDigit(s[pos + 2]) >= 0) {
        pos += 2;
    }
    std::uint64_t value = 0;
    for (; pos < s.length() && hexDigit(s[pos]) >= 0; ++pos) {
        // Saturates at 0xFFFFFFFF so long text cannot overflow; only the low 24 bits are used, so
        // "FF8800" gives red 1, green 136/255 and blue 0, and text without hex digits gives black.
        value = std::min<std::uint64_t>(value * 16 + hexDigit(s[pos]), std::numeric_limits<std::uint32_t>::max());
    }
    TwColor color;
    color.red = static_cast<double>((value >> 16) & 0xFF) / 255.0;
    color.green = static_cast<double>((value >> 8) & 0xFF) / 255.0;
    color.blue = static_cast<double>(value & 0xFF) / 255.0;
    color.alpha = 1.0;
    return color;
}

bool TwUtilities::isAllowedFileType(const wxString& path) {
    // Only the last component is looked at, so a dotted folder name does not count as an
    // extension.
    const wxString name = path.AfterLast('/');
    if (name.Find('.') == wxNOT_FOUND) return false;
    return TwPhotoFileTypeOfExtension(name.AfterLast('.').utf8_string()).has_value();
}

std::uint32_t TwUtilities::getFolderSize(const fs::path& folder) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t total = 0;
    std::error_code ec;
    // Folders that deny access are skipped; any other error ends the walk with the total so far.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        // is_regular_file follows links, so the link check keeps linked files out of the total.
        if (it->is_regular_file(entryError) && !it->is_symlink(entryError)) {
            const auto size = it->file_size(entryError);
            if (!entryError) total = std::min(total + size, kMax);
        }
    }
    return static_cast<std::uint32_t>(total);
}

std::optional<fs::path> TwUtilities::_saveImageFile(const TwPlatformImage& image, const fs::path& folder,
                                                  const wxString& fileName) {
    if (image.isNone()) return std::nullopt;
    fs::path name = TwStringToPath(fileName);
    std::optional<TwImageFileType> type = TwImageFileTypeFromExtension(name.extension().string());
    // A name without a known extension, or with an ICO one, is written as JPEG and renamed: a.ico
    // becomes a.jpg.
    if (!type || *type == TwImageFileType::ICO) {
        type = TwImageFileType::JPEG;
        name.replace_extension(".jpg");
    }
    const fs::path target = folder / name;
    if (!TwWriteImageFile(image, target, *type)) return std::nullopt;
    return target;
}

TwPlatformImage TwUtilities::_getScaledImage(const TwPlatformImage& image, int target, bool square) {
    if (image.isNone() || target < 1) return {};
    if (square) return TwScaleImage(image, target, target, TwScaleMode::Fill);
    const double w = image.width();
    const double h = image.height();
    // The longer side becomes target and the other keeps the ratio: 400 by 600 at 300 gives 200 by
    // 300.
    if (h > w) return TwScaleImage(image, TwRoundPixelSize(w * target / h), target, TwScaleMode::Stretch);
    return TwScaleImage(image, target, TwRoundPixelSize(h * target / w), TwScaleMode::Stretch);
}
