// What the metadata reader takes from a photo: each source of a title and
// description in its order, the encodings older writers used, the date
// taken with and without its offset, and the camera line.
#include "PhotoMetadataFixtures.h"
#include "TwPhotoMetadata.h"
#include "TwVipsRuntime.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using metadata_fixtures::Fields;
using metadata_fixtures::writeJpegWithMetadata;
using metadata_fixtures::xpTagBytes;

namespace {

// One text case: the fields written into a JPEG and the title and description the reader must
// return.
struct TextCase {
    const char* what;
    Fields fields;
    std::string title;
    std::string description;
};

class PhotoMetadataTest : public ::testing::Test {
protected:
    // libvips must be running before any file is written or read.
    void SetUp() override { ASSERT_TRUE(TwEnsureVips()); }

    TwPhotoMetadata read(const Fields& fields) {
        // Each call writes a new numbered file, so the cases in one test never read each other's
        // data.
        const fs::path file = dir / ("photo" + std::to_string(++m_count) + ".jpg");
        writeJpegWithMetadata(file, fields);
        return TwReadPhotoMetadata(file);
    }

    void expectTexts(const std::vector<TextCase>& cases) {
        for (const TextCase& c : cases) {
            SCOPED_TRACE(c.what);
            const TwPhotoMetadata metadata = read(c.fields);
            EXPECT_EQ(metadata.title, c.title);
            EXPECT_EQ(metadata.description, c.description);
        }
    }

    testing_support::TempDir dir;

private:
    int m_count = 0;
};

// The order checked is XMP first, then IPTC, then EXIF.
TEST_F(PhotoMetadataTest, TitleAndDescriptionComeFromTheFirstSourceThatHasThem) {
    const Fields all = {{"Xmp.dc.title", "lang=x-default XMP title"},
                        {"Xmp.dc.description", "lang=x-default XMP description"},
                        {"Iptc.Application2.ObjectName", "IPTC name"},
                        {"Iptc.Application2.Caption", "IPTC caption"},
                        {"Exif.Image.XPTitle", xpTagBytes(u"XP title")},
                        {"Exif.Image.ImageDescription", "EXIF description"}};
    // Dropping the first two entries of all removes XMP, and dropping four removes IPTC too, so
    // each slice shows the next source taking over. Text becomes one line: line breaks, tabs and
    // repeated spaces turn into single spaces and the ends are trimmed; a value of only spaces, or
    // a camera's filler text, counts as absent; an XP title with a character outside the basic
    // plane must come through intact.
    const std::vector<TextCase> cases = {
        {"every source", all, "XMP title", "XMP description"},
        {"IPTC and EXIF", {all.begin() + 2, all.end()}, "IPTC name", "IPTC caption"},
        {"EXIF only", {all.begin() + 4, all.end()}, "XP title", "EXIF description"},
        {"blank XMP gives way", {{"Xmp.dc.title", "lang=x-default   "}, {"Iptc.Application2.ObjectName", "Kept"}}, "Kept",
         ""},
        {"one line of text", {{"Iptc.Application2.Caption", "Two\r\nlines,\tand  a tab "}}, "", "Two lines, and a tab"},
        {"camera filler is no description", {{"Exif.Image.ImageDescription", "OLYMPUS DIGITAL CAMERA         "}}, "", ""},
        {"XP title beyond the basic plane", {{"Exif.Image.XPTitle", xpTagBytes(u"\u00dcber \U0001F304")}},
         "\u00dcber \U0001F304", ""},
    };
    expectTexts(cases);
}

TEST_F(PhotoMetadataTest, LegacyEncodingsBecomeUtf8) {
    // Bytes that are not valid UTF-8 are read as Latin-1 in IPTC and as Windows-1252 in EXIF,
    // which is why 0x80 becomes the euro sign; valid UTF-8 is kept as it is, with or without a
    // declared character set.
    const std::vector<TextCase> cases = {
        {"IPTC without a character set, Latin-1", {{"Iptc.Application2.ObjectName", "Caf\xe9 \xe0 Paris"}},
         "Caf\u00e9 \u00e0 Paris", ""},
        {"IPTC declared UTF-8",
         {{"Iptc.Envelope.CharacterSet", "\x1b%G"}, {"Iptc.Application2.ObjectName", "Caf\u00e9 \u20ac"}},
         "Caf\u00e9 \u20ac", ""},
        {"IPTC without a character set, but UTF-8", {{"Iptc.Application2.Caption", "Stra\u00dfe"}}, "",
         "Stra\u00dfe"},
        {"EXIF in Windows-1252", {{"Exif.Image.ImageDescription", "Pr\xe8s du lac \x80 5"}}, "",
         "Pr\u00e8s du lac \u20ac 5"},
        {"EXIF in UTF-8", {{"Exif.Image.ImageDescription", "\u65e5\u672c"}}, "", "\u65e5\u672c"},
    };
    expectTexts(cases);
}

TEST_F(PhotoMetadataTest, DateTakenKeepsItsOffsetAndIsNeverInvented) {
    // EXIF's original date wins over XMP unless it is all zeros; a time without seconds gains :00;
    // a date with no time, or only Exif.Image.DateTime, yields no date at all.
    const struct {
        const char* what;
        Fields fields;
        std::string date;
        std::string readable;
    } cases[] = {
        {"EXIF with offset",
         {{"Exif.Photo.DateTimeOriginal", "2024:03:14 09:30:05"}, {"Exif.Photo.OffsetTimeOriginal", "+02:00"}},
         "2024-03-14T09:30:05+02:00", "14 March 2024, 09:30"},
        {"EXIF without offset", {{"Exif.Photo.DateTimeOriginal", "2019:12:01 23:59:59"}}, "2019-12-01T23:59:59",
         "1 December 2019, 23:59"},
        {"EXIF wins over XMP",
         {{"Exif.Photo.DateTimeOriginal", "2020:01:02 03:04:05"}, {"Xmp.exif.DateTimeOriginal", "2021-01-01T00:00:00"}},
         "2020-01-02T03:04:05", "2 January 2020, 03:04"},
        {"XMP with offset", {{"Xmp.exif.DateTimeOriginal", "2023-07-01T18:05:00-05:00"}}, "2023-07-01T18:05:00-05:00",
         "1 July 2023, 18:05"},
        {"XMP photo manager's date", {{"Xmp.photoshop.DateCreated", "2022-05-06T07:08"}}, "2022-05-06T07:08:00",
         "6 May 2022, 07:08"},
        {"blank EXIF date falls back to XMP",
         {{"Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00"}, {"Xmp.photoshop.DateCreated", "2018-02-03T04:05:06Z"}},
         "2018-02-03T04:05:06Z", "3 February 2018, 04:05"},
        {"a day without a time is no moment", {{"Xmp.photoshop.DateCreated", "2018-02-03"}}, "", ""},
        {"only the file's own dates", {{"Exif.Image.DateTime", "2024:01:01 10:00:00"}}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TwPhotoMetadata metadata = read(c.fields);
        // The stored date turns EXIF's colon form into ISO 8601 with a T and keeps any offset; the
        // readable form shows the time as written, to the minute, dropping seconds and offset
        // without converting zones.
        EXPECT_EQ(metadata.dateTaken, c.date);
        EXPECT_EQ(metadata.readableDateTaken(), c.readable);
    }
}

TEST_F(PhotoMetadataTest, CameraExposureCreditAndRating) {
    const TwPhotoMetadata metadata = read({{"Exif.Image.Make", "FUJIFILM"},
                                           {"Exif.Image.Model", "X-T3"},
                                           {"Exif.Photo.LensModel", "XF23mmF2 R WR"},
                                           {"Exif.Photo.FocalLength", "230/10"},
                                           {"Exif.Photo.FNumber", "2/1"},
                                           {"Exif.Photo.ExposureTime", "1/250"},
                                           {"Exif.Photo.ISOSpeedRatings", "400"},
                                           {"Exif.Image.Artist", "Ana Lopes"},
                                           {"Exif.Image.Copyright", "\xa9 2024 Ana Lopes"},
                                           {"Xmp.xmp.Rating", "4"}});
    EXPECT_EQ(metadata.cameraLine(), "Fujifilm X-T3 \u00b7 23 mm \u00b7 f/2 \u00b7 1/250 s \u00b7 ISO 400");
    EXPECT_EQ(metadata.lens, "XF23mmF2 R WR");
    EXPECT_EQ(metadata.creator, "Ana Lopes");
    EXPECT_EQ(metadata.copyright, "\u00a9 2024 Ana Lopes");
    EXPECT_EQ(metadata.rating, 4);

    // The make is left out when the model already starts with it; 28/10 gives f/2.8, an exposure
    // of 2/1 gives "2 s", and missing parts leave no separators.
    const TwPhotoMetadata canon = read({{"Exif.Image.Make", "Canon"},
                                        {"Exif.Image.Model", "Canon EOS R5"},
                                        {"Exif.Photo.FNumber", "28/10"},
                                        {"Exif.Photo.ExposureTime", "2/1"}});
    EXPECT_EQ(canon.cameraLine(), "Canon EOS R5 \u00b7 f/2.8 \u00b7 2 s");
    // Here the make is dropped as well, leaving only the model.
    EXPECT_EQ(read({{"Exif.Image.Make", "NIKON CORPORATION"}, {"Exif.Image.Model", "NIKON D750"}}).cameraLine(),
              "NIKON D750");
}

TEST_F(PhotoMetadataTest, FilesWithoutMetadataOrNotPhotosReadAsEmpty) {
    // A JPEG with no metadata, a file that is not an image and a path that does not exist all read
    // as empty rather than failing.
    EXPECT_TRUE(read({}).empty());
    const fs::path notAPhoto = dir / "notes.jpg";
    testing_support::writeFile(notAPhoto, "just some text, not a JPEG");
    EXPECT_TRUE(TwReadPhotoMetadata(notAPhoto).empty());
    EXPECT_TRUE(TwReadPhotoMetadata(dir / "missing.jpg").empty());
}

}  // namespace
