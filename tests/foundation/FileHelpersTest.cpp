#include "ScopedLocale.h"
#include "TestSupport.h"
#include "TwAtomicFile.h"
#include "TwDataFolder.h"
#include "TwNumbers.h"
#include "TwSafePaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>


namespace fs = std::filesystem;
using testing_support::ScopedDataFolder;
using testing_support::TempDir;

TEST(AtomicFile, ReplacesWholeAndKeepsOldOnFailure) {
    TempDir dir;
    const fs::path target = dir / "settings.xml";
    ASSERT_TRUE(TwWriteFileAtomically(target, "old", 0600));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(TwWriteFileAtomically(target, "new contents"));
    EXPECT_EQ(testing_support::readFile(target), "new contents");

    // The last step cannot replace the target (a folder with files in it,
    // which no rename replaces, even for root): what was there stays, the
    // error says why, and no temporary file is left.
    const fs::path occupied = dir / "sites.xml";
    testing_support::writeFile(occupied / "kept.txt", "kept");
    const TwWriteResult failed = TwWriteFileAtomically(occupied, "lost");
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.error.find("sites.xml"), std::string::npos) << failed.error;
    EXPECT_EQ(testing_support::readFile(occupied / "kept.txt"), "kept");
    const TwWriteResult missing = TwWriteFileAtomically(dir / "no" / "such" / "x", "y");
    EXPECT_FALSE(missing);
    EXPECT_EQ(testing_support::readFile(target), "new contents");
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 2);  // settings.xml and the folder
}

TEST(AtomicFile, SlotRemovesUncommittedTempFile) {
    TempDir dir;
    fs::path temp;
    {
        TwAtomicFileSlot slot(dir / "photo.jpg");
        temp = slot.tempPath();
        EXPECT_EQ(temp.extension(), ".jpg");
        testing_support::writeFile(temp, "half");
    }
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_FALSE(fs::exists(dir / "photo.jpg"));
    TwAtomicFileSlot slot(dir / "photo.jpg");
    testing_support::writeFile(slot.tempPath(), "whole");
    ASSERT_TRUE(slot.commit());
    EXPECT_EQ(testing_support::readFile(dir / "photo.jpg"), "whole");
}

TEST(SafePaths, SingleComponentNames) {
    for (const char* good : {"a.jpg", "My Site", "\xC3\xA9t\xC3\xA9", "...x"}) EXPECT_TRUE(TwIsSinglePathComponent(good));
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/"}) EXPECT_FALSE(TwIsSinglePathComponent(bad)) << bad;
    EXPECT_FALSE(TwIsSinglePathComponent(std::string_view("a\0b", 3)));
}

TEST(SafePaths, StrictlyInsideIsLexicalAndCanonical) {
    TempDir dir;
    fs::create_directories(dir / "Sites" / "A");
    fs::create_directories(dir / "outside");
    fs::create_symlink(dir / "outside", dir / "Sites" / "link");
    EXPECT_TRUE(TwIsStrictlyInside(dir / "Sites" / "A", dir / "Sites"));
    EXPECT_TRUE(TwIsStrictlyInside(dir / "Sites" / "new", dir / "Sites"));
    EXPECT_FALSE(TwIsStrictlyInside(dir / "Sites", dir / "Sites"));
    EXPECT_FALSE(TwIsStrictlyInside(dir / "Sites" / "..", dir / "Sites"));
    EXPECT_FALSE(TwIsStrictlyInside(dir / "Sites" / "A" / ".." / ".." / "outside", dir / "Sites"));
    EXPECT_FALSE(TwIsStrictlyInside(dir / "Sites" / "link" / "file", dir / "Sites"));
    // The link itself lies inside: deleting it removes the link, not its target.
    EXPECT_TRUE(TwIsStrictlyInside(dir / "Sites" / "link", dir / "Sites"));
    EXPECT_FALSE(TwIsStrictlyInside(dir / "SitesEvil", dir / "Sites"));
}

TEST(SafePaths, RemoveTreeOnlyInsideTheDataFolder) {
    ScopedDataFolder data;
    TempDir outside;
    testing_support::writeFile(outside / "canary", "alive");
    const fs::path sites = TwDataFolder::getApplicatioSitesDirectoryAsURL();
    testing_support::writeFile(sites / "Old" / "index.html", "x");
    fs::create_symlink(outside.path(), sites / "Old" / "escape");

    std::string error;
    EXPECT_FALSE(TwRemoveTreeInsideDataFolder(outside.path(), &error));
    EXPECT_NE(error.find("Refusing"), std::string::npos);
    EXPECT_FALSE(TwRemoveTreeInsideDataFolder(sites, &error));
    EXPECT_FALSE(TwRemoveTreeInsideDataFolder(sites / "..", &error));
    EXPECT_FALSE(TwRemoveTreeInsideDataFolder(data.path(), &error));
    EXPECT_FALSE(TwRemoveTreeInsideDataFolder(sites / "Old" / "escape" / "canary", &error));
    EXPECT_TRUE(TwRemoveTreeInsideDataFolder(sites / "Old", &error)) << error;
    EXPECT_FALSE(fs::exists(sites / "Old"));
    EXPECT_EQ(testing_support::readFile(outside / "canary"), "alive");
}

// The failing step is the one reported: a file that cannot be copied is not
// a folder that cannot be read.
TEST(SafePaths, CopyNamesTheFileThatFailed) {
    TempDir dir;
    testing_support::writeFile(dir / "theme" / "a.css", "a");
    testing_support::writeFile(dir / "copy" / "a.css" / "in-the-way", "x");
    std::string error;
    EXPECT_FALSE(TwCopyTreeSkippingLinks(dir / "theme", dir / "copy", &error));
    EXPECT_EQ(error.rfind("Cannot copy \"" + (dir / "theme" / "a.css").string() + "\": ", 0), 0u) << error;
    EXPECT_FALSE(TwCopyTreeSkippingLinks(dir / "none", dir / "copy", &error));
    EXPECT_EQ(error, "\"" + (dir / "none").string() + "\" is not a folder");
}

TEST(SafePaths, CopySkipsLinks) {
    TempDir dir;
    testing_support::writeFile(dir / "theme" / "a.css", "a");
    testing_support::writeFile(dir / "theme" / "images" / "b.png", "b");
    testing_support::writeFile(dir / "secret", "s");
    fs::create_symlink(dir / "secret", dir / "theme" / "leak");
    fs::create_symlink(dir / "theme", dir / "theme" / "images" / "loop");
    ASSERT_TRUE(TwCopyTreeSkippingLinks(dir / "theme", dir / "copy"));
    EXPECT_EQ(testing_support::readFile(dir / "copy" / "images" / "b.png"), "b");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "copy" / "leak")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "copy" / "images" / "loop")));
}

TEST(Numbers, LocaleIndependent) {
    FOLIOSET_GERMAN_LOCALE(german);
    EXPECT_EQ(TwFormatDouble(1.5), "1.5");
    EXPECT_EQ(TwFormatFixed(0.25, 6), "0.250000");
    EXPECT_EQ(TwParseDouble("1.5"), 1.5);
    EXPECT_EQ(TwParseDouble(" 2 "), 2.0);
    EXPECT_FALSE(TwParseDouble("1,5"));
    EXPECT_FALSE(TwParseDouble("abc"));
    EXPECT_FALSE(TwParseDouble(""));
    EXPECT_EQ(TwParseInteger("-12"), -12);
    EXPECT_FALSE(TwParseInteger("12px"));
}
