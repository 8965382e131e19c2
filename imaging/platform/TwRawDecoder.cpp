#include "TwRawDecoder.h"

#include "TwVipsRuntime.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

using vips::VImage;

namespace {

struct ProcessedImageDeleter {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};
using ProcessedImage = std::unique_ptr<libraw_processed_image_t, ProcessedImageDeleter>;

// LibRaw reports read errors (a file cut off, corrupt data) through this
// callback instead of failing; any call makes the decode fail.
void countDataError(void* data, const char*, const int) { ++*static_cast<int*>(data); }

bool fail(TwDecodeProblem& problem, TwDecodeFailure failure, std::string detail) {
    problem = {failure, "raw: " + std::move(detail)};
    return false;
}

// LibRaw answers "unsupported" both for a camera it does not know and for a
// file that is not a raw file or is cut off before its directory. Only a
// file that starts like a raw container LibRaw knows (TIFF-based files,
// CR3's ISO boxes, Fujifilm, Olympus and Panasonic headers) with its first
// TIFF directory inside the file is a type we cannot read; anything else is
// damaged.
TwDecodeFailure unsupportedFailure(const std::filesystem::path& path) {
    std::array<char, 16> head{};
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const auto size = static_cast<std::uint64_t>(std::max<std::streamoff>(0, in.tellg()));
    in.seekg(0);
    in.read(head.data(), head.size());
    const std::string_view h(head.data(), static_cast<std::size_t>(in.gcount()));
    const bool little = h.substr(0, 2) == "II";
    const bool tiff = h.size() >= 8 && (h.substr(0, 2) == "II" || h.substr(0, 2) == "MM");
    if (tiff) {  // also ORF ("IIRO") and RW2 ("IIU"), whose headers keep the directory offset
        std::uint64_t offset = 0;
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<unsigned char>(h[little ? 7 - i : 4 + i]);
            offset = offset << 8 | byte;
        }
        return offset + 2 <= size ? TwDecodeFailure::UnsupportedType : TwDecodeFailure::Damaged;
    }
    const bool known = h.substr(0, 8) == "FUJIFILM" || (h.size() >= 12 && h.substr(4, 4) == "ftyp");
    return known ? TwDecodeFailure::UnsupportedType : TwDecodeFailure::Damaged;
}

// EXIF orientation for LibRaw's flip value (dcraw's "50132467" in reverse).
int exifOrientation(int flip) {
    static constexpr int kOrientation[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    return flip >= 0 && flip < 8 ? kOrientation[flip] : 1;
}

VImage fromProcessedBitmap(const libraw_processed_image_t& image) {
    if (image.bits != 8 || image.colors < 1 || image.colors > 4 ||
        image.data_size < static_cast<unsigned>(image.width) * image.height * image.colors)
        throw vips::VError("raw: unexpected bitmap layout");
    return TwImageFromPixels(image.data, image.width, image.height, image.colors);
}

struct BlobRelease {
    void operator()(VipsBlob* blob) const { vips_area_unref(VIPS_AREA(blob)); }
};

VImage jpegFromBytes(const unsigned char* data, std::size_t size) {
    const std::unique_ptr<VipsBlob, BlobRelease> blob(vips_blob_copy(data, size));
    return VImage::jpegload_buffer(blob.get(), VImage::option()->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
}

// The embedded preview, turned upright by the raw file's orientation (a
// preview JPEG's own orientation tag is not trusted on top of it). None when
// there is no preview of a usable size or it cannot be read; tried tells
// whether LibRaw was asked for it.
std::optional<VImage> decodePreview(LibRaw& raw, int& dataErrors, bool& tried) {
    const libraw_thumbnail_t& thumb = raw.imgdata.thumbnail;
    if (std::max(thumb.twidth, thumb.theight) < kTwRawPreviewMinSide || !TwWithinPixelLimit(thumb.twidth, thumb.theight))
        return std::nullopt;
    tried = true;
    const int errorsBefore = dataErrors;
    if (raw.unpack_thumb() != LIBRAW_SUCCESS || dataErrors != errorsBefore) return std::nullopt;
    int code = LIBRAW_SUCCESS;
    const ProcessedImage preview(raw.dcraw_make_mem_thumb(&code));
    if (!preview || code != LIBRAW_SUCCESS ||
        (preview->type != LIBRAW_IMAGE_JPEG && preview->type != LIBRAW_IMAGE_BITMAP))
        return std::nullopt;
    try {
        VImage image = preview->type == LIBRAW_IMAGE_JPEG ? jpegFromBytes(preview->data, preview->data_size)
                                                          : fromProcessedBitmap(*preview);
        if (!TwWithinPixelLimit(image)) return std::nullopt;
        image = image.copy_memory();  // reads every byte now, so a cut-off preview fails here
        image.remove(VIPS_META_ORIENTATION);
        image.set(VIPS_META_ORIENTATION, exifOrientation(raw.imgdata.sizes.flip));
        return image.autorot();
    } catch (const vips::VError&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<VImage> TwDecodeRawFile(const std::filesystem::path& path, TwDecodeProblem& problem) {
    // LibRaw's working data is large; it lives on the heap for one decode.
    const auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    int dataErrors = 0;
    raw->set_dataerror_handler(countDataError, &dataErrors);
    const int opened = raw->open_file(path.c_str());
    if (opened == LIBRAW_IO_ERROR && !std::ifstream(path, std::ios::binary).is_open()) {
        fail(problem, TwDecodeFailure::Unreadable, "cannot read the file");
        return std::nullopt;
    }
    if (opened == LIBRAW_FILE_UNSUPPORTED) {
        const TwDecodeFailure failure = unsupportedFailure(path);
        fail(problem, failure,
             failure == TwDecodeFailure::UnsupportedType ? "LibRaw does not know this camera's files"
                                                         : "not a camera raw file, or cut off");
        return std::nullopt;
    }
    if (opened != LIBRAW_SUCCESS || dataErrors > 0) {
        fail(problem, TwDecodeFailure::Damaged, libraw_strerror(opened));
        return std::nullopt;
    }
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    if (!TwWithinPixelLimit(sizes.raw_width, sizes.raw_height) || !TwWithinPixelLimit(sizes.width, sizes.height)) {
        fail(problem, TwDecodeFailure::TooLarge,
             std::to_string(sizes.width) + " × " + std::to_string(sizes.height) + " pixels");
        return std::nullopt;
    }
    bool triedPreview = false;
    if (std::optional<VImage> preview = decodePreview(*raw, dataErrors, triedPreview)) return preview;
    // A preview that failed can leave LibRaw unable to unpack the raw data.
    if (triedPreview) {
        raw->recycle();
        raw->set_dataerror_handler(countDataError, &dataErrors);
        if (raw->open_file(path.c_str()) != LIBRAW_SUCCESS) {
            fail(problem, TwDecodeFailure::Damaged, "cannot open the file again");
            return std::nullopt;
        }
    }

    libraw_output_params_t& params = raw->imgdata.params;
    params.use_camera_wb = 1;
    params.output_color = 1;  // sRGB
    params.output_bps = 8;
    dataErrors = 0;
    int code = raw->unpack();
    if (code == LIBRAW_SUCCESS && dataErrors == 0) code = raw->dcraw_process();
    if (code != LIBRAW_SUCCESS || dataErrors > 0) {
        fail(problem, TwDecodeFailure::Damaged,
             dataErrors > 0 ? "the raw data is cut off or corrupt" : libraw_strerror(code));
        return std::nullopt;
    }
    const ProcessedImage image(raw->dcraw_make_mem_image(&code));
    if (!image || code != LIBRAW_SUCCESS) {
        fail(problem, TwDecodeFailure::Damaged, libraw_strerror(code));
        return std::nullopt;
    }
    try {
        return fromProcessedBitmap(*image);  // LibRaw has turned it upright already
    } catch (const vips::VError& error) {
        fail(problem, TwDecodeFailure::Damaged, error.what());
        return std::nullopt;
    }
}
