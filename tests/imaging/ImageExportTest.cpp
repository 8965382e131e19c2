// The image writer: size and naming rules, overwrite and skip across runs,
// deletion of files of removed photos, cancellation, presets and progress.
#include "ImagingFixtures.h"
#include "TestSupport.h"
#include "TwEffectDictionary.h"
#include "TwImage.h"
#include "TwImageDecoder.h"
#include "TwImageExporter.h"
#include "TwImageExportSettingsSerializer.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// Borrowed pointers for the exporter; the unique_ptr vector keeps ownership and must outlive every
// exporter built from this list.
std::vector<TwImage*> pointers(const std::vector<std::unique_ptr<TwImage>>& images) {
    std::vector<TwImage*> list;
    for (const auto& image : images) list.push_back(image.get());
    return list;
}

// Photo files name_i.jpg of the given sizes, loaded as images.
std::vector<std::unique_ptr<TwImage>> photos(const fs::path& folder, const std::vector<std::string>& names,
                                             int w = 120, int h = 80) {
    // Each name is saved as a muted fixture in the folder and loaded back, in the order given, so
    // list order matches names order.
    std::vector<std::unique_ptr<TwImage>> images;
    for (const std::string& name : names) {
        imaging_fixtures::save(imaging_fixtures::muted(w, h), folder / name);
        images.push_back(TwImage::initWithFile((folder / name).string()));
    }
    return images;
}

std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> files;
    // Full path strings, so the set compares directly with (dir / ...).string() values in the
    // tests.
    for (const auto& entry : fs::directory_iterator(folder)) files.insert(entry.path().string());
    return files;
}

// Keeps source names in the output; type 1, the default here, gives .png names in these tests.
TwImageExportSettings keepNames(const fs::path& out, int type = 1) {
    TwImageExportSettings s;
    s.outputDir = out.string();
    s.doNotRenameFile = true;
    s.outputFileType = type;
    return s;
}

// The export dictionary, effect and files of a finished run, as a site keeps them.
struct SavedRun {
    // The fields map one to one onto the exporter's previous* members, which runExport sets before
    // the next run.
    TwPlistValue settings;
    std::string effect;
    std::vector<std::string> files;
    TwPlistValue sources;
};

SavedRun runExport(TwImageExporter& exporter, const TwImageExportSettings& settings, const SavedRun* previous) {
    // A null previous leaves those members as the exporter was built, which the tests use as
    // having no previous record.
    if (previous) {
        exporter.previousExportSettings = previous->settings;
        exporter.previousEffect = previous->effect;
        exporter.previouslyExportedFiles = previous->files;
        exporter.previousSources = previous->sources;
    }
    exporter.exportImagesWithTwExportSettings(settings);
    // Captures what the next run needs: serialised settings, the preset name and the paths and
    // sources the exporter recorded.
    return {TwImageExportSettingsSerializer::newDictionaryFromTwExportSettings(settings), settings.effectName,
            exporter.getRecordedPaths(), exporter.getRecordedSources()};
}

// The red of the written file's centre pixel: which photo it was made from.
int redOf(const fs::path& file) {
    const TwPlatformImage image = TwDecodeImageFile(file);
    // -1 for a file that cannot be decoded, so a missing output fails any red comparison by far.
    return image.isNone() ? -1 : imaging_fixtures::pixelAt(image, image.width() / 2, image.height() / 2)[0];
}

// Modification time; an unchanged stamp shows a file was not rewritten.
fs::file_time_type stamp(const std::string& path) { return fs::last_write_time(path); }

}  // namespace

TEST(ImageExport, SizeRules) {
    struct Case {
        int option;
        float w, h;
        bool onlySmaller;
        float expectW, expectH;
    };
    // Worked rows: option 2 fits 3000×2000 to width 1024, so 2000 × 1024/3000 ≈ 682.67; option 5
    // takes 50 % of 1000 and 25 % of 800, giving 500×200; option 6 keeps the size; with
    // onlyMakeSmaller a photo already inside the limit, such as 800×600 under option 2, stays.
    const std::vector<Case> cases{
        {2, 3000, 2000, true, 1024, 682.6667f}, {2, 2000, 3000, true, 512, 768},  {2, 800, 600, true, 800, 600},
        {2, 1024, 500, true, 1024, 500},        {0, 400, 350, false, 640, 560},   {0, 400, 350, true, 400, 350},
        {1, 400, 350, false, 800, 700},         {3, 640, 640, true, 320, 320},    {99, 1280, 960, true, 640, 480},
        {4, 3000, 2000, true, 150, 150},        {5, 1000, 800, true, 500, 200},   {6, 1234, 567, true, 1234, 567},
    };
    for (const Case& c : cases) {
        TwImageExportSettings s;
        s.outputSizeOption = c.option;
        s.onlyMakeSmaller = c.onlySmaller;
        // Percentages are read only by option 5, but are set for every row so no case depends on
        // their defaults.
        s.customSizeWidthPercent = 50;
        s.customSizeHeightPercent = 25;
        TwImage image;
        // Only the size of the solid image matters here; the colour is arbitrary.
        image.loadImageFromPlatformImage(TwPlatformImage(imaging_fixtures::solid(static_cast<int>(c.w), static_cast<int>(c.h), 1, 2, 3)));
        TwImageExporter exporter;
        exporter.setTwExportSettings(s);
        const TwSize size = exporter.getScaledSizeFromSettings(image);
        EXPECT_NEAR(size.width, c.expectW, 0.01) << "option " << c.option << " " << c.w << "x" << c.h;
        EXPECT_NEAR(size.height, c.expectH, 0.01) << "option " << c.option << " " << c.w << "x" << c.h;
    }
}

TEST(ImageExport, WrittenFilesHaveTheRuleSizeAndFormat) {
    const TempDir dir;
    auto images = photos(dir.path(), {"wide.jpg"}, 300, 200);
    auto tallPhoto = photos(dir.path(), {"tall.png"}, 200, 300);
    images.push_back(std::move(tallPhoto[0]));

    TwImageExportSettings s = keepNames(dir / "crop", 0);
    s.outputSizeOption = 4;  // 100×100, filled and centre-cropped
    s.customSizeWidth = s.customSizeHeight = 100;
    TwImageExporter exporter(pointers(images), s);
    // exportImages uses the images and settings given to the constructor.
    ASSERT_TRUE(exporter.exportImages());
    const TwPlatformImage wide = TwDecodeImageFile(dir / "crop/wide.jpg");
    const TwPlatformImage tall = TwDecodeImageFile(dir / "crop/tall.png");
    EXPECT_EQ(wide.width(), 100);
    EXPECT_EQ(wide.height(), 100);
    EXPECT_EQ(tall.width(), 100);
    EXPECT_EQ(tall.height(), 100);
    // Each format is checked from the signature bytes at the start of the file, not from the name.
    EXPECT_EQ(testing_support::readFile(dir / "crop/tall.png").substr(1, 3), "PNG");
    EXPECT_EQ(testing_support::readFile(dir / "crop/wide.jpg").substr(0, 2), "\xff\xd8");

    s = keepNames(dir / "box", 4);
    s.outputSizeOption = 3;  // box 320×240, a 300×200 photo stays
    s.onlyMakeSmaller = false;
    // Same exporter with new settings; type 4 turns tall.png into tall.jpg.
    ASSERT_TRUE(exporter.exportImagesWithTwExportSettings(s));
    EXPECT_EQ(TwDecodeImageFile(dir / "box/wide.jpg").width(), 320);
    // onlyMakeSmaller false lets 300×200 grow to width 320, so 200 × 320/300 ≈ 213; the 200×300
    // photo is bounded by height 240 instead.
    EXPECT_EQ(TwDecodeImageFile(dir / "box/wide.jpg").height(), 213);
    EXPECT_EQ(TwDecodeImageFile(dir / "box/tall.jpg").height(), 240);
}

TEST(ImageExport, CounterTexts) {
    // Year 2024, month 3, day 7, in the field order the rows below rely on.
    const TwExportDate date{2024, 3, 7};
    struct Case {
        int option, n;
        const char* text;
    };
    // Options 1 and 2 pad to two and three digits; options 4 to 7 append the date as
    // day-month-year, month-day-year, month-day and day-month; options 3 and -1 fall back to the
    // bare number.
    for (const Case& c : std::vector<Case>{{0, 7, "7"},
                                           {1, 7, "07"},
                                           {1, 12, "12"},
                                           {2, 7, "007"},
                                           {2, 42, "042"},
                                           {2, 123, "123"},
                                           {3, 5, "5"},  // no row: as option 0
                                           {4, 1, "1_070324"},
                                           {5, 1, "1_030724"},
                                           {6, 2, "2_0307"},
                                           {7, 2, "2_0703"},
                                           {-1, 9, "9"}})
        EXPECT_EQ(TwExportCounterText(c.option, c.n, date), c.text) << c.option << " " << c.n;
}

TEST(ImageExport, FileNames) {
    struct Case {
        bool keepName;
        int type, naming;
        const char* prefix;
        std::vector<std::string> sources;
        std::vector<std::string> names;
    };
    // Rows: spaces become underscores; type 4 keeps JPG and jpeg but renames others to .jpg; a
    // second a.jpg from another folder becomes a_2 while a.jpeg keeps its own name; an empty
    // prefix gives Untitled; the slash in ../up is replaced so the name stays in the folder.
    const std::vector<Case> cases{
        {true, 4, 0, "", {"/p/Beach Day.JPG", "/p/scan.tif"}, {"Beach_Day.JPG", "scan.jpg"}},
        {true, 0, 0, "", {"/p/icon.png", "/p/photo", "/p/clip.webp"}, {"icon.png", "photo.jpg", "clip.jpg"}},
        {true, 3, 0, "", {"/p/a.TIFF", "/p/b.png"}, {"a.TIFF", "b.tif"}},
        {true, 4, 0, "", {"/p/trip.day1.jpg", "/p/trip.day2.jpg"}, {"trip.day1.jpg", "trip.day2.jpg"}},
        {true, 4, 0, "", {"/p/a.jpg", "/q/a.png", "/r/a.jpeg"}, {"a.jpg", "a_2.jpg", "a.jpeg"}},
        {false, 1, 2, "trip", {"/p/x.jpg", "/p/y.jpg", "/p/z.gif"}, {"trip_001.png", "trip_002.png", "trip_003.png"}},
        {false, 1, 0, "", {"/p/x.jpg", "/p/y.jpg"}, {"Untitled_1.png", "Untitled_2.png"}},
        {false, 0, 3, "img", {"/p/x.jpg", "/p/y.GIF"}, {"img_1.jpg", "img_2.GIF"}},
        {false, 5, 6, "d", {"/p/x.jpg"}, {"d_1_0307.bmp"}},
        {false, 2, 1, "../up", {"/p/x.jpg"}, {".._up_01.gif"}},
    };
    for (const Case& c : cases) {
        TwImageExportSettings s;
        s.outputDir = "/out";
        s.doNotRenameFile = c.keepName;
        s.outputFileType = c.type;
        s.namingOption = c.naming;
        s.renamePrefix = c.prefix;
        TwImageExporter exporter;
        exporter.setTwExportSettings(s);
        // Fixes the date for counter options so the d_1_0307 row does not depend on the day the
        // test runs.
        exporter.setNamingDate({2024, 3, 7});
        for (std::size_t i = 0; i < c.sources.size(); ++i) {
            TwImage image;
            image.setSourceFilePath(c.sources[i]);
            EXPECT_EQ(exporter.getSaveName(image), c.names[i]) << c.sources[i];
        }
    }
    TwImageExportSettings s;
    s.outputDir = "/out/";
    TwImageExporter exporter;
    exporter.setTwExportSettings(s);
    TwImage image;
    image.setSourceFilePath("/p/x.jpg");
    // Default settings give prefix image and counter 1, and the trailing slash of outputDir is not
    // doubled.
    EXPECT_EQ(exporter.getSavePathAndName(image), "/out/image_1.jpg");
}

TEST(ImageExport, SecondRunSkipsUnchangedAndDeletesFilesOfRemovedPhotos) {
    const TempDir dir;
    auto images = photos(dir.path(), {"a.jpg", "b.jpg", "c.jpg"});
    const TwImageExportSettings s = keepNames(dir / "out");

    TwImageExporter first(pointers(images));
    const SavedRun run1 = runExport(first, s, nullptr);
    ASSERT_EQ(first.writtenFiles(), 3);
    // Results begin with three count lines, then one output name per photo in list order.
    EXPECT_EQ(first.getResults(), (std::vector<std::string>{"Saved 3 files.", "Skipped 0 files.",
                                                              "Error saving 0 files.", "a.png", "b.png", "c.png"}));
    // Taken before the second run so the test can show the file was not touched.
    const auto before = stamp(first.getSavedPaths()[0]);

    TwImageExporter second(pointers(images));
    const SavedRun run2 = runExport(second, s, &run1);
    // Same photos, same settings and the previous record: every file is skipped.
    EXPECT_EQ(second.writtenFiles(), 0);
    EXPECT_EQ(second.getSavedPaths(), first.getSavedPaths());
    EXPECT_EQ(second.getResults().front(), "Saved 0 files.");
    EXPECT_EQ(stamp(second.getSavedPaths()[0]), before);

    // b leaves the list: its file goes, the others stay untouched.
    std::vector<TwImage*> fewer{images[0].get(), images[2].get()};
    // The third run gets run2's record, which still lists b.png, so the exporter can find and
    // delete it.
    TwImageExporter third(fewer);
    const SavedRun run3 = runExport(third, s, &run2);
    EXPECT_EQ(third.writtenFiles(), 0);
    EXPECT_EQ(filesIn(dir / "out"), (std::set<std::string>{(dir / "out/a.png").string(), (dir / "out/c.png").string()}));

    // A different preset or setting renders everything again.
    TwImageExportSettings other = s;
    // Only the size option changes, yet both remaining photos must be written again.
    other.outputSizeOption = 3;
    TwImageExporter fourth(fewer);
    runExport(fourth, other, &run3);
    EXPECT_EQ(fourth.writtenFiles(), 2);

    // No previous record at all: nothing counts as unchanged.
    TwImageExporter fresh(fewer);
    // nullptr leaves the previous fields empty, so both photos render again.
    runExport(fresh, other, nullptr);
    EXPECT_EQ(fresh.writtenFiles(), 2);
}

// Output names are not stable between runs: when a photo leaves the list,
// another photo can take its old name. The file there is rendered again
// because it was made from another source, and nothing of the photo that
// left stays published.
TEST(ImageExport, ASkipNeedsTheSameSourceNotJustTheSameName) {
    struct Case {
        const char* why;
        std::vector<std::string> names;  // photo files, each a solid colour of its own
        TwImageExportSettings settings;
        std::vector<std::string> before;  // outputs of the first run, in list order
        std::vector<std::string> after;   // outputs once the first photo left
    };
    const TempDir dir;
    TwImageExportSettings forced = keepNames(dir / "forced", 1);
    TwImageExportSettings counted;
    counted.outputDir = (dir / "counted").string();
    counted.renamePrefix = "trip";
    counted.outputFileType = 1;
    const Case cases[] = {
        {"a forced type gives two photos one name", {"x.jpg", "x.tif"}, forced, {"x.png", "x_2.png"}, {"x.png"}},
        {"renaming counters move up", {"a.jpg", "b.jpg", "c.jpg"}, counted,
         {"trip_1.png", "trip_2.png", "trip_3.png"}, {"trip_1.png", "trip_2.png"}},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<TwImage>> images;
        std::vector<int> reds;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            // Reds of 40, 120 and 200 tell the photos apart in the written files.
            reds.push_back(40 + 80 * static_cast<int>(i));
            imaging_fixtures::save(imaging_fixtures::solid(60, 40, reds.back(), 10, 10), dir / c.names[i]);
            images.push_back(TwImage::initWithFile((dir / c.names[i]).string()));
        }
        TwImageExporter first(pointers(images));
        const SavedRun run1 = runExport(first, c.settings, nullptr);
        ASSERT_EQ(first.writtenFiles(), static_cast<int>(c.names.size())) << c.why;
        for (std::size_t i = 0; i < c.before.size(); ++i)
            EXPECT_EQ(fs::path(first.getSavedPaths()[i]).filename(), c.before[i]) << c.why;

        std::vector<TwImage*> rest;
        for (std::size_t i = 1; i < images.size(); ++i) rest.push_back(images[i].get());
        TwImageExporter second(rest);
        const SavedRun run2 = runExport(second, c.settings, &run1);
        // Every remaining photo must be rendered again, because each now maps to a name another
        // source filled in the first run.
        EXPECT_EQ(second.writtenFiles(), static_cast<int>(rest.size())) << c.why;
        std::set<std::string> expected;
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            const fs::path file = fs::path(c.settings.outputDir) / c.after[i];
            expected.insert(file.string());
            // after[i] must now hold photo i+1: in the forced case x.tif takes x.png, in the
            // counted case b takes trip_1.
            EXPECT_NEAR(redOf(file), reds[i + 1], 2) << c.why << ": " << c.after[i];
        }
        // Also requires that the now unused name, x_2.png or trip_3.png, was deleted.
        EXPECT_EQ(filesIn(c.settings.outputDir), expected) << c.why;

        // A third run with nothing changed skips them all; a photo file
        // changed on disk is rendered again.
        TwImageExporter third(rest);
        const SavedRun run3 = runExport(third, c.settings, &run2);
        EXPECT_EQ(third.writtenFiles(), 0) << c.why;
        // Reads the old time so the rewritten photo can be given a strictly later one.
        const auto written = fs::last_write_time(dir / c.names[1]);
        imaging_fixtures::save(imaging_fixtures::solid(60, 40, 250, 10, 10), dir / c.names[1]);
        fs::last_write_time(dir / c.names[1], written + std::chrono::seconds(1));  // coarse clocks
        // Reloads the image so the exporter sees the new pixels as well as the new stamp.
        images[1]->loadImageFromFile((dir / c.names[1]).string());
        TwImageExporter fourth(rest);
        runExport(fourth, c.settings, &run3);
        EXPECT_EQ(fourth.writtenFiles(), 1) << c.why;
        // Only that photo's output is rewritten, now with red 250.
        EXPECT_NEAR(redOf(fs::path(c.settings.outputDir) / c.after[0]), 250, 2) << c.why;
    }
}

TEST(ImageExport, OldFilesOutsideTheOutputFolderAreNeverDeleted) {
    const TempDir dir;
    auto images = photos(dir.path(), {"a.jpg"});
    testing_support::writeFile(dir / "precious.txt", "keep me");
    TwImageExporter exporter(pointers(images));
    // One path outside the output folder and one that reaches the same file through out/..; both
    // must survive the export.
    exporter.previouslyExportedFiles = {(dir / "precious.txt").string(), (dir / "out/../precious.txt").string()};
    ASSERT_TRUE(exporter.exportImagesWithTwExportSettings(keepNames(dir / "out")));
    EXPECT_TRUE(fs::exists(dir / "precious.txt"));
}

TEST(ImageExport, OverwriteRules) {
    const TempDir dir;
    auto images = photos(dir.path(), {"a.jpg"});
    struct Case {
        int option;
        bool sameAsSource;
        bool written;
    };
    // Rows: option 0 always writes, even over the photo's own source; option 2 never replaces an
    // existing file; option 1 replaces it unless it is the source.
    for (const Case& c : std::vector<Case>{{0, false, true}, {2, false, false}, {1, false, true}, {1, true, false},
                                           {0, true, true}}) {
        const TempDir out;
        // A fresh output folder per row, so each row starts from the same old file.
        TwImageExportSettings s = keepNames(out.path(), 4);
        s.overwriteOption = c.option;
        const fs::path target = out / "a.jpg";
        testing_support::writeFile(target, "old");
        // Points the photo at the target file itself to test writing over the source.
        if (c.sameAsSource) images[0]->setSourceFilePath(target.string());
        TwImageExporter exporter(pointers(images), s);
        exporter.exportImages();
        EXPECT_EQ(exporter.writtenFiles(), c.written ? 1 : 0) << c.option << c.sameAsSource;
        EXPECT_EQ(exporter.skippedFiles(), c.written ? 0 : 1) << c.option << c.sameAsSource;
        EXPECT_EQ(testing_support::readFile(target) == "old", !c.written);
        // The slot records the target path whether the file was written or skipped.
        EXPECT_EQ(exporter.getSavedPaths(), std::vector<std::string>{target.string()});
        // Restores the source because images is shared by every row.
        images[0]->setSourceFilePath((dir / "a.jpg").string());
    }
}

TEST(ImageExport, AFailedPhotoKeepsItsSlot) {
    const TempDir dir;
    auto images = photos(dir.path(), {"a.jpg", "b.jpg", "c.jpg"});
    // An image with no pixels but a source path; it still uses up a counter value, so c gets
    // trip_003.
    images[1] = std::make_unique<TwImage>();  // no source: renders nothing
    images[1]->setSourceFilePath((dir / "b.jpg").string());
    TwImageExportSettings s;
    s.outputDir = (dir / "out").string();
    s.namingOption = 2;
    s.renamePrefix = "trip";
    TwImageExporter exporter(pointers(images), s);
    exporter.exportImages();
    const auto& saved = exporter.getSavedPaths();
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0], (dir / "out/trip_001.jpg").string());
    // The failed photo keeps an empty slot at its index instead of shifting later paths.
    EXPECT_EQ(saved[1], "");
    EXPECT_EQ(saved[2], (dir / "out/trip_003.jpg").string());
    EXPECT_EQ(exporter.getResults()[2], "Error saving 1 files.");
    EXPECT_EQ(filesIn(dir / "out").size(), 2u);

    const std::vector<std::string> firstSlots = saved;
    // A null entry must also yield an empty slot, leaving the slot list equal to the first run's.
    std::vector<TwImage*> withHole{images[0].get(), nullptr, images[2].get()};
    exporter.setTwImages(withHole);
    exporter.exportImages();
    EXPECT_EQ(exporter.getSavedPaths(), firstSlots);
}

TEST(ImageExport, AnUnwritableOutputFolderStopsBeforeAnyFile) {
    const TempDir dir;
    auto images = photos(dir.path(), {"a.jpg"});
    // A plain file where a folder is needed makes dir/file/out impossible to create.
    testing_support::writeFile(dir / "file", "x");
    TwImageExportSettings s = keepNames(dir / "file/out");
    TwImageExporter exporter(pointers(images), s);
    EXPECT_FALSE(exporter.exportImages());
    EXPECT_NE(exporter.getError().find("Cannot create the folder"), std::string::npos);
    // The export stops before any file: no result lines, and the one photo's slot stays empty.
    EXPECT_TRUE(exporter.getResults().empty());
    EXPECT_EQ(exporter.getSavedPaths(), std::vector<std::string>{""});
}

TEST(ImageExport, PresetIsAppliedForTheRenderOnly) {
    const TempDir dir;
    auto images = photos(dir.path(), {"a.jpg"});
    images[0]->setBrightness(0.1f);
    TwPlistValue grey = TwPlistValue::dictionary();
    // A preset named Grey with saturation 0, given as a string like the other dictionary values.
    grey.set("saturation", "0.000000");
    grey.set("effectname", "Grey");
    // The effect dictionary is global; it is set up here and destroyed at the end of the test.
    TwEffectDictionary::initializeDictionary();
    TwEffectDictionary::addToDictionary(grey);

    TwImageExportSettings s = keepNames(dir / "out");
    s.effectName = "Grey";
    TwImageExporter exporter(pointers(images), s);
    ASSERT_TRUE(exporter.exportImages());
    EXPECT_LT(imaging_fixtures::channelSpread(TwDecodeImageFile(dir / "out/a.png")), 1.0);
    // The photo's own settings are unchanged after the export: saturation 1, brightness 0.1 and
    // effect name Untitled.
    EXPECT_EQ(images[0]->getSaturation(), 1.0f);
    EXPECT_EQ(images[0]->getBrightness(), 0.1f);
    EXPECT_EQ(images[0]->getEffectName(), "Untitled");

    // An unknown preset name still exports, keeping the photo's own colours.
    s.effectName = "Not there";
    ASSERT_TRUE(exporter.exportImagesWithTwExportSettings(s));
    EXPECT_GT(imaging_fixtures::channelSpread(TwDecodeImageFile(dir / "out/a.png")), 10.0);
    TwEffectDictionary::destroyDictionary();
}

TEST(ImageExport, ProgressTextsKeepListOrder) {
    const TempDir dir;
    auto images = photos(dir.path(), {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    std::vector<std::string> texts;
    // Flushes notifications queued by earlier tests so they don't land in texts.
    TwNotificationCenter::defaultCenter().deliverPending();
    TwNotificationCenter::defaultCenter().addObserver(&texts, TW_SAVED_FILE_NOTIFICATION,
                                                      [&](const TwNotification& n) { texts.push_back(n.text.ToStdString()); });
    TwImageExporter exporter(pointers(images), keepNames(dir / "out"));
    // startFile 5 of 10 makes the five photos report as images 6 to 10.
    exporter.totalFiles = 10;
    exporter.startFile = 5;
    ASSERT_TRUE(exporter.exportImages());
    // Notifications may arrive after exportImages returns, so the test pumps until all five are
    // seen.
    EXPECT_TRUE(testing_support::runUntil([&] { return texts.size() >= 5; }));
    TwNotificationCenter::defaultCenter().removeObserver(&texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"Processing image 6 of 10", "Processing image 7 of 10",
                                               "Processing image 8 of 10", "Processing image 9 of 10",
                                               "Processing image 10 of 10"}));
    // startFile advances by one per photo: 5 + 5.
    EXPECT_EQ(exporter.startFile, 10u);
    // Skips the three count lines before the file names.
    EXPECT_EQ(std::vector<std::string>(exporter.getResults().begin() + 3, exporter.getResults().end()),
              (std::vector<std::string>{"a.png", "b.png", "c.png", "d.png", "e.png"}));
}

TEST(ImageExport, CancelMidBatchLeavesCompleteRecordedFilesAndDeletesOldOnes) {
    const TempDir dir;
    const std::vector<std::string> names{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"};
    // Larger photos make each render slow enough for the cancel to land mid-batch.
    auto images = photos(dir.path(), names, 900, 600);
    // A previous export with other settings left a file for every photo.
    const fs::path out = dir / "out";
    fs::create_directories(out);
    std::vector<std::string> old;
    // gone.png belongs to no photo in the list; it must be deleted too.
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png", "gone.png"}) {
        testing_support::writeFile(out / name, "old");
        old.push_back((out / name).string());
    }
    TwImageExportSettings s = keepNames(out);
    s.outputSizeOption = 6;
    TwImageExporter exporter(pointers(images), s);
    exporter.previouslyExportedFiles = old;
    // A record from default-constructed settings; the test expects these photos to be rendered
    // again rather than skipped.
    exporter.previousExportSettings = TwImageExportSettingsSerializer::newDictionaryFromTwExportSettings({});

    // Cancel through the notification as soon as the second photo is reported.
    TwNotificationCenter::defaultCenter().addObserver(&exporter, TW_SAVED_FILE_NOTIFICATION, [](const TwNotification& n) {
        if (n.text == "Processing image 2 of 5")
            TwNotificationCenter::defaultCenter().post(TW_CANCEL_SAVE, wxString(), TwDelivery::Now);
    });
    exporter.totalFiles = 5;
    std::atomic<bool> done{false};
    // Starts true so that only a false return from exportImages makes the check pass.
    bool finished = true;
    // The export runs on a worker while the main thread pumps notifications inside runUntil.
    std::thread worker([&] {
        finished = exporter.exportImages();
        done = true;
    });
    EXPECT_TRUE(testing_support::runUntil([&] { return done.load(); }));
    worker.join();
    TwNotificationCenter::defaultCenter().removeObserver(&exporter);

    EXPECT_FALSE(finished);
    EXPECT_TRUE(exporter.isCancelled());
    const int written = exporter.writtenFiles();
    // At least the first two photos finish before the cancel, but not all five.
    EXPECT_GE(written, 2);
    EXPECT_LT(written, 5);
    // Exactly the recorded files are on disk, each a complete new render.
    const std::vector<std::string> recorded = exporter.getRecordedPaths();
    // Every old file, gone.png and those of unrendered photos included, must be gone, leaving only
    // the recorded outputs.
    EXPECT_EQ(filesIn(out), std::set<std::string>(recorded.begin(), recorded.end()));
    EXPECT_EQ(static_cast<int>(recorded.size()), written);
    // Width 900 shows each recorded file is a new full-size render and not the old text stub.
    for (const std::string& path : recorded) EXPECT_EQ(TwDecodeImageFile(path).width(), 900) << path;
    // The last photo was never reached, so its slot stays empty.
    EXPECT_EQ(exporter.getSavedPaths()[4], "");
}
