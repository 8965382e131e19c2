// The manifest a publish leaves on the server, and the plan of the next
// publish made from it.
#include "TwDataFolder.h"
#include "TwMd5.h"
#include "TwSiteManifest.h"
#include "TwUploadPlan.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Both digests are 32 lowercase hex digits, the form the parser accepts; an uppercase copy is
// rejected below.
const std::string kMd5A = "0cc175b9c0f1b6a831c399e269772661";  // "a"
const std::string kMd5B = "92eb5ffee6ae2fec3ad71c777531578f";  // "b"

std::string manifestWith(const std::string& entries) { return "{\"format\":1,\"files\":[" + entries + "]}"; }
// size is inserted without quoting, so a case can pass "-1", "1.5" or a quoted "\"1\"" to produce
// the wrong JSON type.
std::string entry(const std::string& path, const std::string& size = "1", const std::string& md5 = kMd5A) {
    return "{\"path\":\"" + path + "\",\"size\":" + size + ",\"md5\":\"" + md5 + "\"}";
}

// Builds expected manifests in code rather than parsing JSON, so their comparisons do not depend
// on the parser under test.
TwSiteManifest manifestOf(std::initializer_list<std::pair<const char*, TwSiteFile>> files) {
    TwSiteManifest manifest;
    for (const auto& [path, file] : files) manifest.files.emplace(wxString::FromUTF8(path), file);
    return manifest;
}

}  // namespace

// Each case is parsed on its own, with SCOPED_TRACE naming it in any failure. Path cases cover
// leaving the folder, absolute paths, empty and dot parts, a trailing slash, and backslash or CR
// LF escapes that decode to those characters. The "too large" text is kMaxBytes spaces plus the
// wrapper, so it is over the limit even though it is valid JSON.
TEST(SiteManifest, AnyDamageMeansNoManifest) {
    struct Case {
        std::string text;
        bool reads;
        const char* why;
    };
    const Case cases[] = {
        {manifestWith(entry("index.html") + "," + entry("images/a b.jpg", "18446744073709551615", kMd5B)), true,
         "well-formed"},
        {manifestWith(""), true, "an empty site"},
        {"", false, "empty text"},
        {"{\"format\":1,\"files\":[", false, "cut short"},
        {"[]", false, "not an object"},
        {"{\"format\":2,\"files\":[]}", false, "a later format"},
        {"{\"files\":[]}", false, "no format"},
        {"{\"format\":1,\"files\":{}}", false, "files not a list"},
        {manifestWith(entry("../outside.txt")), false, "leaves the folder"},
        {manifestWith(entry("a/../../outside.txt")), false, "leaves the folder from inside"},
        {manifestWith(entry("/etc/passwd")), false, "absolute"},
        {manifestWith(entry("a//b")), false, "empty part"},
        {manifestWith(entry("./a")), false, "dot part"},
        {manifestWith(entry("images/")), false, "a folder"},
        {manifestWith(entry("a\\\\..\\\\b")), false, "backslash"},
        {manifestWith(entry("a\\r\\nDELE b")), false, "line break"},
        {manifestWith(entry("a", "-1")), false, "negative size"},
        {manifestWith(entry("a", "1.5")), false, "fractional size"},
        {manifestWith(entry("a", "\"1\"")), false, "size as text"},
        {manifestWith(entry("a", "1", "0CC175B9C0F1B6A831C399E269772661")), false, "upper-case digest"},
        {manifestWith(entry("a", "1", "0cc175")), false, "short digest"},
        {manifestWith(entry("a") + "," + entry("a")), false, "a path twice"},
        {manifestWith("{\"path\":\"a\",\"size\":1}"), false, "no digest"},
        {manifestWith(std::string(TwSiteManifest::kMaxBytes, ' ')), false, "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto manifest = TwSiteManifest::parse(c.text);
        EXPECT_EQ(manifest.has_value(), c.reads);
    }
    const auto good = TwSiteManifest::parse(cases[0].text);
    ASSERT_TRUE(good);
    // 18446744073709551615 is the largest unsigned 64-bit value; it must be read exactly, without
    // rounding.
    EXPECT_EQ(good->files.at("images/a b.jpg").size, 18446744073709551615ull);
    // What is written reads back the same, names outside ASCII included.
    TwSiteManifest written = *good;
    written.files.emplace(wxString::FromUTF8("fullsize/\xC3\xA9t\xC3\xA9 \"1\".jpg"), TwSiteFile{7, kMd5B});
    const auto again = TwSiteManifest::parse(written.toJson());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->files, written.files);
}

TEST(SiteManifest, OfAFolderListsItsFilesWithoutLinksOrHiddenEntries) {
    TempDir dir("site-manifest");
    const fs::path site = dir / "site";
    writeFile(site / "index.html", "a");
    writeFile(site / "images" / "thumbs" / "b.jpg", "b");
    // The hidden folder and the manifest file both start with '.'. The two links, one to a file
    // and one to the site's parent, lead outside the site; none of them may be listed.
    writeFile(site / ".hidden" / "c.txt", "c");
    writeFile(site / ".folioset-manifest.json", "{}");
    writeFile(dir / "outside.txt", "secret");
    fs::create_symlink(dir / "outside.txt", site / "link.txt");
    fs::create_directory_symlink(dir.path(), site / "linked-folder");

    wxString error;
    const auto manifest = TwSiteManifest::ofFolder(TwPathToString(site), &error);
    ASSERT_TRUE(manifest) << error;
    EXPECT_EQ(manifest->files, manifestOf({{"index.html", {1, kMd5A}}, {"images/thumbs/b.jpg", {1, kMd5B}}}).files);

    // A name that cannot be sent is an error that names it, not a skip.
    writeFile(site / "images" / "bad\nname.jpg", "x");
    EXPECT_FALSE(TwSiteManifest::ofFolder(TwPathToString(site), &error));
    EXPECT_TRUE(error.Contains("bad\nname.jpg")) << error;
    EXPECT_FALSE(TwSiteManifest::ofFolder(TwPathToString(dir / "missing"), &error));
}

TEST(UploadPlan, SendsWhatChangedPagesLastAndRemovesOnlyWhatTheManifestLists) {
    const TwSiteFile a{1, kMd5A}, b{1, kMd5B};
    const TwSiteManifest site = manifestOf({{"index.html", a},
                                            {"gallery.html", b},
                                            {"fullsize/new.jpg", a},
                                            {"fullsize/same.jpg", a},
                                            {"fullsize/changed.jpg", b},
                                            {"thumbnails/sub/new.jpg", a},
                                            {"style.css", a}});
    const TwSiteManifest server = manifestOf({{"index.html", a},
                                              {"gallery.html", a},
                                              {"fullsize/same.jpg", a},
                                              {"fullsize/changed.jpg", {2, kMd5B}},
                                              {"fullsize/gone.jpg", a},
                                              {"old/gone.txt", a},
                                              {"style.css", a}});

    // No manifest: everything goes up, folders parents first, pages last,
    // nothing is removed.
    const TwUploadPlan first = TwUploadPlan::make(site, std::nullopt, {});
    EXPECT_EQ(first.folders, (std::vector<wxString>{"fullsize", "thumbnails", "thumbnails/sub"}));
    EXPECT_EQ(first.files, (std::vector<wxString>{"fullsize/changed.jpg", "fullsize/new.jpg", "fullsize/same.jpg",
                                                  "style.css", "thumbnails/sub/new.jpg", "gallery.html",
                                                  "index.html"}));
    EXPECT_EQ(first.pageCount, 2u);
    EXPECT_TRUE(first.removals.empty());
    EXPECT_EQ(first.unchanged, 0u);

    // With one: new and changed (size or digest) files only; folders the
    // manifest shows are there already.
    const TwUploadPlan next = TwUploadPlan::make(site, server, {});
    EXPECT_EQ(next.folders, (std::vector<wxString>{"thumbnails", "thumbnails/sub"}));
    EXPECT_EQ(next.files, (std::vector<wxString>{"fullsize/changed.jpg", "fullsize/new.jpg",
                                                 "thumbnails/sub/new.jpg", "gallery.html"}));
    EXPECT_EQ(next.pageCount, 1u);
    EXPECT_EQ(next.removals, (std::vector<wxString>{"fullsize/gone.jpg", "old/gone.txt"}));
    EXPECT_EQ(next.unchanged, 3u);

    // A retry goes on from what an earlier attempt sent and removed.
    TwServerChanges changes;
    changes.sent["fullsize/new.jpg"] = kMd5A;
    changes.sent["fullsize/changed.jpg"] = kMd5A;  // sent, then changed again
    changes.removed.insert("old/gone.txt");
    const TwUploadPlan retry = TwUploadPlan::make(site, server, changes);
    EXPECT_EQ(retry.files, (std::vector<wxString>{"fullsize/changed.jpg", "thumbnails/sub/new.jpg", "gallery.html"}));
    EXPECT_EQ(retry.removals, (std::vector<wxString>{"fullsize/gone.jpg"}));
    EXPECT_EQ(retry.unchanged, 4u);
}
