// What a published photo carries: the photographer's credit and colour
// profile from its source file and nothing else, and JPEGs written
// progressive with 4:2:0 chroma unless full chroma is asked for.
#include "ImagingFixtures.h"
#include "PhotoTags.h"
#include "TestSupport.h"
#include "TwImage.h"
#include "TwImageDecoder.h"
#include "TwImageExporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// A camera file: credit, place, serial numbers, a maker note, an embedded
// thumbnail and an sRGB profile.
const std::vector<std::string> kCameraTags = {
    "set Exif.Image.Artist Jane Doe",
    "set Exif.Image.Copyright Copyright 2024 Jane Doe",
    "set Xmp.dc.creator Jane Doe",
    "set Xmp.dc.rights lang=x-default Copyright 2024 Jane Doe",
    "set Exif.Image.Make Fujifilm",
    "set Exif.Photo.BodySerialNumber 9X12345",
    "set Exif.Photo.LensSerialNumber 31LENS77",
    "set Exif.Photo.MakerNote Undefined 70 82 69 69 49 50 51 52",
    "set Exif.GPSInfo.GPSLatitudeRef N",
    "set Exif.GPSInfo.GPSLatitude 48/1 51/1 24/1",
    "set Exif.GPSInfo.GPSLongitudeRef E",
    "set Exif.GPSInfo.GPSLongitude 2/1 21/1 3/1",
    "set Xmp.exif.GPSLatitude 48,51.4N",
    "set Iptc.Application2.City Paris",
};

// Saves a 320×240 fixture with an sRGB profile, writes the given tags into it, then saves a 64×48
// "<stem>-thumb.jpg" in the same folder before insertPhotoThumbnail runs on the photo. Both tag
// steps are non-fatal expectations tagged with the file name, so the path is returned even when
// one of them fails.
fs::path cameraPhoto(const fs::path& folder, const std::string& name, const std::vector<std::string>& tags) {
    const fs::path file = folder / name;
    imaging_fixtures::save(imaging_fixtures::muted(320, 240), file, "[profile=srgb]");
    EXPECT_TRUE(testing_support::writePhotoTags(file, tags)) << name;
    imaging_fixtures::save(imaging_fixtures::muted(64, 48), folder / (file.stem().string() + "-thumb.jpg"));
    EXPECT_TRUE(testing_support::insertPhotoThumbnail(file)) << name;
    return file;
}

// The tag dumps of the two exported files as readPhotoTags returns them, kept as text and searched
// with has().
struct Written {
    std::string fullSize;
    std::string thumbnail;
    bool readable = false;  // both files decode
};

// The photo exported as a site does: a 1024 box in its own format and a
// filled 150×150 thumbnail.
Written publish(const fs::path& photo, const fs::path& out, const std::string& copyrightWhenNone = {},
                bool fullChroma = false) {
    auto image = TwImage::initWithFile(photo.string());
    TwImageExportSettings full;
    full.outputDir = (out / "fullsize").string();
    full.doNotRenameFile = true;
    full.copyrightWhenNone = copyrightWhenNone;
    full.fullChroma = fullChroma;
    TwImageExportSettings thumbs = full;
    thumbs.outputDir = (out / "thumbnails").string();
    thumbs.outputSizeOption = 4;
    TwImageExporter fullExporter({image.get()}, full);
    TwImageExporter thumbExporter({image.get()}, thumbs);
    EXPECT_TRUE(fullExporter.exportImages());
    EXPECT_TRUE(thumbExporter.exportImages());
    // at(0) throws when an exporter saved nothing. That ends the test at this point instead of
    // reading tags from a path that was never written.
    const std::string fullPath = fullExporter.getSavedPaths().at(0), thumbPath = thumbExporter.getSavedPaths().at(0);
    return {testing_support::readPhotoTags(fullPath), testing_support::readPhotoTags(thumbPath),
            !TwDecodeImageFile(fullPath).isNone() && !TwDecodeImageFile(thumbPath).isNone()};
}

// A plain substring search. The expected lines in the tests include the dump's group column and
// padding, so a change in that spacing fails them even when the value is right.
bool has(const std::string& tags, const std::string& text) { return tags.find(text) != std::string::npos; }

}  // namespace

// The same camera tags go through a JPEG, a PNG and a TIFF source. Each source is checked first to
// really hold everything that must be dropped, so an "absent" check below can't pass only because
// the fixture never had it.
TEST(PublishedPhoto, KeepsTheCreditAndProfileAndDropsPlaceSerialsAndMakerNotes) {
    const TempDir dir;
    for (const std::string name : {"camera.jpg", "scan.png", "print.tif"}) {
        const fs::path photo = cameraPhoto(dir.path(), name, kCameraTags);
        const std::string source = testing_support::readPhotoTags(photo);
        for (const char* there : {"GPSLatitude", "SerialNumber", "MakerNote", "ThumbnailImage", "City"})
            ASSERT_TRUE(has(source, there)) << "the fixture has " << there << "\n" << source;
        const Written written = publish(photo, dir / ("out-" + name));
        EXPECT_TRUE(written.readable) << name;
        for (const std::string& tags : {written.fullSize, written.thumbnail}) {
            SCOPED_TRACE(name + "\n" + tags);
            EXPECT_TRUE(has(tags, "[IFD0]          Artist                          : Jane Doe"));
            EXPECT_TRUE(has(tags, "[IFD0]          Copyright                       : Copyright 2024 Jane Doe"));
            EXPECT_TRUE(has(tags, "[XMP-dc]        Creator                         : Jane Doe"));
            EXPECT_TRUE(has(tags, "[XMP-dc]        Rights                          : Copyright 2024 Jane Doe"));
            EXPECT_TRUE(has(tags, "[ICC_Profile]"));
            // "Make " keeps its trailing space so it matches the Make tag alone and not longer
            // names such as MakerNote. "[IFD1]" is the EXIF group that holds an embedded
            // thumbnail.
            for (const char* gone : {"GPS", "Serial", "MakerNote", "Make ", "Thumbnail", "[IFD1]", "IPTC", "City"})
                EXPECT_FALSE(has(tags, gone)) << gone;
        }
    }
}

TEST(PublishedPhoto, AuthorCopyrightOnlyWhereThePhotoHasNone) {
    struct Case {
        std::vector<std::string> tags;
        std::string copyrightWhenNone;
        std::string expectedCopyright;  // "" for none at all
        const char* why;
    };
    const std::vector<Case> cases = {
        {{"set Exif.Image.Artist Jane Doe"}, "\u00a9 Site Author", "\u00a9 Site Author", "credit without copyright"},
        {{}, "\u00a9 Site Author", "\u00a9 Site Author", "no metadata at all"},
        {{"set Exif.Image.Copyright Copyright Jane"}, "\u00a9 Site Author", "Copyright Jane", "EXIF copyright wins"},
        {{"set Xmp.dc.rights lang=x-default Jane's"}, "\u00a9 Site Author", "Jane's", "XMP rights win"},
        {{}, "", "", "no setting: nothing added"},
    };
    const TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Numbered names keep each case's source and output folder apart inside the one TempDir.
        const std::string name = "photo" + std::to_string(n++) + ".jpg";
        fs::path photo = dir / name;
        imaging_fixtures::save(imaging_fixtures::muted(200, 150), photo);
        if (!c.tags.empty()) {
            ASSERT_TRUE(testing_support::writePhotoTags(photo, c.tags));
        }
        const std::string tags = publish(photo, dir / ("out-" + name), c.copyrightWhenNone).fullSize;
        if (c.expectedCopyright.empty()) {
            EXPECT_FALSE(has(tags, "Copyright") || has(tags, "Rights")) << tags;
            EXPECT_FALSE(has(tags, "[IFD0]") || has(tags, "[XMP")) << "a photo without credit carries nothing\n" << tags;
        } else if (c.expectedCopyright == c.copyrightWhenNone) {
            EXPECT_TRUE(has(tags, "Copyright                       : " + c.expectedCopyright)) << tags;
            EXPECT_TRUE(has(tags, "Rights                          : " + c.expectedCopyright)) << tags;
        } else {
            EXPECT_TRUE(has(tags, ": " + c.expectedCopyright)) << tags;
            EXPECT_FALSE(has(tags, "Site Author")) << tags;
        }
    }
}

// The source is a JPEG saved at Q=95. Each pass exports both files into its own folder, first with
// fullChroma false, then true. The expected strings are the dump's coding-process and subsampling
// lines, where "(2 2)" and "(1 1)" are the chroma sampling factors.
TEST(PublishedPhoto, JpegsAreProgressiveWithHalvedChromaUnlessFullChromaIsAsked) {
    const TempDir dir;
    const fs::path photo = dir / "photo.jpg";
    imaging_fixtures::save(imaging_fixtures::muted(400, 300), photo, "[Q=95]");
    for (const bool fullChroma : {false, true}) {
        const Written written = publish(photo, dir / (fullChroma ? "full" : "halved"), {}, fullChroma);
        for (const std::string& tags : {written.fullSize, written.thumbnail}) {
            SCOPED_TRACE(tags);
            EXPECT_TRUE(has(tags, "Progressive DCT, Huffman coding"));
            EXPECT_TRUE(has(tags, fullChroma ? "YCbCr4:4:4 (1 1)" : "YCbCr4:2:0 (2 2)"));
        }
    }
}
