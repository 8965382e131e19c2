/*
 * Builds inputs and observers for the library tests: photos with deterministic pixels in many
 * formats, DNG raw files written field by field with libtiff, and readers for a file's size and
 * leading bytes. writePhoto generates its pixels from a seed and then picks a writer by extension:
 * the program's own encoder for BMP, libheif for oriented HEIF and AVIF, and libvips for
 * everything else, with any orientation attached as metadata. NotificationLog subscribes to the
 * four library notifications for as long as it lives and keeps them in arrival order. runBatch
 * joins it to addImages: it waits on the main loop for the finished notification and then for the
 * library's worker.
 */
#include "LibraryFixtures.h"

#include "TwImageEncoder.h"
#include "TwImageLibrary.h"
#include "TwNotifications.h"
#include "TwVipsRuntime.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <tiffio.h>
#include <vips/vips8>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

using vips::VImage;

namespace library_fixtures {

namespace {

// HEIF keeps a photo's orientation in the container (the rotation and
// mirror boxes a phone writes), which the reader applies; libvips' saver
// writes none, so the photo is encoded with libheif itself.
void writeHeifPhoto(const std::filesystem::path& path, const VImage& photo, int orientation, bool av1) {
    // The libvips pixels are packed rows of width*3 bytes, but the libheif plane may have a wider
    // stride, so each row is copied on its own. This assumes three 8-bit bands, as writePhoto
    // builds.
    heif_image* image = nullptr;
    heif_image_create(photo.width(), photo.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, photo.width(), photo.height(), 8);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    std::size_t size = 0;
    // The buffer from write_to_memory belongs to the caller and is released with g_free once it
    // has been copied.
    void* pixels = photo.write_to_memory(&size);
    const std::size_t row = static_cast<std::size_t>(photo.width()) * 3;
    for (int y = 0; y < photo.height(); ++y)
        std::memcpy(plane + static_cast<std::size_t>(y) * stride, static_cast<std::uint8_t*>(pixels) + y * row, row);
    g_free(pixels);

    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    // av1 selects AV1 compression for .avif and HEVC for .heic/.heif.
    heif_context_get_encoder_for_format(context, av1 ? heif_compression_AV1 : heif_compression_HEVC, &encoder);
    heif_encoding_options* options = heif_encoding_options_alloc();
    // The orientation number goes into the container as heif_orientation; the pixels themselves
    // are not rotated.
    options->image_orientation = static_cast<heif_orientation>(orientation);
    const heif_error encoded = heif_context_encode_image(context, image, encoder, options, nullptr);
    // Failures are non-fatal expectations, so the frees below still run.
    EXPECT_EQ(encoded.code, heif_error_Ok) << encoded.message;
    const heif_error written = heif_context_write_to_file(context, path.c_str());
    EXPECT_EQ(written.code, heif_error_Ok) << written.message;
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_context_free(context);
    heif_image_release(image);
}

// Marks the current directory as DNG: version, make and model, an identity colour matrix, a
// neutral white balance, an illuminant and the orientation. writeDng puts these on whichever
// directory it writes first.
void setDngTags(TIFF* tiff, int orientation) {
    const std::uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(tiff, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tiff, TIFFTAG_DNGBACKWARDVERSION, version);
    TIFFSetField(tiff, TIFFTAG_MAKE, "Folioset");
    TIFFSetField(tiff, TIFFTAG_MODEL, "Test Camera");
    TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, "Folioset Test Camera");
    const float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, 9, matrix);
    const float neutral[3] = {1, 1, 1};
    TIFFSetField(tiff, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(tiff, TIFFTAG_CALIBRATIONILLUMINANT1, 21);  // D65
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
}

// Uncompressed, chunky samples, and one strip holding every row, so TIFFWriteScanline can write
// the rows top to bottom.
void setLayout(TIFF* tiff, int width, int height, int bits, int samples, int photometric) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
}

}  // namespace

// With a preview, the first directory is the reduced RGB preview carrying the DNG tags, and the
// mosaic follows as its sub-directory. Without one, the mosaic is the main directory and carries
// the tags itself.
void writeDng(const std::filesystem::path& path, int width, int height, int orientation, int previewLongSide) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(tiff);
    if (previewLongSide > 0) {
        const int pw = previewLongSide;
        // The preview is 3:2, so previewLongSide 600 gives 600x400 in integer arithmetic.
        const int ph = previewLongSide * 2 / 3;
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
        setLayout(tiff, pw, ph, 8, 3, PHOTOMETRIC_RGB);
        setDngTags(tiff, orientation);
        // A count of 1 reserves one sub-directory; the 0 is only a placeholder offset, filled in
        // when that directory is written.
        std::uint64_t mosaic[1] = {0};
        TIFFSetField(tiff, TIFFTAG_SUBIFD, 1, mosaic);  // the next directory becomes its sub-directory
        std::vector<std::uint8_t> row(static_cast<std::size_t>(pw) * 3);
        for (int x = 0; x < pw; ++x) {
            // Every preview pixel is the same red-dominant colour.
            row[x * 3] = 200;
            row[x * 3 + 1] = 30;
            row[x * 3 + 2] = 30;
        }
        for (int y = 0; y < ph; ++y) TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
        TIFFWriteDirectory(tiff);
    }
    // Resets the subfile type so the mosaic is marked full resolution, unlike the reduced preview
    // before it.
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
    setLayout(tiff, width, height, 16, 1, PHOTOMETRIC_CFA);
    // The CFA pattern repeats every 2x2 pixels.
    const std::uint16_t repeat[2] = {2, 2};
    TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
    const std::uint8_t pattern[4] = {0, 1, 1, 2};  // red, green / green, blue
    TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, pattern);
    // The white level is the full 16-bit range, so 50000 reads as bright and 8000 as dark.
    const std::uint32_t white = 65535;
    TIFFSetField(tiff, TIFFTAG_WHITELEVEL, 1, &white);
    if (previewLongSide <= 0) setDngTags(tiff, orientation);
    std::vector<std::uint16_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        // The bright block is the top-left quarter: for 8x6 that is x<4 and y<3.
        for (int x = 0; x < width; ++x) row[x] = x < width / 2 && y < height / 2 ? 50000 : 8000;
        TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
}

void writePhoto(const std::filesystem::path& path, int width, int height, int seed, int orientation) {
    TwEnsureVips();
    // Pixels made here rather than by a libvips pipeline: every photo is its
    // own, byte for byte, whatever else runs libvips meanwhile (the library
    // takes files of equal content for one photo).
    std::mt19937 noise(static_cast<std::uint32_t>(seed) * 2654435761u + 1u);
    std::normal_distribution<double> grain(0.0, 6.0);
    // The wave frequency also grows with the seed (seed 0 gives 1, seed 2 gives 1.74), so photos
    // differ in pattern as well as grain.
    const double f = 1.0 + seed * 0.37;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Smooth waves of amplitude 60 around 130, 115 and 100 per channel, plus Gaussian
            // grain with a standard deviation of 6. Each value is clamped to 0..255 before
            // truncation to a byte.
            const double channels[3] = {
                std::sin(x * (f * 6.28 / width)) * 60 + 130,
                std::cos(y * (f * 4.0 / height)) * 60 + 115,
                std::sin((x - y) * (3.0 / (width + height))) * 60 + 100,
            };
            for (int c = 0; c < 3; ++c) {
                const double value = std::clamp(channels[c] + grain(noise), 0.0, 255.0);
                pixels[(static_cast<std::size_t>(y) * width + x) * 3 + c] = static_cast<unsigned char>(value);
            }
        }
    }
    // new_from_memory only refers to the vector. copy_memory renders the pixels into memory the
    // image owns, so photo outlives pixels.
    const VImage photo = VImage::new_from_memory(pixels.data(), pixels.size(), width, height, 3, VIPS_FORMAT_UCHAR)
                             .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                             .copy_memory();
    const std::string extension = path.extension().string();
    // BMP goes through the program's own image writer instead of libvips.
    if (extension == ".bmp" || extension == ".BMP") {
        ASSERT_TRUE(TwWriteImageFile(TwPlatformImage(photo), path, TwImageFileType::BMP));
        return;
    }
    // The program opens JPEG XL files only; libvips' writer is allowed here.
    if (extension == ".jxl") vips_operation_block_set("VipsForeignSaveJxl", FALSE);
    // An orientation of 0 means no orientation, and the file is saved as is.
    if (orientation == 0) {
        photo.write_to_file(path.c_str());
        return;
    }
    // HEIF-family files take the orientation in the container through libheif, and only .avif uses
    // AV1.
    if (extension == ".heic" || extension == ".HEIC" || extension == ".heif" || extension == ".avif") {
        writeHeifPhoto(path, photo, orientation, extension == ".avif");
        return;
    }
    // photo is const, so the orientation is set on a copy and handed to the libvips saver as
    // metadata.
    VImage turned = photo.copy();
    turned.set(VIPS_META_ORIENTATION, orientation);
    turned.write_to_file(path.c_str());
}

// Any libvips error becomes {0, 0}, so tests compare sizes without catching exceptions.
std::pair<int, int> imageSize(const std::filesystem::path& path) {
    try {
        const VImage image = VImage::new_from_file(path.c_str());
        return {image.width(), image.height()};
    } catch (const vips::VError&) {
        return {0, 0};
    }
}

std::string magic(const std::filesystem::path& path, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    // Shrinks to the bytes actually read, so a short file gives a shorter string rather than
    // trailing NULs.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// Registers this object as observer of all four notifications. Each record keeps the name, the
// text and, when the payload is a TwThumbAndFullPaths, its savedImageName.
NotificationLog::NotificationLog() {
    for (const char* name : {TW_BEGAN_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION, TW_ADDING_IMAGE_TO_LIBRARY_NOTIFICATION,
                             TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION, TW_FINISHED_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION}) {
        TwNotificationCenter::defaultCenter().addObserver(this, name, [this](const TwNotification& n) {
            Received r{n.name, n.text, {}};
            if (const auto* request = n.payloadAs<TwThumbAndFullPaths>()) r.savedName = request->savedImageName;
            m_received.push_back(r);
        });
    }
}

// Unsubscribing here stops callbacks that capture this from running after the log is gone.
NotificationLog::~NotificationLog() { TwNotificationCenter::defaultCenter().removeObserver(this); }

// True only while the last record is the finished notification; any later notification makes it
// false again.
bool NotificationLog::finished() const {
    return !m_received.empty() && m_received.back().name == TW_FINISHED_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION;
}

// Only "added" notifications carry a saved name, so only those are collected, in arrival order.
std::vector<wxString> NotificationLog::savedNames() const {
    std::vector<wxString> names;
    for (const Received& r : m_received) {
        if (r.name == TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION) names.push_back(r.savedName);
    }
    return names;
}

std::vector<std::string> NotificationLog::names() const {
    std::vector<std::string> names;
    for (const Received& r : m_received) names.push_back(r.name);
    return names;
}

bool waitForBatch(const NotificationLog& log) {
    // Generous: sanitizer builds on a loaded machine are slow.
    return testing_support::runUntil([&log] { return log.finished(); }, std::chrono::minutes(2));
}

// The log is created before addImages so the first notification is not missed. A refused batch
// returns false at once. After finished arrives, the call also waits for the worker, and the log
// unsubscribes when the function returns.
bool runBatch(TwImageLibrary& library, std::vector<TwThumbAndFullPaths> requests, std::size_t storeAtMost) {
    const NotificationLog log;
    if (!library.addImages(std::move(requests), storeAtMost)) return false;
    const bool finished = waitForBatch(log);
    library.waitForWorker();
    return finished;
}

}  // namespace library_fixtures
