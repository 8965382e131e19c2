/*
 * Exercises the sync entry and the sync lists built from a local folder, from JSON descriptions,
 * from a text buffer and from a mixed list of names. Each test fills a list through FillList and
 * then inspects its entries, totals and counts. Entries carry relative paths, MD5 digests, states,
 * job numbers and reasons, and the list looks them up by id or by job. Entries are compared as
 * sets of relative path plus name, so most checks do not depend on listing order.
 */
#include "TestSupport.h"
#include "TwMd5.h"
#include "TwSyncListFromDescription.h"
#include "TwSyncListFromFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Converts a filesystem path to wxString through its UTF-8 bytes.
wxString W(const fs::path& p) { return wxString::FromUTF8(p.string()); }

// Joins relative path and full name for each entry, with a trailing slash on folders, so a folder
// and a file of the same name stay distinct in the set.
std::set<std::string> Entries(TwSyncList& list) {
    std::set<std::string> out;
    for (const auto& item : list.GetItems())
        out.insert(std::string((item->GetRelPath() + item->GetFullName()).utf8_str()) +
                   (item->GetType() == FT_FOLDER ? "/" : ""));
    return out;
}

TEST(FileItemTest, SetRelPathRules) {
    struct Case {
        const char* folder;
        const char* prefix;
        const char* expected;
    };
    // The relative path always starts and ends with one slash, backslashes turn into slashes, and
    // the prefix goes in front of the folder. So "images/" under "/site/" gives "/site/images/"
    // with no doubled slash.
    const Case cases[] = {
        {"", "", "/"},
        {"/images", "", "/images/"},
        {"images", "", "/images/"},
        {"a\\b", "", "/a/b/"},
        {"", "site", "/site/"},
        {"images/", "/site/", "/site/images/"},
    };
    for (const Case& c : cases) {
        TwSyncEntry item(1, wxFileName("/tmp/x"), FT_FILE, "");
        item.SetRelPath(c.folder, c.prefix);
        EXPECT_EQ(item.GetRelPath(), c.expected) << c.folder << " | " << c.prefix;
    }
}

TEST(FileItemTest, DigestsMatchKnownValues) {
    // Known MD5 values, written as lowercase hex.
    EXPECT_EQ(TwMd5OfBytes(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(TwMd5OfBytes("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(TwMd5OfBytes("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    TempDir dir;
    // A file entry hashes its bytes from disk and reports the file's size.
    const std::string big(200000, 'a');
    writeFile(dir / "big.bin", big);
    TwSyncEntry file(1, wxFileName(W(dir / "big.bin")), FT_FILE, "");
    EXPECT_EQ(file.GetHash(false), TwMd5OfBytes(big));
    EXPECT_EQ(file.GetSize(), 200000);

    TwSyncEntry buffer(2, wxFileName("x.txt"), FT_BUFFER, "");
    // A buffer is hashed and sized as UTF-8, so one accented character counts as 2 bytes.
    buffer.SetBuffer(wxString::FromUTF8("é"));
    EXPECT_EQ(buffer.GetHash(true), TwMd5OfBytes("\xC3\xA9"));
    EXPECT_EQ(buffer.GetSize(), 2) << "a buffer counts the bytes it sends";

    TwSyncEntry resource(3, wxFileName("r"), FT_RESOURCE, "");
    // A resource starts with no digest, and setting an empty digest does not clear one already
    // set.
    EXPECT_EQ(resource.GetHash(true), "");
    resource.SetHash("abcd");
    resource.SetHash("");
    EXPECT_EQ(resource.GetHash(true), "abcd");
}

TEST(FileItemTest, AMissingFileKeepsAnEmptyDigestAndStopsCountingAsRemaining) {
    TwSyncList list;
    // GetCount(true) counts entries still to be sent and GetCount(false) counts all entries.
    // Asking for the digest of a missing file returns empty and also sets error -1, and that error
    // takes the entry out of the remaining count.
    list.AddFileItem(std::make_unique<TwSyncEntry>(TwSyncList::NextId(), wxFileName("/nonexistent/file.txt"), FT_FILE, ""));
    TwSyncEntry& item = *list.GetItems().front();
    EXPECT_EQ(list.GetCount(true), 1u);
    EXPECT_EQ(item.GetHash(true), "");
    EXPECT_EQ(item.GetError(), -1);
    EXPECT_EQ(list.GetCount(true), 0u);
    EXPECT_EQ(list.GetCount(false), 1u);
}

TEST(FileItemTest, StatesOnlyMoveForward) {
    TwSyncEntry item(1, wxFileName("a"), FT_FILE, "");
    // SetState ignores any move to an earlier state, so FIS_NEW after FIS_ANSWERED leaves the
    // state unchanged. The second argument becomes the entry's error.
    item.SetState(FIS_ANNOUNCED);
    item.SetState(FIS_ANSWERED, 1);  // a skip is logged but taken
    EXPECT_EQ(item.GetState(), FIS_ANSWERED);
    EXPECT_EQ(item.GetError(), 1);
    item.SetState(FIS_NEW);
    EXPECT_EQ(item.GetState(), FIS_ANSWERED);
}

TEST(FileListTest, FolderWalkSkipsLinksAndHiddenEntriesAndSurvivesACycle) {
    // The walk skips the dot file and every symbolic link. That covers the link back to the root,
    // which would otherwise recurse without end, and the two links into the other temporary
    // folder. The total is the 13 bytes of index.html plus 10 plus 20.
    TempDir dir;
    TempDir outside;
    writeFile(outside / "secret.txt", "secret");
    writeFile(dir / "index.html", "<html></html>");
    writeFile(dir / ".hidden", "x");
    writeFile(dir / "images" / "a.jpg", std::string(10, 'a'));
    writeFile(dir / "images" / "thumbs" / "b.jpg", std::string(20, 'b'));
    fs::create_directory_symlink(dir.path(), dir / "images" / "loop");
    fs::create_symlink(outside / "secret.txt", dir / "leak.txt");
    fs::create_directory_symlink(outside.path(), dir / "outside");

    TwSyncSettings settings;
    settings.localRoot = W(dir.path());
    // The archive extension is trimmed and matched without regard to case, so only the .jpg
    // entries count as archives.
    settings.archiveExt = " JPG ";
    TwSyncListFromFolder list(settings);
    ASSERT_TRUE(list.FillList("", ""));
    EXPECT_EQ(Entries(list), (std::set<std::string>{"/index.html", "/images/", "/images/a.jpg", "/images/thumbs/",
                                                    "/images/thumbs/b.jpg"}));
    EXPECT_EQ(list.GetTotal(), 13 + 10 + 20);
    for (const auto& item : list.GetItems())
        EXPECT_EQ(item->IsArchive(), item->GetExt(true) == "jpg") << item->GetFullName();

    TwSyncListFromFolder sub(settings);
    // Listing a subfolder adds its contents but not the subfolder itself, and puts the prefix
    // before the folder in each relative path. A subfolder that does not exist makes FillList
    // fail.
    ASSERT_TRUE(sub.FillList("images", "/site"));
    EXPECT_EQ(Entries(sub), (std::set<std::string>{"/site/images/a.jpg", "/site/images/thumbs/",
                                                   "/site/images/thumbs/b.jpg"}));
    TwSyncListFromFolder missing(settings);
    EXPECT_FALSE(missing.FillList("nope", ""));
}

TEST(FileListTest, AFileThatVanishesAfterListingFailsItsDigest) {
    TempDir dir;
    writeFile(dir / "a.txt", "a");
    writeFile(dir / "b.txt", "b");
    TwSyncSettings settings;
    settings.localRoot = W(dir.path());
    TwSyncListFromFolder list(settings);
    ASSERT_TRUE(list.FillList("", ""));
    // The file disappears after listing, so only its digest fails: it stays in the list but leaves
    // the remaining count. The last check relies on b.txt being listed last.
    fs::remove(dir / "b.txt");
    for (auto& item : list.GetItems()) item->GetHash(true);
    EXPECT_EQ(list.GetCount(false), 2u);
    EXPECT_EQ(list.GetCount(true), 1u);
    EXPECT_FALSE(list.GetItems().back()->FileExists());
}

TEST(FileListTest, CumulativeCountFollowsRemovals) {
    TempDir dir;
    TwSyncSettings settings;
    settings.localRoot = W(dir.path());
    writeFile(dir / "1.bin", std::string(10, 'x'));
    writeFile(dir / "2.bin", std::string(20, 'x'));
    writeFile(dir / "3.bin", std::string(30, 'x'));
    TwSyncListFromFolder list(settings);
    ASSERT_TRUE(list.FillList("", ""));
    // Each removal raises the cumulative uploaded count until it reaches the total of 60 once all
    // three entries are gone. Removing an id a second time fails.
    EXPECT_EQ(list.GetTotal(), 60);
    EXPECT_EQ(list.GetCumulativeUploadedCount(), 0);
    std::vector<unsigned long> ids;
    for (const auto& item : list.GetItems()) ids.push_back(item->GetId());
    const int64_t expected[] = {30, 50, 60};
    for (size_t i = 0; i < ids.size(); ++i) {
        ASSERT_TRUE(list.RemoveFileItemById(ids[i]));
        EXPECT_EQ(list.GetCumulativeUploadedCount(), expected[i]);
    }
    EXPECT_FALSE(list.RemoveFileItemById(ids[0]));

    // A plain list whose only entry is a missing file keeps the cumulative count at 0, even with a
    // total set.
    TwSyncList plain;
    plain.AddFileItem(std::make_unique<TwSyncEntry>(TwSyncList::NextId(), wxFileName(W(dir / "x")), FT_FILE, ""));
    plain.SetTotal(5);
    plain.RemoveFileItemById(plain.GetItems().front()->GetId());
    EXPECT_EQ(plain.GetCumulativeUploadedCount(), 0);
}

TEST(FileListTest, LookupsByIdAndJobAndReasons) {
    TwSyncList list;
    std::vector<unsigned long> ids;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        auto item = std::make_unique<TwSyncEntry>(TwSyncList::NextId(), wxFileName(name), FT_BUFFER, "");
        ids.push_back(item->GetId());
        list.AddFileItem(std::move(item));
    }
    // UpdateJobNumbers gives job 77 to the entries in FIS_ANNOUNCED and moves them to
    // FIS_MANIFEST_SENT, leaving the FIS_NEW entry alone. SetOriginalJobNumbers then stamps every
    // entry, the new one included.
    list.FindFileItemById(ids[0])->SetState(FIS_ANNOUNCED);
    list.FindFileItemById(ids[1])->SetState(FIS_ANNOUNCED);
    list.UpdateJobNumbers(FIS_ANNOUNCED, 77, FIS_MANIFEST_SENT);
    list.SetOriginalJobNumbers(77);
    // Lookup by job returns the first matching entry, here the first id.
    EXPECT_EQ(list.FindFileItemByJob(77)->GetId(), ids[0]);
    EXPECT_EQ(list.FindFileItemById(ids[1])->GetState(), FIS_MANIFEST_SENT);
    EXPECT_EQ(list.FindFileItemById(ids[2])->GetState(), FIS_NEW);
    EXPECT_EQ(list.FindFileItemById(ids[2])->GetOriginalJobNumber(), 77u);
    list.UpdateStateAndError(77, FIS_ANSWERED, 0);
    EXPECT_EQ(list.FindFileItemById(ids[1])->GetState(), FIS_ANSWERED);

    // Job-based calls act on a single entry. The reason set through job 77 does not reach the
    // second id, which still has no description. RemoveFileItemByJob likewise takes out only one
    // of the two entries carrying that job.
    EXPECT_TRUE(list.SetReasonById(ids[0], 507, 1, "Your account is full."));
    EXPECT_TRUE(list.SetReasonByJob(77, 507, 1, "Your account is full."));
    EXPECT_TRUE(list.SetReasonById(ids[2], 9, 2, "Refused."));
    // Severity 1 is described as a warning and 2 as an error, followed by the quoted full name and
    // the text.
    EXPECT_EQ(list.GetReasonDescr(ids[0]), "Warning \"a.txt\": Your account is full.");
    EXPECT_EQ(list.GetReasonDescr(ids[2]), "Error \"c.txt\": Refused.");
    EXPECT_EQ(list.GetReasonDescr(ids[1]), "");
    EXPECT_EQ(list.GetCount(true), 1u);
    // An unknown id is reported as a failure.
    EXPECT_FALSE(list.SetError(12345, -1));
    EXPECT_TRUE(list.RemoveFileItemByJob(77));
    EXPECT_EQ(list.GetCount(false), 2u);
}

TEST(FileListTest, DescribedListsCheckNamesThatBecomeLocalPaths) {
    TwSyncSettings settings;
    settings.localRoot = "/tmp/target";
    settings.download = true;
    TwSyncListForDownload download(settings);
    // Download descriptions sit under response.files. Names that could lead outside the target
    // folder are dropped: a leading "..", a slash inside the name, a ".." folder, and an entry
    // with no name at all.
    ASSERT_TRUE(download.FillList(R"({"response": {"files": [
        {"name": "a.jpg", "type": "file", "size": 10, "hash": "h", "mtime": 5, "permissions": "0644"},
        {"name": "sub", "type": "dir"},
        {"name": "../evil", "type": "file", "size": 1},
        {"name": "a/b", "type": "file"}, {"name": "..", "type": "dir"}, {"type": "file"},
        {"name": "big", "type": "file", "size": 1e300, "mtime": 9e300}]}})",
                                  "images"));
    // Out-of-range numbers do not drop the entry. A size of 1e300 adds nothing to the total of 10,
    // and an mtime of 9e300 leaves the remote time at -1. A valid mtime in seconds is kept in
    // milliseconds, so 5 becomes 5000.
    EXPECT_EQ(Entries(download), (std::set<std::string>{"/images/a.jpg", "/images/sub/", "/images/big"}));
    const TwSyncEntry& first = *download.GetItems().front();
    EXPECT_EQ(first.GetSize(), 10);
    EXPECT_EQ(first.GetRemoteModTimeMs(), 5000);
    EXPECT_EQ(first.GetRemoteHash(), "h");
    // The local path joins the local root, the requested folder and the name.
    EXPECT_EQ(first.GetFullPath(), "/tmp/target/images/a.jpg");
    EXPECT_EQ(download.GetItems().back()->GetRemoteModTimeMs(), -1);
    EXPECT_EQ(download.GetTotal(), 10);

    TwSyncListForDownload bad(settings);
    // Text that is not JSON, or whose files member is not an array, fails the fill.
    EXPECT_FALSE(bad.FillList("<html></html>", ""));
    EXPECT_FALSE(bad.FillList(R"({"files": 3})", ""));

    settings.download = false;
    settings.archiveExt = "zip";
    TwSyncListFromJson json(settings);
    // Upload descriptions have files at the top level. A ".." anywhere in a name drops the entry,
    // while an unknown type such as "other" is still listed. Writable 1 gives permissions 0666,
    // mode binary sets the raw bytes flag, and the zip extension marks an archive.
    ASSERT_TRUE(json.FillList(R"({"files": [
        {"name": "css/site.css", "type": "buffer", "content": "body{}", "writable": 1},
        {"name": "pack.zip", "type": "file", "size": 100, "mode": "binary"},
        {"name": "images", "type": "dir"},
        {"name": "x/../../etc/passwd", "type": "file"},
        {"name": "remote", "type": "other"}]})",
                              ""));
    EXPECT_EQ(Entries(json), (std::set<std::string>{"/css/site.css", "/pack.zip", "/images/", "/remote"}));
    auto it = json.GetItems().begin();
    EXPECT_EQ((*it)->GetType(), FT_BUFFER);
    EXPECT_EQ((*it)->GetPermissions(), "0666");
    EXPECT_EQ((*it)->GetBuffer(), "body{}");
    ++it;
    EXPECT_TRUE((*it)->IsArchive());
    EXPECT_EQ((*it)->GetFlags() & FI_FLAG_RAW_BYTES, FI_FLAG_RAW_BYTES);
    ++it;
    EXPECT_EQ((*it)->GetType(), FT_FOLDER);
    // The total is the 6 bytes of the buffer's content plus the declared 100.
    EXPECT_EQ(json.GetTotal(), 6 + 100);
}

TEST(FileListTest, BufferAndMixedLists) {
    TwSyncSettings settings;
    // A remote root that names a file is split: its folder becomes the remote root and its last
    // part becomes the entry name. The buffer text sets the total of 5.
    settings.remoteRoot = "/site/notes/readme.txt";
    TwSyncListForBuffer buffer(settings);
    ASSERT_TRUE(buffer.FillList("hello", ""));
    EXPECT_EQ(buffer.Settings().remoteRoot, "/site/notes");
    EXPECT_EQ(buffer.GetItems().front()->GetFullName(), "readme.txt");
    EXPECT_EQ(buffer.GetTotal(), 5);

    TempDir dir;
    writeFile(dir / "one.txt", "1");
    writeFile(dir / "folder" / "two.txt", "22");
    settings.localRoot = W(dir.path());
    TwSyncListFromMixedSource mixed(settings);
    // Names are tab separated and relative to the local root. A folder is expanded to its files
    // without an entry of its own, a missing name is dropped, and the total is 1 + 2 bytes.
    ASSERT_TRUE(mixed.FillList("one.txt\tfolder\tmissing.txt", ""));
    EXPECT_EQ(Entries(mixed), (std::set<std::string>{"/one.txt", "/folder/two.txt"}));
    EXPECT_EQ(mixed.GetTotal(), 3);
}

}  // namespace
