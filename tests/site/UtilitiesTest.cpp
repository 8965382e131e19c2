/*
 * Table-driven checks of the site utility helpers: cleaning file names, converting between colors
 * and six-digit hex text, filtering image extensions, summing folder sizes recursively and
 * locating the sites directory under the data folder. Each row pairs an input with its exact
 * expected result. The row label or input goes into the failure message, so a failing row can be
 * found.
 */
#include "TwUtilities.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using testing_support::TempDir;
using testing_support::writeFile;

TEST(Utilities, SanitizesNames) {
    // An empty optional in expected means the name is refused outright, which differs from an
    // empty string: the row of only specials and blanks cleans down to "" while the dot rows are
    // rejected.
    struct Case {
        const char* name;
        std::optional<wxString> input;
        std::optional<wxString> expected;
    };
    // The length limit counts UTF-8 bytes. The last row has 99 + 51 + 4 + 2 + 3 + 42 = 201 bytes
    // but only 197 characters and is still refused, while 200 ASCII bytes pass. Dot-only names are
    // refused after the specials are stripped, so "./." becomes ".." and fails.
    const Case cases[] = {
        {"none", std::nullopt, std::nullopt},
        {"blanks and specials", wxString("  My/Site?  "), wxString("MySite")},
        {"every special", wxString("a/b\\c?d%e*f|g\"h<i>j"), wxString("abcdefghij")},
        {"only specials and blanks", wxString(" /?* \t\n "), wxString("")},
        {"line breaks trimmed", wxString("\n\r Site \r\n"), wxString("Site")},
        {"inner blanks kept", wxString("My  Site"), wxString("My  Site")},
        {"unicode kept", wxString::FromUTF8("Caf\xC3\xA9 \xE6\x97\xA5"), wxString::FromUTF8("Caf\xC3\xA9 \xE6\x97\xA5")},
        {"dot", wxString(" . "), std::nullopt},
        {"dot dot", wxString(".."), std::nullopt},
        {"all dots", wxString("...."), std::nullopt},
        {"dots around a slash", wxString("./."), std::nullopt},
        {"dotted name is fine", wxString(".hidden.site"), wxString(".hidden.site")},
        {"inner control character", wxString("a\tb"), std::nullopt},
        {"inner line feed", wxString("a\nb"), std::nullopt},
        {"NUL", wxString("a") + wxString(wxUniChar(0)) + wxString("b"), std::nullopt},
        {"200 bytes", wxString(std::string(200, 'x')), wxString(std::string(200, 'x'))},
        {"201 bytes", wxString(std::string(201, 'x')), std::nullopt},
        {"201 bytes of UTF-8", wxString::FromUTF8(std::string(99, 'x') + std::string(51, 'y') + "\xC3\xA9\xC3\xA9" "ab" "\xE6\x97\xA5" + std::string(42, 'z')), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TwUtilities::sanitizeFileNameString(c.input), c.expected) << c.name;
    }
}

TEST(Utilities, FormatsColorsAsHex) {
    struct Case {
        std::optional<TwColor> color;
        const char* hex;
    };
    // Each channel is limited to 0..1, multiplied by 255 and truncated, not rounded. So 0.5 gives
    // 127.5 and then 7F, and 0.999 gives 254.7 and then FE. 1.7 ends as FF, while -0.3, NaN and
    // 1e-9 all give 00. Alpha is never written, and an absent color prints as black.
    const Case cases[] = {
        {std::nullopt, "000000"},
        {TwColor{1, 1, 1, 1}, "FFFFFF"},
        {TwColor{0.5, 0.5, 0.5, 1}, "7F7F7F"},
        {TwColor{1, 128 / 255.0, 0, 1}, "FF8000"},
        {TwColor{10 / 255.0, 11 / 255.0, 171 / 255.0, 0.2}, "0A0BAB"},
        {TwColor{1.7, -0.3, 2.0, 1}, "FF00FF"},
        {TwColor{std::nan(""), 0.999, 1e-9, 1}, "00FE00"},
    };
    for (const Case& c : cases) EXPECT_EQ(TwUtilities::getHexColor(c.color), c.hex) << c.hex;
}

TEST(Utilities, ReadsColorsFromHex) {
    struct Case {
        const char* text;
        int red, green, blue;
    };
    // The text is read as one hexadecimal number, allowing leading blanks and a 0x prefix, up to
    // the first character that is not a hex digit. Its low three bytes become red, green and blue.
    // So "12G456" reads 0x12 and gives blue 0x12, "ABC" gives green 0x0A and blue 0xBC, and
    // "1FF8000" drops its leading 1. Text with no digits, including a leading '#', still yields
    // black rather than no color.
    const Case cases[] = {
        {"FF8000", 255, 128, 0},    {"ff8000", 255, 128, 0},     {"0xFF8000", 255, 128, 0},
        {"#FF8000", 0, 0, 0},       {"", 0, 0, 0},               {"zz", 0, 0, 0},
        {"  123456", 0x12, 0x34, 0x56}, {"12G456", 0, 0, 0x12}, {"ABC", 0, 0x0A, 0xBC},
        {"7F7F7F trailing", 127, 127, 127}, {"1FF8000", 255, 128, 0}, {"FFFFFFFFFFFF", 255, 255, 255},
    };
    for (const Case& c : cases) {
        const auto color = TwUtilities::getColorFromHexString(wxString(c.text));
        ASSERT_TRUE(color) << c.text;
        EXPECT_DOUBLE_EQ(color->red, c.red / 255.0) << c.text;
        EXPECT_DOUBLE_EQ(color->green, c.green / 255.0) << c.text;
        EXPECT_DOUBLE_EQ(color->blue, c.blue / 255.0) << c.text;
        EXPECT_EQ(color->alpha, 1.0);
    }
    // Only an absent string yields no color at all.
    EXPECT_FALSE(TwUtilities::getColorFromHexString(std::nullopt));
    // These values survive text to color to text unchanged, uppercase digits included.
    for (const char* hex : {"000000", "FFFFFF", "7F7F7F", "0A0BAB", "FF8000"}) {
        EXPECT_EQ(TwUtilities::getHexColor(TwUtilities::getColorFromHexString(wxString(hex))), hex);
    }
}

// Only the last extension counts, compared without regard to case. So "a.jpg.txt" fails, and
// "folder.jpg/file" fails because there the extension belongs to a directory.
TEST(Utilities, AllowsImageFileTypes) {
    for (const char* path : {"a.png", "b.GIF", "c.bmp", "/x/y.jpg", "photo.JPEG", "t.tif", "t.TIFF", "r.cr2",
                             "r.NEF", "r.raw", "r.srf", "dots.in.name.jpg", "a.heic", "p.HEIF", "w.webp",
                             "v.avif", "x.jxl", "s.BMP", "r.dng", "r.CR3", "r.arw", "r.orf", "r.raf", "r.rw2",
                             "r.pef", "r.srw"}) {
        EXPECT_TRUE(TwUtilities::isAllowedFileType(path)) << path;
    }
    for (const char* path : {"a.svg", "noextension", "folder.jpg/file", "a.jpg.txt", "a.", ""}) {
        EXPECT_FALSE(TwUtilities::isAllowedFileType(path)) << path;
    }
}

TEST(Utilities, SumsFolderSizes) {
    // The link to "a" is not followed; counting it would give 230 instead of 100 + 23 + 7 = 130. A
    // missing folder sums to 0 rather than failing.
    TempDir dir;
    writeFile(dir / "a", std::string(100, 'a'));
    writeFile(dir / "sub/b", std::string(23, 'b'));
    writeFile(dir / "sub/deeper/c", std::string(7, 'c'));
    std::filesystem::create_symlink(dir / "a", dir / "sub/link");
    EXPECT_EQ(TwUtilities::getFolderSize(dir.path()), 130u);
    EXPECT_EQ(TwUtilities::getFolderSize(dir / "missing"), 0u);
}

TEST(Utilities, OffersDataFolderPaths) {
    // ScopedDataFolder points the data folder at a temporary place for this scope, so the sites
    // directory can be compared against it.
    testing_support::ScopedDataFolder data;
    EXPECT_EQ(TwStringToPath(TwUtilities::getApplicationSitesDirectoryAsString()), data.path() / "Sites");
}

}  // namespace
