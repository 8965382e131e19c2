/*
 * Writes a flat grey JPEG with libvips, stripped of all metadata. When fields are given, it
 * reopens the file with exiv2 and writes each field into the EXIF, IPTC or XMP block that its key
 * prefix names. xpTagBytes turns UTF-16 text into the space-separated byte list that exiv2 reads
 * for byte-typed tags.
 */
#include "PhotoMetadataFixtures.h"

#include <exiv2/exiv2.hpp>
#include <vips/vips8>

#include <stdexcept>

namespace metadata_fixtures {

void writeJpegWithMetadata(const std::filesystem::path& path, const Fields& fields, int width, int height) {
    (vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)) + 128)
        .cast(VIPS_FORMAT_UCHAR)
        .jpegsave(path.c_str(), vips::VImage::option()->set("strip", true));
    // With no fields the stripped file is left untouched, so it carries no metadata block at all.
    if (fields.empty()) return;
    auto image = Exiv2::ImageFactory::open(path.string());
    image->readMetadata();
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    for (const auto& [key, value] : fields) {
        if (key.rfind("Exif.", 0) == 0) {
            Exiv2::ExifKey exifKey(key);
            // Each EXIF value is parsed into the tag's default exiv2 type, so "2/1" becomes a
            // rational and "72 0 105 0" becomes bytes.
            Exiv2::Value::AutoPtr typed = Exiv2::Value::create(exifKey.defaultTypeId());
            typed->read(value);
            exif.add(exifKey, typed.get());
        } else if (key.rfind("Iptc.", 0) == 0) {
            iptc[key] = value;
        } else if (key.rfind("Xmp.", 0) == 0) {
            xmp[key] = value;
        } else {
            // An unknown prefix throws instead of dropping the field.
            throw std::invalid_argument("not an exiv2 key: " + key);
        }
    }
    image->setExifData(exif);
    image->setIptcData(iptc);
    image->setXmpData(xmp);
    image->writeMetadata();
}

std::string xpTagBytes(const std::u16string& text) {
    std::string bytes;
    for (const char16_t unit : text)
        bytes += std::to_string(unit & 0xff) + " " + std::to_string(unit >> 8) + " ";
    return bytes + "0 0";
}

}  // namespace metadata_fixtures
