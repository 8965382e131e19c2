// library.xml reading rules, thumbnail sizes and unique names.
#include "TwLibraryFile.h"
#include "TwLibraryImageFiles.h"
#include "TwLibraryNames.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Wraps the given image entries in a plist that has both an "images" dict and a "library info"
// dict with version 1; the partial-file test shows that a file without "library info" yields no
// entries, so every fixture needs this wrapper.
std::string libraryXml(const std::string& images) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>images</key><dict>" + images +
           "</dict><key>library info</key><dict><key>version</key><string>1</string></dict></dict></plist>";
}

// One images entry: the key, then a dict holding only fileName, so every other entry field is left
// at its default when read.
std::string entry(const std::string& key, const std::string& name) {
    return "<key>" + key + "</key><dict><key>fileName</key><string>" + name + "</string></dict>";
}

// Reduces a read to its file names in read order, so one comparison checks both content and order.
std::vector<wxString> namesIn(const TwLibraryFileRead& read) {
    std::vector<wxString> names;
    for (const TwLibraryEntry& e : read.entries) names.push_back(e.fileName);
    return names;
}

// The keys must come back as 1, 2, 4, 10. That is numeric order, not string order, which would put
// "10" before "2". The gap at 3 does not stop reading, and the non-numeric key adds no entry.
TEST(LibraryFile, EveryNumberedEntryLoadsInNumericOrderDespiteGaps) {
    testing_support::TempDir dir;
    testing_support::writeFile(dir / "library.xml", libraryXml(entry("10", "ten.jpg") + entry("2", "two.jpg") +
                                                              entry("1", "one.jpg") + entry("4", "four.jpg") +
                                                              entry("notanumber", "x.jpg")));
    const TwLibraryFileRead read = TwReadLibraryFile(dir / "library.xml");
    EXPECT_TRUE(read.readable);
    EXPECT_EQ(namesIn(read), (std::vector<wxString>{"one.jpg", "two.jpg", "four.jpg", "ten.jpg"}));
}

// Each entry is dropped for a different reason: parent steps, "..", ".", an empty name, a
// separator, and a dict with no fileName. Only the two plain names survive, in their order, and
// the drops are reported through problem.
TEST(LibraryFile, NamesThatCannotBeAFileInTheLibraryAreDropped) {
    testing_support::TempDir dir;
    testing_support::writeFile(dir / "library.xml",
                               libraryXml(entry("1", "../../escape.jpg") + entry("2", "ok.jpg") + entry("3", "..") +
                                          entry("4", ".") + entry("5", "") + entry("6", "sub/dir.jpg") +
                                          "<key>7</key><dict/>" + entry("8", "also ok.jpg")));
    const TwLibraryFileRead read = TwReadLibraryFile(dir / "library.xml");
    EXPECT_EQ(namesIn(read), (std::vector<wxString>{"ok.jpg", "also ok.jpg"}));
    EXPECT_FALSE(read.problem.empty());
    // The explicit length of 7 keeps the embedded NUL; without it the string would stop after "a"
    // and the name would be usable.
    EXPECT_FALSE(TwIsUsableLibraryName(wxString("a\0b.jpg", 7)));
}

// The read tells three states apart: a missing file has exists false, text that is not a plist has
// exists true and readable false, and a plist lacking "library info" is readable but has no
// entries.
TEST(LibraryFile, MissingUnreadableAndIncompleteFiles) {
    testing_support::TempDir dir;
    EXPECT_FALSE(TwReadLibraryFile(dir / "none.xml").exists);

    testing_support::writeFile(dir / "broken.xml", "not a plist");
    const TwLibraryFileRead broken = TwReadLibraryFile(dir / "broken.xml");
    EXPECT_TRUE(broken.exists);
    EXPECT_FALSE(broken.readable);

    // Without "library info" the library is empty; the next save completes the file.
    testing_support::writeFile(dir / "partial.xml",
                               "<plist version=\"1.0\"><dict><key>images</key><dict>" + entry("1", "a.jpg") +
                                   "</dict></dict></plist>");
    const TwLibraryFileRead partial = TwReadLibraryFile(dir / "partial.xml");
    EXPECT_TRUE(partial.readable);
    EXPECT_TRUE(partial.entries.empty());
}

// Entries are keyed by their position from 1, not by name, so b.jpg, given first, becomes "1".
TEST(LibraryFile, WrittenFileNumbersFromOneAndCountsThePhotos) {
    std::vector<TwLibraryEntry> entries(2);
    entries[0].fileName = "b.jpg";
    entries[1].fileName = "a.jpg";
    // 5'000'000'000 is beyond the 32-bit range, so the round trip below checks that the size is
    // not truncated.
    entries[1].sourceSize = 5'000'000'000;
    entries[1].sourceMD5 = "0123456789abcdef0123456789abcdef";
    const TwPlistValue root = TwLibraryFileContent(entries);
    EXPECT_EQ(root.get("images").get("1").get("fileName").asString(), "b.jpg");
    EXPECT_EQ(root.get("images").get("2").get("fileName").asString(), "a.jpg");
    // An entry with no effect set writes no effect key at all.
    EXPECT_TRUE(root.get("images").get("1").find("effect") == nullptr);
    EXPECT_EQ(root.get("library info").get("version").asString(), "1");
    EXPECT_EQ(root.get("library info").get("number of images").asString(), "2");
    // The image count is written as the string "2", not as an integer.
    EXPECT_TRUE(root.get("library info").get("number of images").isString());

    // The source's size and digest are new keys beside the old ones, read back as written.
    EXPECT_TRUE(root.get("images").get("1").find("sourceMD5") == nullptr);
    testing_support::TempDir dir;
    ASSERT_TRUE(TwPlistWriteFile(dir / "library.xml", root));
    const TwLibraryFileRead read = TwReadLibraryFile(dir / "library.xml");
    ASSERT_EQ(read.entries.size(), 2u);
    // The first entry had no digest, so no sourceMD5 key was written, and it reads back as an
    // empty string.
    EXPECT_EQ(read.entries[0].sourceMD5, "");
    EXPECT_EQ(read.entries[1].sourceSize, 5'000'000'000u);
    EXPECT_EQ(read.entries[1].sourceMD5, entries[1].sourceMD5);
}

// The longer side becomes 300 and the shorter scales with it, rounded down. So 1000x333 gives
// 99.9, which becomes 99, and 301x300 gives 299.003, which becomes 299. An image within 300
// (120x80) is unchanged, and 100000x10 would give 0.03, which is raised to 1.
TEST(LibraryThumbnailSize, LongerSideIsAtMost300AndNoSideBelowOne) {
    struct Case {
        int w, h, tw, th;
    };
    const Case cases[] = {{4000, 3000, 300, 225}, {3000, 4000, 225, 300}, {1000, 333, 300, 99},
                          {300, 300, 300, 300},   {301, 300, 300, 299},   {120, 80, 120, 80},
                          {100000, 10, 300, 1},   {10, 100000, 1, 300},   {65535, 65535, 300, 300}};
    for (const Case& c : cases) {
        const TwThumbnailSize size = TwLibraryThumbnailSize(c.w, c.h);
        // Streaming the input size names the failing case, since every case runs in one test.
        EXPECT_EQ(size.width, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(size.height, c.th) << c.w << "x" << c.h;
    }
}

// A taken name gets "-N" before its last extension, with N the first free number from 2.
// beach-2.jpg is taken, so the result is beach-3.jpg. archive.tar.gz splits at its last dot, and a
// name with no extension simply gets the suffix.
TEST(LibraryNames, FreeNamesStayAndTakenOnesGetTheFirstFreeNumber) {
    const std::set<wxString> taken{"beach.jpg", "beach-2.jpg", "archive.tar.gz", "noext"};
    // A predicate stands in for the library folder, so the test alone decides which names are
    // taken.
    const auto isTaken = [&taken](const wxString& name) { return taken.count(name) > 0; };
    EXPECT_EQ(TwUniqueLibraryName("dunes.jpg", isTaken), "dunes.jpg");
    EXPECT_EQ(TwUniqueLibraryName("beach.jpg", isTaken), "beach-3.jpg");
    EXPECT_EQ(TwUniqueLibraryName("archive.tar.gz", isTaken), "archive.tar-2.gz");
    EXPECT_EQ(TwUniqueLibraryName("noext", isTaken), "noext-2");
}

}  // namespace
