// The Pictures and booth folders, and finding the Pictures folder.
#include "SourceFixtures.h"

#include "TwFolderSourceReader.h"
#include "TwPhotoSourcePaths.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace source_fixtures;
using testing_support::TempDir;

namespace {

const TwCancelCheck kNeverCancelled = [] { return false; };

TEST(FolderSourceTest, PicturesListsPhotosAndOneLevelOfAlbums) {
    TempDir dir;
    const fs::path pictures = dir / "Pictures";
    for (const char* name : {"b.txt", "c.PNG", "a.jpg", ".hidden.jpg", "B.gif", "notes"}) touch(pictures / name);
    fs::create_directories(pictures / "folder.jpg");
    touch(pictures / "folder.jpg" / "inside.jpg");
    touch(pictures / "Summer" / "z.jpg");
    touch(pictures / "Summer" / "deeper" / "not-listed.jpg");
    touch(pictures / "autumn" / "y.tif");
    touch(pictures / "Documents" / "letter.txt");  // no photos: no album
    fs::create_symlink(pictures / "Summer", pictures / "Linked");

    std::string problem;
    const TwPhotoSourceTree tree = TwFolderSourceReader::pictures(pictures).read(kNeverCancelled, problem);
    ASSERT_TRUE(tree) << problem;
    const std::vector<std::string> expected = {
        "PICTURES: pics0 a.jpg, pics1 B.gif, pics2 c.PNG",
        "  autumn [folder.tiff]: pics3 y.tif",
        "  folder.jpg [folder.tiff]: pics4 inside.jpg",
        "  Summer [folder.tiff]: pics5 z.jpg",
    };
    EXPECT_EQ(describe(*tree), expected);
    EXPECT_TRUE(tree->canShowSubMenu);
    EXPECT_TRUE(tree->container);
    EXPECT_FALSE(tree->editable || tree->acceptsDragDrop);
}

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
        std::string problem;
        const TwPhotoSourceTree tree = TwFolderSourceReader::photoBooth(dir.path()).read(kNeverCancelled, problem);
        if (!*c.expected) {
            EXPECT_FALSE(tree) << c.why;
            EXPECT_EQ(problem, "") << c.why;  // no booth folder is not a problem
            continue;
        }
        ASSERT_TRUE(tree) << c.why << ": " << problem;
        EXPECT_EQ(describe(*tree), std::vector<std::string>{c.expected}) << c.why;
        EXPECT_TRUE(tree->dontShowArrow) << c.why;
        EXPECT_FALSE(tree->container) << c.why;
    }
}

TEST(FolderSourceTest, CancelledAfterTheFirstPhotoGivesNoTree) {
    TempDir dir;
    touch(dir / "a.jpg");
    touch(dir / "b.jpg");
    int asked = 0;
    std::string problem;
    EXPECT_FALSE(TwFolderSourceReader::pictures(dir.path()).read([&asked] { return ++asked > 1; }, problem));
}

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
    EXPECT_EQ(TwFindPhotoSourcePaths().pictures.value_or("none"), home / "Fotos");

    testing_support::writeFile(home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\n");
    EXPECT_EQ(TwFindPhotoSourcePaths().pictures.value_or("none"), home / "Pictures");
}

}  // namespace
