#include "TwPublishedMetadata.h"

#include "TwExiv2Setup.h"
#include "TwVipsRuntime.h"

#include <exiv2/exiv2.hpp>
#include <vips/vips.h>

#include <array>
#include <memory>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 2> kExifCredit = {"Exif.Image.Artist", "Exif.Image.Copyright"};
constexpr std::array<std::string_view, 2> kXmpCredit = {"Xmp.dc.creator", "Xmp.dc.rights"};

// Only the credit keys are copied into these sets, so everything else in the source stays out of
// the published file.
struct Kept {
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    bool hasProfile = false;
};

bool hasText(const Exiv2::ExifData& exif, const char* key) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found != exif.end() && !found->toString().empty();
}

bool hasText(const Exiv2::XmpData& xmp, const char* key) {
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    return found != xmp.end() && found->count() > 0 && !found->toString().empty();
}

// The credit keys and whether the source has a profile; nothing when the
// source cannot be read.
Kept readKept(const std::filesystem::path& source) {
    Kept kept;
    // With no source, and on any exception below, nothing is kept apart from what addCopyright may
    // add later.
    if (source.empty()) return kept;
    try {
        const auto image = Exiv2::ImageFactory::open(source.string());
        image->readMetadata();
        for (const std::string_view key : kExifCredit) {
            const auto found = image->exifData().findKey(Exiv2::ExifKey(std::string(key)));
            if (found != image->exifData().end()) kept.exif.add(*found);
        }
        for (const std::string_view key : kXmpCredit) {
            const auto found = image->xmpData().findKey(Exiv2::XmpKey(std::string(key)));
            if (found != image->xmpData().end()) kept.xmp.add(*found);
        }
        // Only whether a profile exists is recorded; the source's own profile bytes are never
        // copied.
        kept.hasProfile = image->iccProfileDefined();
    } catch (const std::exception&) {
        return {};
    }
    return kept;
}

void addCopyright(Kept& kept, const std::string& line) {
    if (line.empty() || hasText(kept.exif, "Exif.Image.Copyright") || hasText(kept.xmp, "Xmp.dc.rights")) return;
    kept.exif["Exif.Image.Copyright"] = line;
    // The prefix makes exiv2 store the line as the default-language entry of an XMP language
    // alternative.
    kept.xmp["Xmp.dc.rights"] = "lang=\"x-default\" " + line;
}

// libvips' sRGB profile, which the encoder converts every photo into.
Exiv2::DataBuf srgbProfile() {
    if (!TwEnsureVips()) return {};
    VipsBlob* blob = nullptr;
    if (vips_profile_load("srgb", &blob, nullptr) != 0 || !blob) return {};
    const auto release = [](VipsBlob* owned) { vips_area_unref(VIPS_AREA(owned)); };
    // Drops the blob's reference on every return from here, after the DataBuf has been built from
    // its bytes.
    const std::unique_ptr<VipsBlob, decltype(release)> owner(blob, release);
    size_t size = 0;
    const void* data = vips_blob_get(blob, &size);
    return Exiv2::DataBuf(static_cast<const Exiv2::byte*>(data), static_cast<long>(size));
}

}  // namespace

bool TwAddPublishedMetadata(std::string& encoded, TwImageFileType type, const std::filesystem::path& source,
                            const TwPublishedCredit& credit, std::string* error) {
    // Other formats return success with the bytes unchanged.
    if (type != TwImageFileType::JPEG && type != TwImageFileType::PNG && type != TwImageFileType::TIFF) return true;
    TwSetUpExiv2();
    Kept kept = readKept(source);
    addCopyright(kept, credit.copyrightWhenNone);
    // Nothing to write means the encoded bytes stay as the encoder made them.
    if (kept.exif.empty() && kept.xmp.empty() && !kept.hasProfile) return true;
    try {
        const auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(encoded.data()),
                                                     static_cast<long>(encoded.size()));
        image->readMetadata();
        // All existing metadata in the encoded image goes before the kept sets are written.
        image->clearMetadata();
        image->setExifData(kept.exif);
        image->setXmpData(kept.xmp);
        // A profile is written only when the source had one; if libvips cannot load its sRGB
        // profile, the file is published without one.
        if (kept.hasProfile) {
            Exiv2::DataBuf profile = srgbProfile();
            if (profile.size_ > 0) image->setIccProfile(profile);
        }
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        // writeMetadata rewrites exiv2's in-memory copy, so it is read back from the start to get
        // the new bytes.
        io.seek(0, Exiv2::BasicIo::beg);
        Exiv2::DataBuf written = io.read(static_cast<long>(io.size()));
        // A short or empty read is treated as a failure, and encoded is not touched.
        if (written.size_ <= 0 || static_cast<std::size_t>(written.size_) != io.size())
            throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
        // encoded is replaced only here, after a complete read, so on any failure the caller keeps
        // the encoder's bytes.
        encoded.assign(reinterpret_cast<const char*>(written.pData_), static_cast<std::size_t>(written.size_));
        return true;
    } catch (const std::exception& e) {
        // error is optional; the failure is always reported by the false return.
        if (error) *error = e.what();
        return false;
    }
}
