/*
 * Turns a file or a byte buffer into an upright 8-bit sRGB image by choosing a decoder. Raw files
 * are picked by extension and BMP by its "BM" signature, and both go to in-memory decoders;
 * everything else goes through a libvips loader. Each path ends in finishDecode or finishInMemory,
 * which apply the pixel limit and TwNormaliseToSrgb. Every failure, including a libvips exception,
 * passes through report, which logs it and fills the caller's problem only when one was given.
 */
#include "TwImageDecoder.h"

#include "TwBmpDecoder.h"
#include "TwImagingLog.h"
#include "TwPhotoFileTypes.h"
#include "TwRawDecoder.h"
#include "TwVipsRuntime.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

using vips::VImage;

namespace {

// A truncated or corrupt file makes the decode fail instead of rendering
// grey where the data ends.
VImage openFromSource(vips::VSource source) {
    return VImage::new_from_source(source, "",
                                   VImage::option()->set("access", VIPS_ACCESS_RANDOM)->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
}

// Logs first, because detail is then moved into the caller's problem.
void report(TwDecodeProblem* problem, TwDecodeFailure failure, std::string detail) {
    TwLogImagingFailure("cannot decode image", detail);
    if (problem) *problem = {failure, std::move(detail)};
}

// libvips says "unsupported" when it knows the format but not this variant
// of it (a TIFF compression, a HEIF codec without its plugin).
TwDecodeFailure failureOf(const std::string& vipsError) {
    // Matching is case-insensitive, so "Unsupported" also counts; any error text without these
    // words is taken as damage.
    std::string lower = vipsError;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* words : {"unsupported", "not supported", "no decoding plugin", "not implemented"}) {
        if (lower.find(words) != std::string::npos) return TwDecodeFailure::UnsupportedType;
    }
    return TwDecodeFailure::Damaged;
}

TwPlatformImage finishDecode(VImage header, std::filesystem::path origin, TwDecodeProblem* problem) {
    // Checked on the header before any pixel is decoded, and before autorot may swap width and
    // height, which leaves the pixel count unchanged.
    if (!TwWithinPixelLimit(header)) {
        report(problem, TwDecodeFailure::TooLarge,
               std::to_string(header.width()) + " × " + std::to_string(header.height()) + " pixels");
        return {};
    }
    // Keeping the origin path lets TwScaleImage shrink from the file on load instead of from these
    // pixels.
    return TwPlatformImage(TwNormaliseToSrgb(header.autorot()), std::move(origin));
}

// Pixels our own decoders made; they are in memory already, so there is no
// file for a later reduction to shrink from.
TwPlatformImage finishInMemory(const std::optional<VImage>& decoded, TwDecodeProblem* problem,
                               TwDecodeProblem& own) {
    // On failure, the decoder's own problem is logged and copied out as it stands.
    if (!decoded) {
        report(problem, own.failure, own.detail);
        return {};
    }
    return TwPlatformImage(TwNormaliseToSrgb(*decoded));
}

bool startsWithBmpMagic(std::string_view bytes) { return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

// A bitmap within the pixel limit takes at most 4 bytes a pixel plus its
// headers and palette; a larger file is refused before it is read.
constexpr std::uint64_t kMaxBmpFileBytes = kTwMaxSourcePixels * 4 + (1u << 20);

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // bad() catches a read error partway through; reaching the end of the file sets only eof and
    // fail, which are not treated as errors here.
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

bool TwWithinPixelLimit(std::uint64_t width, std::uint64_t height) {
    // A zero side is refused; with the limit called L, a 1 × L image passes and a 2 × L image
    // fails.
    return width > 0 && height > 0 && width <= kTwMaxSourcePixels && width * height <= kTwMaxSourcePixels;
}

bool TwWithinPixelLimit(const VImage& header) {
    // Negative header sizes are refused here, before the conversion to unsigned.
    return header.width() > 0 && header.height() > 0 &&
           TwWithinPixelLimit(static_cast<std::uint64_t>(header.width()), static_cast<std::uint64_t>(header.height()));
}

VImage TwNormaliseToSrgb(VImage image) {
    // CMYK data or a profile with three or more bands goes through icc_transform; other images
    // that are not 8-bit sRGB go through colourspace instead.
    const bool hasProfile = image.get_typeof(VIPS_META_ICC_NAME) != 0;
    const bool isCmyk = image.interpretation() == VIPS_INTERPRETATION_CMYK;
    if (isCmyk || (hasProfile && image.bands() >= 3)) {
        auto* options = VImage::option()->set("embedded", true)->set("depth", 8);
        // CMYK without an embedded profile uses libvips' built-in CMYK profile; "embedded" makes
        // an attached profile take precedence.
        if (isCmyk && !hasProfile) options->set("input_profile", "cmyk");
        else if (!hasProfile) options->set("input_profile", "srgb");
        image = image.icc_transform("srgb", options);
    } else if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR) {
        // One- or two-band images are retagged as B_W so that colourspace treats them as grey;
        // GREY16 keeps its tag, which already names it as grey.
        if (image.bands() <= 2 && image.interpretation() != VIPS_INTERPRETATION_GREY16)
            image = image.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    }
    // Alpha is flattened over white (255 in each band) before extra bands are cut, so transparent
    // areas come out white.
    if (image.has_alpha()) image = image.flatten(VImage::option()->set("background", std::vector<double>{255.0}));
    // Bands past the third are dropped, and a single band is copied into R, G and B.
    if (image.bands() > 3) image = image.extract_band(0, VImage::option()->set("n", 3));
    if (image.bands() == 1) image = VImage::bandjoin({image, image, image});
    if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
    // The final retag fixes the interpretation as sRGB, whatever the earlier steps set.
    return image.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

VImage TwImageFromPixels(const unsigned char* pixels, int width, int height, int bands) {
    // The size is computed in size_t so that width × height × bands cannot overflow int.
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(bands);
    // The pixels are copied, so the caller may free its buffer after this returns; a null result
    // throws libvips' pending error.
    VipsImage* copy = vips_image_new_from_memory_copy(pixels, size, width, height, bands, VIPS_FORMAT_UCHAR);
    if (!copy) throw vips::VError();
    const VImage image(copy);
    // One or two bands are tagged as grey (the second being alpha), and more bands as sRGB.
    const VipsInterpretation interpretation = bands <= 2 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
    return image.copy(VImage::option()->set("interpretation", interpretation));
}

TwPlatformImage TwDecodeImageFile(const std::filesystem::path& path, TwDecodeProblem* problem) {
    // A libvips that cannot start is reported as an unsupported type.
    if (!TwEnsureVips()) {
        report(problem, TwDecodeFailure::UnsupportedType, "libvips cannot start");
        return {};
    }
    try {
        TwDecodeProblem own;
        const std::optional<TwPhotoFileType> type = TwPhotoFileTypeOf(path);
        // Raw decoding yields in-memory pixels, so the result has no origin file to scale from.
        if (type && type->decoder == TwPhotoDecoder::Raw) return finishInMemory(TwDecodeRawFile(path, own), problem, own);

        // Only two bytes are read to test for BMP; a shorter file leaves the zero bytes, which do
        // not match.
        char magic[2] = {};
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            report(problem, TwDecodeFailure::Unreadable, "cannot open " + path.string());
            return {};
        }
        in.read(magic, sizeof magic);
        in.close();
        if (startsWithBmpMagic(std::string_view(magic, sizeof magic))) {
            std::error_code ec;
            // The size is checked before the whole file is read into memory; if file_size fails,
            // ec is set and the read goes ahead.
            if (std::filesystem::file_size(path, ec) > kMaxBmpFileBytes && !ec) {
                report(problem, TwDecodeFailure::TooLarge, "a BMP file of more than 600 MB");
                return {};
            }
            const std::optional<std::string> bytes = readWholeFile(path);
            if (!bytes) {
                report(problem, TwDecodeFailure::Unreadable, "cannot read " + path.string());
                return {};
            }
            return finishInMemory(TwDecodeBmp(*bytes, own), problem, own);
        }
        return finishDecode(openFromSource(vips::VSource::new_from_file(path.c_str())), path, problem);
    } catch (const vips::VError& error) {
        // An exception from any libvips call above is classified by its message, as an unsupported
        // variant or as damage.
        report(problem, failureOf(error.what()), error.what());
        return {};
    }
}

TwPlatformImage TwDecodeImageBytes(std::string_view bytes, TwDecodeProblem* problem) {
    // Both empty bytes and a libvips that cannot start are reported as damaged data.
    if (!TwEnsureVips() || bytes.empty()) {
        report(problem, TwDecodeFailure::Damaged, "no image data");
        return {};
    }
    try {
        if (startsWithBmpMagic(bytes)) {
            TwDecodeProblem own;
            return finishInMemory(TwDecodeBmp(bytes, own), problem, own);
        }
        // The blob owns a copy, so the lazy image outlives the caller's bytes.
        VipsBlob* blob = vips_blob_copy(bytes.data(), bytes.size());
        VipsSource* raw = vips_source_new_from_blob(blob);
        // vips_source_new_from_blob takes its own reference, so this releases only ours.
        vips_area_unref(VIPS_AREA(blob));
        if (!raw) throw vips::VError();
        const vips::VSource source(raw);
        // Bytes have no origin path, so later scaling works from the decoded image.
        return finishDecode(openFromSource(source), {}, problem);
    } catch (const vips::VError& error) {
        report(problem, failureOf(error.what()), error.what());
        return {};
    }
}
