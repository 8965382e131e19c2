#include "TestSupport.h"
#include "TraceCapture.h"
#include "TwLocalFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

wxString Str(const fs::path& path) { return wxString::FromUTF8(path.string()); }

std::vector<std::string> Names(const TwListingEntries& list) {
    std::vector<std::string> names;
    for (const TwListingEntry& entry : list) names.emplace_back(entry.name.utf8_str());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LocalFiles, ListingOfAFolder) {
    TraceCapture trace;
    TempDir dir("local-files");
    testing_support::writeFile(dir / "a.txt", "12345");
    testing_support::writeFile(dir / ".hidden", "x");
    fs::create_directory(dir / "sub");
    fs::create_directory_symlink(dir / "sub", dir / "link");

    TwListingEntries visible;
    ASSERT_TRUE(TwLocalFiles::parseLocal(Str(dir.path()), visible, false));
    EXPECT_EQ(Names(visible), (std::vector<std::string>{"a.txt", "link", "sub"}));
    for (const TwListingEntry& entry : visible) {
        if (entry.name == "a.txt") {
            EXPECT_EQ(entry.size, 5u);
            EXPECT_EQ(entry.perms, "----------");
            EXPECT_GT(entry.modTime.GetValue(), 0);
        } else if (entry.name == "sub") {
            EXPECT_EQ(entry.perms, "d---------");
            EXPECT_TRUE(entry.isDir);
        } else {
            EXPECT_TRUE(entry.isLink) << "a link is described, not followed";
        }
    }
    TwListingEntries all;
    ASSERT_TRUE(TwLocalFiles::parseLocal(Str(dir.path()) + "/", all, true));
    EXPECT_EQ(Names(all), (std::vector<std::string>{".hidden", "a.txt", "link", "sub"}));
}

TEST(LocalFiles, FailuresComeBackAsText) {
    TraceCapture trace;
    TempDir dir("local-files");
    wxArrayString names;
    const TwLocalFilesResult missing = TwLocalFiles::getDirListing(Str(dir / "nope"), names, 3);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.error.Contains("has not been found")) << missing.error;

    TwListingEntries list;
    EXPECT_FALSE(TwLocalFiles::parseLocal(Str(dir / "nope"), list, false));
    EXPECT_EQ(trace.Count(TS_WARNING, "Failed to get listing of directory"), 1u);

    const TwLocalFilesResult unwritable = TwLocalFiles::saveBufferToFile(wxFileName(Str(dir / "nope" / "f.txt")), "x");
    EXPECT_FALSE(unwritable);
    EXPECT_FALSE(unwritable.error.empty());
}

TEST(LocalFiles, CurrentFolderAndSavedText) {
    TempDir dir("local-files");
    const wxString before = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(Str(dir.path())));
    ASSERT_TRUE(TwLocalFiles::saveBufferToFile(wxFileName("note.txt"), wxString::FromUTF8("gr\xc3\xbc\xc3\x9f")));
    wxArrayString names;
    const TwLocalFilesResult listed = TwLocalFiles::getDirListing("", names, 1);
    wxSetWorkingDirectory(before);
    ASSERT_TRUE(listed);
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(testing_support::readFile(dir / "note.txt"), "gr\xc3\xbc\xc3\x9f");
}

}  // namespace
