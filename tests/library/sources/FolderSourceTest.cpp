// The Pictures and booth folders, and finding the Pictures folder.
#include "SourceFixtures.h"

#include "TwFolderSourceReader.h"
#include "TwPhotoSourcePaths.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iostream>

namespace fs = std::filesystem;
using namespace source_fixtures;
using testing_support::TempDir;

namespace {

// A check that never cancels, so each walk is complete.
const TwCancelCheck kNeverCancelled = [] { return false; };

// Whether the report lists the folder among those to be watched.
bool watches(const TwSourceReadReport& report, const fs::path& folder) {
    return std::find(report.watchedFolders.begin(), report.watchedFolders.end(), folder) != report.watchedFolders.end();
}

// Root files sort without regard to case, and files that are not photos, hidden files and folders
// without photos at any depth are left out. Photo numbers follow an order other than the rows', so
// pics8 under External shows above pics7.
TEST(FolderSourceTest, PicturesShowsItsFoldersAtAnyDepth) {
    TempDir dir;
    const fs::path pictures = dir / "Pictures";
    for (const char* name : {"b.txt", "c.PNG", "a.jpg", ".hidden.jpg", "B.gif", "notes"}) touch(pictures / name);
    touch(pictures / "folder.jpg" / "inside.jpg");
    touch(pictures / "2022" / "p.jpg");  // photos and a folder: both
    touch(pictures / "2022" / "Party" / "x.jpg");
    fs::create_directories(pictures / "2023" / "empty");  // nothing at any depth: hidden
    touch(pictures / "2024" / "07 Summer" / "z.jpg");
    touch(pictures / "2024" / "07 Summer" / "beach" / "deep.jpg");
    fs::create_directories(pictures / "2024" / "08 Empty");
    touch(pictures / "2024" / "09 Docs" / "letter.txt");
    touch(pictures / "iPhoto Library" / "Masters" / "m.jpg");  // read as its own source
    // Links: back up the tree (a loop), to a folder inside it (shown once,
    // where it is), and out of it to a folder that links to itself.
    fs::create_directory_symlink(pictures, pictures / "2024" / "07 Summer" / "loop");
    // This link points to "07 Summer", which already appears at its own place, so it gets no
    // second row.
    fs::create_directory_symlink(pictures / "2024" / "07 Summer", pictures / "Linked");
    touch(dir / "elsewhere" / "e.jpg");
    // A folder outside Pictures that links to itself. It is reached through External, which shows
    // only e.jpg.
    fs::create_directory_symlink(dir / "elsewhere", dir / "elsewhere" / "back");
    fs::create_directory_symlink(dir / "elsewhere", pictures / "External");

    TwSourceReadReport report;
    const TwPhotoSourceTree tree = TwFolderSourceReader::pictures(pictures).read(kNeverCancelled, report);
    ASSERT_TRUE(tree) << report.detail;
    const std::vector<std::string> expected = {
        "PICTURES: pics0 a.jpg, pics1 B.gif, pics2 c.PNG",
        "  2022 [folder.tiff]: pics3 p.jpg",
        "    Party [folder.tiff]: pics4 x.jpg",
        "  2024 [folder.tiff]: ",
        "    07 Summer [folder.tiff]: pics5 z.jpg",
        "      beach [folder.tiff]: pics6 deep.jpg",
        "  External [folder.tiff]: pics8 e.jpg",
        "  folder.jpg [folder.tiff]: pics7 inside.jpg",
    };
    EXPECT_EQ(describe(*tree), expected);
    EXPECT_EQ(report.reason, "");
    EXPECT_TRUE(tree->canShowSubMenu && tree->container);
    EXPECT_FALSE(tree->editable || tree->acceptsDragDrop || tree->dontShowArrow);
    const TwPhotoLibraryTreeNode& year = *album(*tree, "2024");
    EXPECT_FALSE(year.canShowSubMenu);  // no photos of its own: no site from it
    EXPECT_TRUE(year.container);
    // "07 Summer" has photos of its own, so it offers a submenu and also holds "beach".
    EXPECT_TRUE(year.children.front()->canShowSubMenu && year.children.front()->container);
    // Empty folders are watched too, so photos put there later appear.
    EXPECT_TRUE(watches(report, pictures / "2024" / "08 Empty"));
    // A folder reached through a link is watched as well.
    EXPECT_TRUE(watches(report, pictures / "External"));
    // The iPhoto library is read as its own source, so its folders are not watched here.
    EXPECT_FALSE(watches(report, pictures / "iPhoto Library" / "Masters"));
}

// Twenty nested levels go past the walk's depth bound. The tree is still given, and the report
// says that folders were left out.
TEST(FolderSourceTest, AWalkThatStopsSaysSo) {
    TempDir dir;
    fs::path deep = dir / "Pictures";
    for (int level = 0; level < 20; ++level) deep /= "level" + std::to_string(level);
    touch(deep / "far.jpg");
    touch(dir / "Pictures" / "level0" / "near.jpg");
    TwSourceReadReport report;
    const TwPhotoSourceTree tree = TwFolderSourceReader::pictures(dir / "Pictures").read(kNeverCancelled, report);
    ASSERT_TRUE(tree) << report.detail;
    EXPECT_EQ(album(*tree, "level0")->dataPointer.size(), 1u);  // what lies within the bound is shown
    EXPECT_EQ(report.reason, "Some folders left out");
    EXPECT_NE(report.detail.find("levels deep"), std::string::npos) << report.detail;
}

TEST(FolderSourceTest, UnreadablePicturesFolderSaysWhy) {
    struct Case {
        const char* why;
        std::function<void(const fs::path&)> make;
        const char* reason;
    } cases[] = {
        {"a file", [](const fs::path& p) { touch(p); }, "Not a folder"},
        {"no permission",
         [](const fs::path& p) {
             fs::create_directories(p);
             fs::permissions(p, fs::perms::none);
         },
         "No permission to read"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path pictures = dir / "Pictures";
        c.make(pictures);
        // Permission bits do not stop the superuser, so this case would wrongly pass as readable.
        // It is skipped, and access is restored so the temporary folder can be deleted.
        if (std::string(c.why) == "no permission" && ::geteuid() == 0) {
            fs::permissions(pictures, fs::perms::owner_all);
            std::cout << "[ SKIPPED  ] " << c.why << ": permissions do not bind the superuser\n";
            continue;
        }
        TwSourceReadReport report;
        EXPECT_FALSE(TwFolderSourceReader::pictures(pictures).read(kNeverCancelled, report)) << c.why;
        EXPECT_EQ(report.reason, c.reason) << c.why;
        // The detail names the folder that could not be read.
        EXPECT_NE(report.detail.find(pictures.string()), std::string::npos) << c.why << ": " << report.detail;
        EXPECT_TRUE(watches(report, pictures)) << c.why;  // comes back by itself once readable
        // Owner access is restored so the temporary folder can be removed.
        fs::permissions(pictures, fs::perms::owner_all);
    }
}

// The booth folder wins over "Photo Booth Library/Pictures", which wins over "Webcam". With none
// of them there is no tree and no reason. A tree is a single row with no arrow and no children,
// and its photos are sorted, so v.jpg comes before w.jpg.
TEST(FolderSourceTest, BoothFolderFallsBackInOrder) {
    struct Case {
        const char* why;
        std::vector<const char*> files;  // below the Pictures folder
        const char* expected;            // "" for no tree
    } cases[] = {
        {"booth folder", {"Photo Booth/p.jpg", "Photo Booth Library/Pictures/l.jpg", "Webcam/w.jpg"},
         "PHOTO BOOTH: pb0 p.jpg"},
        {"library fallback", {"Photo Booth Library/Pictures/l.jpg", "Webcam/w.jpg"}, "PHOTO BOOTH: pb0 l.jpg"},
        {"webcam", {"Webcam/w.jpg", "Webcam/v.jpg"}, "PHOTO BOOTH: pb0 v.jpg, pb1 w.jpg"},
        {"none", {"other/x.jpg"}, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const char* file : c.files) touch(dir / file);
        TwSourceReadReport report;
        const TwPhotoSourceTree tree = TwFolderSourceReader::photoBooth(dir.path()).read(kNeverCancelled, report);
        if (!*c.expected) {
            EXPECT_FALSE(tree) << c.why;
            EXPECT_EQ(report.reason, "") << c.why;  // no booth folder is not a problem
            continue;
        }
        ASSERT_TRUE(tree) << c.why << ": " << report.detail;
        EXPECT_EQ(describe(*tree), std::vector<std::string>{c.expected}) << c.why;
        EXPECT_TRUE(tree->dontShowArrow) << c.why;
        EXPECT_FALSE(tree->container) << c.why;
    }
}

// The check cancels on its second call, so with two photos the walk stops and gives no tree.
TEST(FolderSourceTest, CancelledAfterTheFirstPhotoGivesNoTree) {
    TempDir dir;
    touch(dir / "a.jpg");
    touch(dir / "b.jpg");
    int asked = 0;
    TwSourceReadReport report;
    EXPECT_FALSE(TwFolderSourceReader::pictures(dir.path()).read([&asked] { return ++asked > 1; }, report));
}

// $HOME is expanded only as a whole word, before a slash or at the end. Paths that resolve to home
// itself, relative paths and unquoted values give nothing. Escaped quotes are unescaped, spaces
// around the key are allowed, and a repeated key takes the last value.
TEST(FolderSourceTest, PicturesFolderFromUserDirs) {
    const fs::path home = "/home/ann";
    struct Case {
        const char* text;
        const char* expected;  // "" for none
    } cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/ann/Bilder"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR = \"/srv/photos\"  \n", "/srv/photos"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n", "/home/ann/My \"Shots\""},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", ""},
        {"XDG_PICTURES_DIR=\"/home/ann/./\"\n", ""},
        {"XDG_PICTURES_DIR=\"relative/path\"\n", ""},
        {"XDG_PICTURES_DIR=$HOME/unquoted\n", ""},
        {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", ""},
        {"XDG_PICTURES_DIRS=\"/wrong/key\"\n", ""},
        {"XDG_PICTURES_DIR=\"/first\"\nXDG_PICTURES_DIR=\"/second\"\n", "/second"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::optional<fs::path> found = TwPicturesFolderFromUserDirs(c.text, home);
        if (!*c.expected) EXPECT_FALSE(found) << c.text;
        else EXPECT_EQ(found.value_or("none"), fs::path(c.expected)) << c.text;
    }
}

// HOME points at a temporary folder, and both XDG variables are cleared, so the paths are built
// under HOME, as the Shotwell database path shows.
TEST(FolderSourceTest, PicturesFolderFallsBackToPicturesInHomeButNeverHome) {
    using testing_support::ScopedEnv;
    TempDir home;
    ScopedEnv homeEnv("HOME", home.path().string());
    ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv dataEnv("XDG_DATA_HOME", std::nullopt);
    EXPECT_FALSE(TwFindPhotoSourcePaths().pictures);  // no ~/Pictures
    EXPECT_EQ(TwFindPhotoSourcePaths().shotwellDatabase, home / ".local/share/shotwell/data/photo.db");

    fs::create_directories(home / "Pictures");
    EXPECT_EQ(TwFindPhotoSourcePaths().pictures.value_or("none"), home / "Pictures");

    testing_support::writeFile(home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    // The user-dirs value is taken even though "Fotos" was never created.
    EXPECT_EQ(TwFindPhotoSourcePaths().pictures.value_or("none"), home / "Fotos");

    testing_support::writeFile(home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\n");
    // A user-dirs entry naming home itself is refused, so ~/Pictures is used again.
    EXPECT_EQ(TwFindPhotoSourcePaths().pictures.value_or("none"), home / "Pictures");
}

}  // namespace
