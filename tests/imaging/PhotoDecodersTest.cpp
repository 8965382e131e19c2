// The decoders of our own choosing: BMP files in the layouts people have
// (our reader), JPEG XL (libvips' loader, opened for it), and the reasons
// a file is refused.
#include "ImagingFixtures.h"

#include "TwImageDecoder.h"
#include "TwVipsRuntime.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace fs = std::filesystem;
using Rgb = std::array<int, 3>;

namespace {

// Little-endian writers matching BMP's byte order: put16 appends the low then the high byte, and
// put32 appends two such halves, low half first.
void put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// One BMP variant for bmp() to write; masks and palette may be empty.
struct BmpLayout {
    int bits = 24;
    std::uint32_t compression = 0;  // 0 plain, 1 RLE8, 2 RLE4, 3 bit masks
    bool topDown = false;
    int infoSize = 40;              // 12: the old core header; 108: version 4 with its masks inside
    std::vector<std::uint32_t> masks;
    std::vector<Rgb> palette;
};

BmpLayout layout(int bits, std::uint32_t compression = 0, bool topDown = false, int infoSize = 40,
                 std::vector<std::uint32_t> masks = {}, std::vector<Rgb> palette = {}) {
    return {bits, compression, topDown, infoSize, std::move(masks), std::move(palette)};
}

constexpr int kWidth = 5;  // an odd width, so rows are padded
constexpr int kHeight = 3;

// A BMP of kWidth × kHeight; value(x, y) is the palette index or the packed
// pixel (0xRRGGBB for 24 bits) of the pixel at x, y (y = 0 the top row).
// Run-length files take their coded pixels as they are.
std::string bmp(const BmpLayout& layout, const std::function<std::uint32_t(int, int)>& value,
                const std::string& runLengths = {}) {
    // The core header stores width and height as 16-bit fields and has no compression, colour
    // count or mask fields.
    std::string info;
    if (layout.infoSize == 12) {
        put32(info, 12);
        put16(info, kWidth);
        put16(info, kHeight);
        put16(info, 1);
        put16(info, static_cast<std::uint32_t>(layout.bits));
    } else {
        put32(info, static_cast<std::uint32_t>(layout.infoSize));
        put32(info, kWidth);
        // A top-down file stores a negative height; the cast writes −3 in two's complement.
        put32(info, static_cast<std::uint32_t>(layout.topDown ? -kHeight : kHeight));
        put16(info, 1);
        put16(info, static_cast<std::uint32_t>(layout.bits));
        put32(info, layout.compression);
        // Image size and both resolutions are left as zero.
        for (int i = 0; i < 3; ++i) put32(info, 0);
        // The colour count is the palette length; the next field, important colours, stays zero.
        put32(info, static_cast<std::uint32_t>(layout.palette.size()));
        put32(info, 0);
        // A header longer than 40 holds four masks, missing ones written as zero, and is padded
        // with zeros to its full size, 108 here; a 40-byte header gets its masks appended after it
        // instead.
        if (layout.infoSize > 40) {
            for (std::size_t i = 0; i < 4; ++i) put32(info, i < layout.masks.size() ? layout.masks[i] : 0);
            info.resize(static_cast<std::size_t>(layout.infoSize), '\0');
        } else {
            for (const std::uint32_t mask : layout.masks) put32(info, mask);
        }
    }
    // Palette entries are stored blue, green, red, with a fourth zero byte except after the core
    // header.
    for (const Rgb& c : layout.palette) {
        info.push_back(static_cast<char>(c[2]));
        info.push_back(static_cast<char>(c[1]));
        info.push_back(static_cast<char>(c[0]));
        if (layout.infoSize != 12) info.push_back('\0');
    }
    // When coded run lengths are given, value is never called and the bytes are used as they are.
    std::string pixels = runLengths;
    if (pixels.empty()) {
        // Rows are padded to a multiple of four bytes: 24 bits × 5 = 120 bits gives 16 bytes, and
        // 4 bits × 5 = 20 bits gives 4.
        const std::size_t rowBytes = (static_cast<std::size_t>(layout.bits) * kWidth + 31) / 32 * 4;
        for (int row = 0; row < kHeight; ++row) {
            // Without topDown the file starts with the bottom row, so row 0 is written from y = 2.
            const int y = layout.topDown ? row : kHeight - 1 - row;
            std::string line(rowBytes, '\0');
            for (int x = 0; x < kWidth; ++x) {
                const std::uint32_t v = value(x, y);
                if (layout.bits < 8) {
                    const int bit = x * layout.bits;
                    // Pixels below 8 bits fill each byte from the most significant end: at 4 bits,
                    // x = 0 shifts by 4 into the high nibble and x = 1 lands in the low nibble of
                    // the same byte.
                    line[bit / 8] = static_cast<char>(line[bit / 8] | v << (8 - layout.bits - bit % 8));
                } else {
                    // Wider pixels are stored least significant byte first, so 0xRRGGBB becomes
                    // blue, green, red.
                    for (int b = 0; b < layout.bits / 8; ++b) line[x * layout.bits / 8 + b] = static_cast<char>(v >> (8 * b));
                }
            }
            pixels += line;
        }
    }
    std::string file = "BM";
    // Pixel data starts after the 14-byte file header and the info block with its palette; the
    // file size field adds the pixel bytes to that offset.
    const std::uint32_t offset = 14 + static_cast<std::uint32_t>(info.size());
    put32(file, offset + static_cast<std::uint32_t>(pixels.size()));
    put32(file, 0);
    put32(file, offset);
    return file + info + pixels;
}

// Returns an array rather than a vector so results compare directly with Rgb values.
Rgb pixelAt(const TwPlatformImage& image, int x, int y) {
    const std::vector<double> p = image.vipsImage().getpoint(x, y);
    return {static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2])};
}

const std::vector<Rgb> kPalette = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                   {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {128, 128, 128}};

// Repeats the eight colours to the requested length; the 256 entries for the core header cycle
// through them 32 times.
std::vector<Rgb> palette(std::size_t count) {
    std::vector<Rgb> colours;
    for (std::size_t i = 0; i < count; ++i) colours.push_back(kPalette[i % kPalette.size()]);
    return colours;
}

TEST(BmpDecoder, ReadsTheLayoutsPeopleHave) {
    ASSERT_TRUE(TwEnsureVips());
    // Channels reach 200 at most: x·50 for x ≤ 4 and y·100 for y ≤ 2.
    const auto rgb = [](int x, int y) { return Rgb{x * 50, y * 100, 200}; };
    const auto packed = [&rgb](int x, int y) {
        const Rgb c = rgb(x, y);
        return static_cast<std::uint32_t>(c[0] << 16 | c[1] << 8 | c[2]);
    };
    const auto indexed = [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 4); };
    const auto fromPalette = [](int x, int y) { return kPalette[(x + y) % 4]; };
    // 5-bit channels: 0..31 scaled to 0..255.
    const auto five = [](int x, int y) { return Rgb{x * 7 * 255 / 31, y * 10 * 255 / 31, 255}; };
    // x·7 ≤ 28 and y·10 ≤ 20 stay within 5 bits; red sits at bit 10, green at bit 5, blue at bit
    // 0. Expected red for x = 4 is 28 × 255 / 31 = 230 with integer division, and blue 31 becomes
    // 255.
    const auto packed555 = [](int x, int y) { return static_cast<std::uint32_t>(x * 7 << 10 | y * 10 << 5 | 31); };
    // In 5-6-5 green has six bits, so y·20 may reach 40, which six scales as 40 × 255 / 63 = 161.
    const auto packed565 = [](int x, int y) { return static_cast<std::uint32_t>(x * 7 << 11 | y * 20 << 5 | 31); };
    const auto six = [](int x, int y) { return Rgb{x * 7 * 255 / 31, y * 20 * 255 / 63, 255}; };
    // Every other pixel fully transparent: over white.
    const auto alpha = [&packed](int x, int y) { return packed(x, y) | ((x + y) % 2 ? 0u : 0xFF000000u); };
    // (1, 0) has alpha 0 and is expected as white; (0, 0) has alpha 0xFF and keeps rgb(0, 0).
    const auto overWhite = [&rgb](int x, int y) { return (x + y) % 2 ? Rgb{255, 255, 255} : rgb(x, y); };

    const struct {
        const char* name;
        BmpLayout layout;
        std::function<std::uint32_t(int, int)> value;
        std::function<Rgb(int, int)> expected;
    } cases[] = {
        {"24 bits", layout(24), packed, rgb},
        {"24 bits, top row first", layout(24, 0, true), packed, rgb},
        {"32 bits", layout(32), packed, rgb},
        {"8 bits", layout(8, 0, false, 40, {}, palette(4)), indexed, fromPalette},
        {"4 bits", layout(4, 0, false, 40, {}, palette(16)), indexed, fromPalette},
        {"1 bit", layout(1, 0, false, 40, {}, palette(2)),
         [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 2); },
         [](int x, int y) { return kPalette[(x + y) % 2]; }},
        {"8 bits, core header", layout(8, 0, false, 12, {}, palette(256)), indexed, fromPalette},
        {"16 bits", layout(16), packed555, five},
        {"16 bits, 5-6-5 masks", layout(16, 3, false, 40, {0xF800, 0x07E0, 0x001F}), packed565, six},
        {"32 bits with alpha, version 4", layout(32, 3, false, 108, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}), alpha,
         overWhite},
    };
    // Each case is decoded from memory and compared pixel by pixel with its expected colours, y =
    // 0 being the top row whatever the stored order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwDecodeProblem problem;
        const TwPlatformImage image = TwDecodeImageBytes(bmp(c.layout, c.value), &problem);
        ASSERT_FALSE(image.isNone()) << problem.detail;
        EXPECT_EQ(image.width(), kWidth);
        EXPECT_EQ(image.height(), kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) EXPECT_EQ(pixelAt(image, x, y), c.expected(x, y)) << x << "," << y;
    }
}

// Runs and literal runs, end of line, end of bitmap; rows the codes do not
// reach keep the first palette colour.
TEST(BmpDecoder, ReadsRunLengthCodedFiles) {
    ASSERT_TRUE(TwEnsureVips());
    using namespace std::string_literals;
    const struct {
        const char* name;
        BmpLayout layout;
        std::string codes;  // bottom row first
        // Indexes list rows top first while the codes run bottom first, so the last row of indexes
        // matches the first codes.
        std::array<std::array<int, kWidth>, kHeight> indexes;  // top row first
    } cases[] = {
        {"RLE8", layout(8, 1, false, 40, {}, palette(4)),
         "\x05\x01\x00\x00"s "\x00\x03\x02\x03\x02\x00"s "\x00\x01"s,
         {{{0, 0, 0, 0, 0}, {2, 3, 2, 0, 0}, {1, 1, 1, 1, 1}}}},
        {"RLE4", layout(4, 2, false, 40, {}, palette(8)),
         "\x05\x12\x00\x00"s "\x00\x05\x34\x56\x70\x00"s "\x00\x01"s,
         {{{0, 0, 0, 0, 0}, {3, 4, 5, 6, 7}, {1, 2, 1, 2, 1}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwDecodeProblem problem;
        // No value function is passed; the codes take the place of the generated pixel rows.
        const TwPlatformImage image = TwDecodeImageBytes(bmp(c.layout, {}, c.codes), &problem);
        ASSERT_FALSE(image.isNone()) << problem.detail;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                EXPECT_EQ(pixelAt(image, x, y), kPalette[c.indexes[y][x]]) << x << "," << y;
    }
}

TEST(BmpDecoder, RefusesWhatItCannotReadWithAReason) {
    ASSERT_TRUE(TwEnsureVips());
    const auto grey = [](int, int) { return 0x808080u; };
    const std::string good = bmp(layout(24), grey);
    std::string huge = good;
    // Offsets 18 and 22 are the width and height fields: 14 bytes of file header plus the 4-byte
    // header size.
    huge.replace(18, 4, std::string("\x20\x4e\0\0", 4));  // 20000 × 20000
    huge.replace(22, 4, std::string("\x20\x4e\0\0", 4));
    // The palette has four entries and every pixel is index 1, so only the bit depth is unusual.
    std::string twoBits = bmp(layout(2, 0, false, 40, {}, palette(4)), [](int, int) { return 1u; });
    const struct {
        const char* name;
        std::string bytes;
        TwDecodeFailure failure;
    } cases[] = {
        {"cut off", good.substr(0, good.size() - 10), TwDecodeFailure::Damaged},
        {"header only", good.substr(0, 20), TwDecodeFailure::Damaged},
        {"run lengths without their end", bmp(layout(8, 1, false, 40, {}, palette(2)), {}, std::string("\x05\x01\x00", 3)),
         TwDecodeFailure::Damaged},
        {"no size", bmp(layout(24), grey).replace(18, 4, std::string(4, '\0')), TwDecodeFailure::Damaged},
        {"too large", huge, TwDecodeFailure::TooLarge},
        {"a JPEG inside", bmp(layout(24), grey).replace(30, 1, "\x04"), TwDecodeFailure::UnsupportedType},
        {"2 bits per pixel", twoBits, TwDecodeFailure::UnsupportedType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwDecodeProblem problem;
        // Every refusal gives no image and a failure kind; the detail is printed only when the
        // kind is wrong.
        EXPECT_TRUE(TwDecodeImageBytes(c.bytes, &problem).isNone());
        EXPECT_EQ(problem.failure, c.failure) << problem.detail;
    }
}

TEST(PhotoDecoders, JpegXlFilesOpen) {
    ASSERT_TRUE(TwEnsureVips());
    testing_support::TempDir dir;
    // The program only reads JPEG XL; the test writes its file with libvips.
    vips_operation_block_set("VipsForeignSaveJxl", FALSE);
    // black() with three bands plus a three-value constant gives a flat orange image, cast to 8
    // bits and tagged sRGB.
    const vips::VImage orange = (vips::VImage::black(40, 30, vips::VImage::option()->set("bands", 3)) +
                                 std::vector<double>{250, 140, 20})
                                    .cast(VIPS_FORMAT_UCHAR)
                                    .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // Lossless saving keeps the exact colour checked at the centre below.
    orange.write_to_file((dir / "photo.jxl").c_str(), vips::VImage::option()->set("lossless", true));
    TwDecodeProblem problem;
    const TwPlatformImage image = TwDecodeImageFile(dir / "photo.jxl", &problem);
    ASSERT_FALSE(image.isNone()) << problem.detail;
    EXPECT_EQ(image.width(), 40);
    EXPECT_EQ(image.height(), 30);
    EXPECT_EQ(pixelAt(image, 20, 15), (Rgb{250, 140, 20}));
}

}  // namespace
