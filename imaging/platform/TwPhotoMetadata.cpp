/*
 * Gathers a photo's title, description, date, camera, exposure, credits and rating into
 * TwPhotoMetadata. exiv2 opens the file, and for types it cannot open the EXIF and XMP blocks that
 * libvips finds are parsed instead. MetadataSources wraps the EXIF, IPTC and XMP sets and turns
 * each value into one trimmed UTF-8 line, whatever encoding it was stored in. collect then takes
 * each field from the first source that holds it, in the order XMP, IPTC, EXIF. Read failures are
 * logged and give empty metadata, never an error to the caller.
 */
#include "TwPhotoMetadata.h"

#include "TwCp1252.h"
#include "TwExiv2Setup.h"
#include "TwImagingLog.h"
#include "TwPhotoFileTypes.h"
#include "TwUtf8.h"
#include "TwVipsRuntime.h"

#include <exiv2/exiv2.hpp>
#include <vips/vips8>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

namespace {

// One line of text: line breaks, tabs and other control characters become
// single spaces (a caption or a details line has one line), ends trimmed.
std::string trimmed(std::string_view text) {
    // Leading separators are dropped because space is only set once the line has text, and
    // trailing ones never add a space because the space is written just before the next kept
    // character: "\n A\t\tB \n" gives "A B".
    std::string line;
    bool space = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == ' ') {
            space = !line.empty();
            continue;
        }
        if (space) line += ' ';
        space = false;
        line += c;
    }
    return line;
}

// Text in the encoding a file's writer chose: UTF-8 when it is valid UTF-8,
// else Windows-1252 (a superset of the Latin-1 that older cameras and
// photo managers wrote). NULs that pad fixed-size fields are dropped.
std::string decodedText(std::string_view bytes) {
    // Everything from the first NUL on is cut, so a fixed-size field "Canon\0\0\0" becomes
    // "Canon"; npos keeps the whole text.
    const std::size_t end = bytes.find('\0');
    bytes = bytes.substr(0, end);
    if (TwIsValidUtf8(bytes)) return trimmed(bytes);
    std::string utf8;
    // Each byte is one Windows-1252 character, so invalid UTF-8 is never rejected: every byte
    // sequence decodes to something.
    for (const char c : bytes) TwAppendUtf8(utf8, TwCp1252ToUnicode(static_cast<std::uint8_t>(c)));
    return trimmed(utf8);
}

// Windows' XP tags hold UTF-16LE text in a byte array.
std::string decodedUtf16Le(const Exiv2::Value& value) {
    std::string bytes(value.size(), '\0');
    value.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
    std::string utf8;
    // Works on pairs of bytes; an odd trailing byte is ignored, and a zero unit ends the text.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t unit = static_cast<std::uint8_t>(bytes[i]) | (static_cast<std::uint8_t>(bytes[i + 1]) << 8);
        if (unit == 0) break;
        // A high surrogate joined with a following low one gives one code point: 0xD83D with
        // 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and i skips the second unit.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = static_cast<std::uint8_t>(bytes[i + 2]) | (static_cast<std::uint8_t>(bytes[i + 3]) << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // A surrogate left unpaired, high without a low after it or a lone low, becomes U+FFFD so
        // that the UTF-8 output stays valid.
        TwAppendUtf8(utf8, unit >= 0xD800 && unit < 0xE000 ? U'\uFFFD' : unit);
    }
    return trimmed(utf8);
}

// Words some cameras put into ImageDescription whatever the photo shows.
bool isCameraFiller(const std::string& text) {
    // Only an exact whole-text match counts, so a real description that merely contains one of
    // these words is kept.
    static constexpr std::array<std::string_view, 6> kFillers = {
        "OLYMPUS DIGITAL CAMERA", "SONY DSC", "DIGITAL CAMERA", "KODAK Digital Still Camera", "Default", "SAMSUNG"};
    for (const std::string_view filler : kFillers) {
        if (text == filler) return true;
    }
    return false;
}

// Holds references to the three metadata sets, so it must not outlive the data passed in; each
// accessor returns an empty string or a zero when the key is absent.
class MetadataSources {
public:
    MetadataSources(const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc, const Exiv2::XmpData& xmp)
        : m_exif(exif), m_iptc(iptc), m_xmp(xmp) {
        // Read once here, so every iptc() call decodes with the same choice: only this character
        // set record makes IPTC texts be taken as UTF-8 as they stand.
        const auto charset = m_iptc.findKey(Exiv2::IptcKey("Iptc.Envelope.CharacterSet"));
        m_iptcUtf8 = charset != m_iptc.end() && charset->toString() == "\x1b%G";
    }

    // An XMP text: the default language of a language alternative, or the
    // first item of a list.
    std::string xmp(const char* key) const {
        const auto it = m_xmp.findKey(Exiv2::XmpKey(key));
        if (it == m_xmp.end()) return {};
        const Exiv2::Value& value = it->value();
        // exiv2 gives language alternatives their own value type; x-default is preferred, else the
        // first language in the map's order.
        if (const auto* alternatives = dynamic_cast<const Exiv2::LangAltValue*>(&value)) {
            if (alternatives->value_.empty()) return {};
            const auto preferred = alternatives->value_.find("x-default");
            return trimmed(preferred != alternatives->value_.end() ? preferred->second
                                                                      : alternatives->value_.begin()->second);
        }
        // For an XMP list such as dc:creator only the first item is used, so several creators give
        // just the first one.
        if (value.count() > 1) return trimmed(value.toString(0));
        return trimmed(value.toString());
    }

    // IPTC texts say they are UTF-8 by their character set; without one
    // they are whatever the writer used, so they are decoded like EXIF's.
    std::string iptc(const char* key) const {
        const auto it = m_iptc.findKey(Exiv2::IptcKey(key));
        if (it == m_iptc.end()) return {};
        const std::string bytes = it->value().toString();
        // Without the UTF-8 mark the bytes go through the same UTF-8-or-Windows-1252 test as EXIF
        // text, and NUL padding is cut.
        return m_iptcUtf8 ? trimmed(bytes) : decodedText(bytes);
    }

    std::string exif(const char* key) const {
        const auto it = m_exif.findKey(Exiv2::ExifKey(key));
        if (it == m_exif.end() || it->count() == 0) return {};
        // Numbers and rationals use exiv2's own text form; only ASCII and undefined-typed values
        // are copied as raw bytes, so their encoding can be detected.
        if (it->typeId() != Exiv2::asciiString && it->typeId() != Exiv2::undefined) return trimmed(it->toString());
        std::string bytes(it->size(), '\0');
        it->copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
        return decodedText(bytes);
    }

    std::string exifUtf16(const char* key) const {
        const auto it = m_exif.findKey(Exiv2::ExifKey(key));
        return it == m_exif.end() ? std::string() : decodedUtf16Le(it->value());
    }

    std::optional<Exiv2::Rational> exifRational(const char* key) const {
        const auto it = m_exif.findKey(Exiv2::ExifKey(key));
        if (it == m_exif.end() || it->count() == 0) return std::nullopt;
        const Exiv2::Rational value = it->toRational(0);
        // Only a positive finite ratio is accepted: 0/1, 1/0 and negative values all give none, so
        // the callers never divide by zero.
        if (value.second == 0 || value.first <= 0 || value.second < 0) return std::nullopt;
        return value;
    }

    long exifNumber(const char* key) const {
        const auto it = m_exif.findKey(Exiv2::ExifKey(key));
        // Absent or empty keys read as 0, which the callers treat as "not known".
        return it == m_exif.end() || it->count() == 0 ? 0 : it->toLong(0);
    }

private:
    const Exiv2::ExifData& m_exif;
    const Exiv2::IptcData& m_iptc;
    const Exiv2::XmpData& m_xmp;
    bool m_iptcUtf8 = false;
};

// An empty string means "not held", so a candidate that is present but blank falls through to the
// next source.
std::string firstOf(std::initializer_list<std::string> candidates) {
    for (const std::string& candidate : candidates) {
        if (!candidate.empty()) return candidate;
    }
    return {};
}

bool digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    // Guards the reads in numberAt: callers check digits first, so numberAt never reads past the
    // end or a non-digit.
    if (at + count > text.size()) return false;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

int numberAt(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

// "+02:00", "-0500", "Z" → "+02:00", "-05:00", "Z"; empty when not an offset.
std::string normalisedOffset(std::string_view text) {
    const std::string offset = trimmed(text);
    if (offset == "Z") return "Z";
    // The sign and two hour digits are needed, and at least five characters, so "+2" and "+02" are
    // refused.
    if (offset.size() < 5 || (offset[0] != '+' && offset[0] != '-') || !digitsAt(offset, 1, 2)) return {};
    // A colon after the hours means the minutes start at 4 ("+02:00"); without one they start at 3
    // ("-0500"). In both cases the text must end right after the minutes.
    const std::size_t minutes = offset[3] == ':' ? 4 : 3;
    if (!digitsAt(offset, minutes, 2) || offset.size() != minutes + 2) return {};
    if (numberAt(offset, 1, 2) > 14 || numberAt(offset, minutes, 2) > 59) return {};
    // "-0500" keeps "-05", adds ":" and the minutes "00", giving "-05:00"; hours over 14 or
    // minutes over 59 were refused above.
    return offset.substr(0, 3) + ":" + offset.substr(minutes, 2);
}

// "YYYY:MM:DD HH:MM:SS" (EXIF) or "YYYY-MM-DDTHH:MM[:SS][offset]" (XMP) →
// "YYYY-MM-DDTHH:MM:SS"; empty for blanks, zeros and dates that cannot be.
// A date without a time of day is not a moment, so it is not taken.
std::string normalisedDate(const std::string& text, std::string* offsetOut) {
    // Only the digit positions are checked, not the separators, so both "2024:03:14 09:30" and
    // "2024-03-14T09:30" pass; anything shorter than the hour and minute is refused.
    if (!digitsAt(text, 0, 4) || text.size() < 16 || !digitsAt(text, 5, 2) || !digitsAt(text, 8, 2) ||
        !digitsAt(text, 11, 2) || !digitsAt(text, 14, 2))
        return {};
    const int year = numberAt(text, 0, 4), month = numberAt(text, 5, 2), day = numberAt(text, 8, 2);
    const int hour = numberAt(text, 11, 2), minute = numberAt(text, 14, 2);
    int second = 0;
    std::size_t rest = 16;
    // Seconds are optional (XMP may stop at minutes) and default to 0; fractions are skipped so
    // that an offset after them, as in "09:30:00.25+01:00", is still found.
    if (text.size() >= 19 && text[16] == ':' && digitsAt(text, 17, 2)) {
        second = numberAt(text, 17, 2);
        rest = 19;
        if (rest < text.size() && text[rest] == '.') {  // fractions of a second
            ++rest;
            while (rest < text.size() && text[rest] >= '0' && text[rest] <= '9') ++rest;
        }
    }
    // An all-zero EXIF date "0000:00:00 00:00:00" fails on the year; the day is only checked to be
    // from 1 to 31, not against the month, and 60 is allowed for a leap second.
    if (year < 1800 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return {};
    // An offset that cannot be read leaves *offsetOut empty rather than refusing the date.
    if (offsetOut && rest < text.size()) *offsetOut = normalisedOffset(std::string_view(text).substr(rest));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return buffer;
}

std::string dateTaken(const MetadataSources& from) {
    const std::string exifDate = normalisedDate(from.exif("Exif.Photo.DateTimeOriginal"), nullptr);
    // The EXIF date wins over XMP; its offset is stored in a separate tag, and an unreadable
    // offset adds nothing.
    if (!exifDate.empty()) return exifDate + normalisedOffset(from.exif("Exif.Photo.OffsetTimeOriginal"));
    // XMP dates carry their offset inline, so it is taken from the date text itself.
    for (const char* key : {"Xmp.exif.DateTimeOriginal", "Xmp.photoshop.DateCreated"}) {
        std::string offset;
        const std::string date = normalisedDate(from.xmp(key), &offset);
        if (!date.empty()) return date + offset;
    }
    return {};
}

std::string exposureTime(const MetadataSources& from) {
    const std::optional<Exiv2::Rational> time = from.exifRational("Exif.Photo.ExposureTime");
    if (!time) return {};
    const double seconds = static_cast<double>(time->first) / time->second;
    char buffer[32];
    // Under half a second shows as a fraction: 1/250 s is 0.004, shown as "1/250". From 0.5 on it
    // is rounded to tenths: 13/10 gives "1.3", and 2/1 gives "2".
    if (seconds < 0.5) {
        std::snprintf(buffer, sizeof buffer, "1/%.0f", 1.0 / seconds);
    } else {
        std::snprintf(buffer, sizeof buffer, "%g", std::round(seconds * 10) / 10);
    }
    return buffer;
}

double positiveRatio(const MetadataSources& from, const char* key) {
    const std::optional<Exiv2::Rational> value = from.exifRational(key);
    return value ? static_cast<double>(value->first) / value->second : 0.0;
}

TwPhotoMetadata collect(const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc, const Exiv2::XmpData& xmp) {
    const MetadataSources from(exif, iptc, xmp);
    TwPhotoMetadata metadata;
    // Each field is taken from the first non-empty source, in the order XMP, IPTC, EXIF; the
    // Windows XP tag is the last resort for the title.
    metadata.title = firstOf({from.xmp("Xmp.dc.title"), from.iptc("Iptc.Application2.ObjectName"),
                              from.exifUtf16("Exif.Image.XPTitle")});
    std::string imageDescription = from.exif("Exif.Image.ImageDescription");
    // Filler from the camera is cleared before the lookup, so a real XMP or IPTC caption is used
    // instead, or no description at all.
    if (isCameraFiller(imageDescription)) imageDescription.clear();
    metadata.description =
        firstOf({from.xmp("Xmp.dc.description"), from.iptc("Iptc.Application2.Caption"), imageDescription});
    metadata.dateTaken = dateTaken(from);
    metadata.cameraMake = from.exif("Exif.Image.Make");
    metadata.cameraModel = from.exif("Exif.Image.Model");
    metadata.lens = firstOf({from.exif("Exif.Photo.LensModel"), from.xmp("Xmp.aux.Lens")});
    metadata.exposureTime = exposureTime(from);
    metadata.fNumber = positiveRatio(from, "Exif.Photo.FNumber");
    metadata.focalLength = positiveRatio(from, "Exif.Photo.FocalLength");
    const long iso = from.exifNumber("Exif.Photo.ISOSpeedRatings");
    // Values outside 1 to 9,999,999 are taken as not recorded.
    metadata.iso = iso > 0 && iso < 10'000'000 ? static_cast<int>(iso) : 0;
    metadata.creator = firstOf({from.xmp("Xmp.dc.creator"), from.iptc("Iptc.Application2.Byline"),
                                from.exif("Exif.Image.Artist")});
    metadata.copyright = firstOf({from.xmp("Xmp.dc.rights"), from.iptc("Iptc.Application2.Copyright"),
                                  from.exif("Exif.Image.Copyright")});
    const std::string rating = from.xmp("Xmp.xmp.Rating");
    // An XMP rating hides the EXIF one; atol reads a text that is not a number as 0. Anything
    // outside -1 to 5 becomes 0.
    long stars = rating.empty() ? from.exifNumber("Exif.Image.Rating") : std::atol(rating.c_str());
    metadata.rating = stars >= -1 && stars <= 5 ? static_cast<int>(stars) : 0;
    return metadata;
}

// The EXIF and XMP blocks libvips finds in the types exiv2 cannot open.
TwPhotoMetadata readThroughVips(const std::filesystem::path& file) {
    const std::optional<TwPhotoFileType> type = TwPhotoFileTypeOf(file);
    // Only types that libvips decodes are tried, and only when libvips is available; for raw and
    // BMP files this gives empty metadata.
    if (!type || type->decoder != TwPhotoDecoder::Vips || !TwEnsureVips()) return {};
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    try {
        const vips::VImage header = vips::VImage::new_from_file(file.c_str());
        std::size_t size = 0;
        if (header.get_typeof(VIPS_META_EXIF_NAME) != 0) {
            const auto* data = static_cast<const Exiv2::byte*>(header.get_blob(VIPS_META_EXIF_NAME, &size));
            constexpr std::string_view kExifHeader("Exif\0\0", 6);
            // libvips may hand the block over with its "Exif" marker in front, which the TIFF
            // parser does not expect, so the marker is skipped when it is there.
            if (size >= kExifHeader.size() &&
                std::string_view(reinterpret_cast<const char*>(data), kExifHeader.size()) == kExifHeader) {
                data += kExifHeader.size();
                size -= kExifHeader.size();
            }
            Exiv2::ExifParser::decode(exif, data, static_cast<std::uint32_t>(size));
        }
        if (header.get_typeof(VIPS_META_XMP_NAME) != 0) {
            const auto* data = static_cast<const char*>(header.get_blob(VIPS_META_XMP_NAME, &size));
            Exiv2::XmpParser::decode(xmp, std::string(data, size));
        }
    } catch (const vips::VError& error) {
        TwLogImagingFailure("read the metadata of " + file.string(), error.what());
        return {};
    }
    // libvips exposes no IPTC block here, so IPTC fields fall back to XMP or EXIF.
    return collect(exif, Exiv2::IptcData(), xmp);
}

}  // namespace

// Compares with a default-built value, so a field added to the struct is covered by the defaulted
// operator==.
bool TwPhotoMetadata::empty() const { return *this == TwPhotoMetadata(); }

TwPhotoMetadata TwReadPhotoMetadata(const std::filesystem::path& file) {
    TwSetUpExiv2();
    try {
        // ImageFactory::open takes a narrow path string, built here with path::string().
        auto image = Exiv2::ImageFactory::open(file.string());
        if (image.get() == nullptr) return {};
        image->readMetadata();
        return collect(image->exifData(), image->iptcData(), image->xmpData());
    } catch (const Exiv2::AnyError& error) {
        // Only exiv2's unknown-image-type error falls through to libvips; any other failure is
        // logged and gives empty metadata.
        if (error.code() != Exiv2::kerFileContainsUnknownImageType) {
            TwLogImagingFailure("read the metadata of " + file.string(), error.what());
            return {};
        }
    } catch (const std::exception& error) {
        TwLogImagingFailure("read the metadata of " + file.string(), error.what());
        return {};
    }
    // Reached only after exiv2 rejected the file's type.
    return readThroughVips(file);
}
