// Bad and unusual inputs give a correct render or none, never a crash, a
// hang or a half-written file.
#include "ImagingFixtures.h"

#include "TestSupport.h"
#include "TwImage.h"
#include "TwImageDecoder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace imaging_fixtures;
using vips::VImage;
namespace fs = std::filesystem;

namespace {

// Computes the CRC-32 that PNG chunks carry, bit by bit with the reflected polynomial 0xedb88320
// and no lookup table; the mask from 0u - (crc & 1u) is all ones when the low bit is set and zero
// otherwise, so the polynomial is XORed in only then.
std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends v most significant byte first, as PNG lengths and sizes need; for example 13 becomes the
// bytes 00 00 00 0D.
void putBE(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

// A PNG whose header claims width × height; its data is a stub.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    // The eight-byte PNG signature; the explicit length keeps the embedded zero-free bytes exact
    // rather than relying on the terminator.
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr = "IHDR";
    putBE(ihdr, width);
    putBE(ihdr, height);
    // The five one-byte IHDR fields that follow width and height, giving 4 + 4 + 5 = 13 data
    // bytes, the length written next.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    putBE(out, 13);
    out += ihdr;
    // The CRC covers the chunk type and its data, which is why "IHDR" is part of the string
    // hashed.
    putBE(out, crc32(ihdr));
    // No IDAT chunk is written, so a decoder can read the claimed size but has no pixel data; the
    // file ends with an empty IEND chunk.
    putBE(out, 0);
    out += "IEND";
    putBE(out, crc32("IEND"));
    return out;
}

// Renders a file to out.jpg; returns whether a render came out.
bool renderTo(const fs::path& in, const fs::path& out, TwPlatformImage* result = nullptr) {
    TwImage image;
    // The load result is ignored on purpose here, so a failed load still goes through render and
    // write, and those must then yield nothing.
    image.loadImageFromFile(in.string());
    const TwPlatformImage rendered = image.getResultImageWithoutCaching({32, 24}, true);
    if (result) *result = rendered;
    const bool written = static_cast<bool>(TwWriteImageFile(rendered, out, TwImageFileType::JPEG));
    // Whatever the outcome, the output file exists exactly when the write reports success, so a
    // failure never leaves a partial file behind.
    EXPECT_EQ(written, fs::exists(out));
    return written;
}

TEST(BadInput, UnreadableFilesGiveNoneAndNoFile) {
    testing_support::TempDir dir;
    // Cases: a missing file (never written), plain text, a JPEG cut in half, a PNG claiming 20000
    // by 20000 with no data, and an SVG, which must be refused rather than rendered.
    testing_support::writeFile(dir / "text.jpg", "this is not a photo\n");
    save(muted(200, 150), dir / "whole.jpg");
    const std::string whole = testing_support::readFile(dir / "whole.jpg");
    testing_support::writeFile(dir / "truncated.jpg", whole.substr(0, whole.size() / 2));
    testing_support::writeFile(dir / "huge.png", pngHeaderOnly(20000, 20000));
    testing_support::writeFile(dir / "image.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
    for (const char* name : {"missing.jpg", "text.jpg", "truncated.jpg", "huge.png", "image.svg"}) {
        SCOPED_TRACE(name);
        const fs::path out = dir / (std::string(name) + ".out.jpg");
        EXPECT_FALSE(renderTo(dir / name, out));
        EXPECT_FALSE(fs::exists(out));
    }
    TwImage image;
    image.loadImageFromFile((dir / "whole.jpg").string());
    // A failed load drops the earlier source image but keeps the earlier path and name.
    EXPECT_FALSE(image.loadImageFromFile((dir / "text.jpg").string()));
    EXPECT_FALSE(image.hasSourceImage());
    EXPECT_EQ(image.getSourceFileName(), "whole.jpg");  // path and name keep their old values
    EXPECT_TRUE(TwDecodeImageBytes("garbage").isNone());
    EXPECT_FALSE(TwDecodeImageBytes(whole).isNone());
}

TEST(BadInput, UnusualButValidFilesRenderCorrectly) {
    testing_support::TempDir dir;
    save(solid(1, 1, 200, 40, 40), dir / "tiny.png");
    // The CMYK file goes through an ICC conversion and JPEG compression, hence the wide tolerance
    // of 45 below.
    save(solid(64, 48, 200, 40, 40).icc_transform("cmyk", VImage::option()->set("input_profile", "srgb")),
         dir / "cmyk.jpg", "[Q=95]");
    // Multiplying 8-bit values by 257 maps 0..255 onto 0..65535 exactly (255 × 257 = 65535),
    // giving a 16-bit PNG with the same colour.
    save((solid(64, 48, 200, 40, 40).cast(VIPS_FORMAT_USHORT) * 257)
             .cast(VIPS_FORMAT_USHORT)
             .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16)),
         dir / "deep.png");
    save(solid(64, 48, 90, 90, 90).extract_band(0).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W)),
         dir / "grey.jpg");
    // An alpha band of zero makes every pixel fully transparent; the expected result below is
    // white, so transparency renders over white.
    const VImage transparent = solid(64, 48, 200, 40, 40).bandjoin_const({0.0});
    save(transparent.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)), dir / "alpha.png");

    struct Case { const char* name; std::vector<int> colour; int tolerance; };
    for (const Case& c : {Case{"tiny.png", {200, 40, 40}, 6}, Case{"cmyk.jpg", {200, 40, 40}, 45},
                          Case{"deep.png", {200, 40, 40}, 3}, Case{"grey.jpg", {90, 90, 90}, 4},
                          Case{"alpha.png", {255, 255, 255}, 2}}) {
        SCOPED_TRACE(c.name);
        TwPlatformImage out;
        ASSERT_TRUE(renderTo(dir / c.name, dir / (std::string(c.name) + ".out.jpg"), &out));
        // Whatever the input's band count (one grey, four with alpha), the render has exactly
        // three bands.
        EXPECT_EQ(out.vipsImage().bands(), 3);
        // The point 16, 12 is the centre of the 32 by 24 render.
        const auto p = pixelAt(out, 16, 12);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.colour[k], c.tolerance);
    }
}

}  // namespace
