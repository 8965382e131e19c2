// Encoding to every file type, quality mapping, no metadata and atomic
// writes.
#include "ImagingFixtures.h"

#include "TestSupport.h"
#include "TwBmpIcoWriter.h"
#include "TwImageDecoder.h"
#include "TwImageEncoder.h"

#include <gtest/gtest.h>

using namespace imaging_fixtures;
using vips::VImage;
namespace fs = std::filesystem;

namespace {

std::uint32_t le32(const std::string& s, std::size_t at) {
    // Reads four bytes as little-endian. The last byte is widened to 32 bits before the 24-bit
    // shift, so a high bit there does not land in the sign bit of an int.
    return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8 |
           static_cast<unsigned char>(s[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

TEST(Encoder, EveryTypeWritesAReadableFile) {
    testing_support::TempDir dir;
    const TwPlatformImage image(solid(10, 6, 250, 10, 20));
    for (const char* name : {"a.jpg", "a.png", "a.gif", "a.tif", "a.bmp", "a.ico"}) {
        SCOPED_TRACE(name);
        const auto type = TwImageFileTypeFromExtension(fs::path(name).extension().string());
        ASSERT_TRUE(type);
        ASSERT_TRUE(TwWriteImageFile(image, dir / name, *type));
        const std::string bytes = testing_support::readFile(dir / name);
        if (*type == TwImageFileType::BMP) {
            EXPECT_EQ(bytes.substr(0, 2), "BM");
            // Offsets 18 and 22 are the width and height fields of the BMP info header.
            EXPECT_EQ(le32(bytes, 18), 10u);
            EXPECT_EQ(le32(bytes, 22), 6u);
            // The 54-byte header is followed by six rows of 10 × 3 = 30 pixel bytes, each padded
            // up to 32, a multiple of four.
            EXPECT_EQ(bytes.size(), 54u + 32u * 6u);  // rows padded to 32 bytes
            // The first pixel's bytes are blue, green, red, so red (250) is the third byte.
            EXPECT_EQ(static_cast<unsigned char>(bytes[54 + 2]), 250);  // BGR order
        } else if (*type == TwImageFileType::ICO) {
            EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\1\0", 4));
            // The image data starts after the 6-byte icon header and one 16-byte directory entry,
            // at offset 22, and decodes by itself.
            EXPECT_FALSE(TwDecodeImageBytes(bytes.substr(22)).isNone());
        } else {
            const TwPlatformImage back = TwDecodeImageBytes(bytes);
            ASSERT_FALSE(back.isNone());
            EXPECT_EQ(back.width(), 10);
            EXPECT_NEAR(pixelAt(back, 5, 3)[0], 250, 8);
        }
    }
    EXPECT_FALSE(TwImageFileTypeFromExtension(".webm"));
    EXPECT_FALSE(TwEncodeIcoFromPng("x", 300, 300));
}

TEST(Encoder, JpegQualityFollowsTheFactorAndMetadataIsStripped) {
    // The factor is scaled by 100 and rounded, then clamped to 1..100; for example 0.555 gives
    // 55.5, which rounds to 56.
    EXPECT_EQ(TwJpegQuality(0.9), 90);
    EXPECT_EQ(TwJpegQuality(0.555), 56);
    EXPECT_EQ(TwJpegQuality(7.0), 100);
    EXPECT_EQ(TwJpegQuality(-1.0), 1);
    VImage photo = muted(160, 120).copy();
    photo.set("exif-ifd0-Make", "Camera Maker");
    // The photo is given camera EXIF and an orientation so the encoder has metadata to drop.
    photo.set("orientation", 1);
    testing_support::TempDir dir;
    save(photo, dir / "exif.jpg");
    const TwPlatformImage decoded = TwDecodeImageFile(dir / "exif.jpg");
    const auto small = TwEncodeImage(decoded, TwImageFileType::JPEG, 0.2);
    const auto large = TwEncodeImage(decoded, TwImageFileType::JPEG, 0.95);
    ASSERT_TRUE(small && large);
    EXPECT_LT(small->size(), large->size());
    const VImage back = VImage::new_from_buffer(large->data(), large->size(), "");
    // A type of 0 means the field is absent: the encoded JPEG carries neither EXIF nor an ICC
    // profile.
    EXPECT_EQ(back.get_typeof("exif-data"), 0u);
    EXPECT_EQ(back.get_typeof(VIPS_META_ICC_NAME), 0u);
}

TEST(Encoder, FailedRenderLeavesTheOldFile) {
    testing_support::TempDir dir;
    testing_support::writeFile(dir / "keep.jpg", "old");
    // An empty image cannot be written, and the existing file keeps its old content.
    EXPECT_FALSE(TwWriteImageFile(TwPlatformImage(), dir / "keep.jpg", TwImageFileType::JPEG));
    EXPECT_EQ(testing_support::readFile(dir / "keep.jpg"), "old");
    save(muted(100, 80), dir / "full.jpg");
    const std::string whole = testing_support::readFile(dir / "full.jpg");
    testing_support::writeFile(dir / "cut.jpg", whole.substr(0, whole.size() / 3));
    const TwPlatformImage cut = TwDecodeImageFile(dir / "cut.jpg");  // header reads, pixels fail
    // A failure while reading pixels during the write also leaves the target untouched.
    EXPECT_FALSE(TwWriteImageFile(cut, dir / "keep.jpg", TwImageFileType::PNG));
    EXPECT_EQ(testing_support::readFile(dir / "keep.jpg"), "old");
    // Only keep.jpg, full.jpg and cut.jpg remain, so no temporary file from the failed writes is
    // left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

}  // namespace
