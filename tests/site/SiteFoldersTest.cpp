/*
 * Checks that everything a site does on disk stays inside its own folder under Sites/ in the data
 * folder. Sites come either from sites.xml text built by sitesXml or straight from the fixture's
 * collection; they are then loaded, moved, renamed and deleted while canary files outside are
 * watched. Stored output folders and saveInfo lists of written files are rebased to the site's
 * folder or dropped when they point anywhere else. The last test runs those two path rules
 * directly on hand-built dictionaries.
 */
#include "SiteTestFixture.h"

#include "TwSafePaths.h"
#include "TwSiteFolder.h"
#include "TwSiteSerializer.h"

#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::writeFile;

using SiteFolders = SiteFixture;

// Returns sites.xml text for one site with the given name and output folder, whose saveInfo lists
// savedFile among its written HTML files.
std::string sitesXml(const std::string& name, const std::string& outputDir, const std::string& savedFile) {
    TwPlistValue site = TwPlistValue::dictionary();
    site.set("galleryName", TwPlistValue::string(name));
    site.set("outputDir", TwPlistValue::string(outputDir));
    TwPlistValue files = TwPlistValue::array();
    files.append(TwPlistValue::string(savedFile));
    TwPlistValue saveInfo = TwPlistValue::dictionary();
    saveInfo.set("savedHTMLFiles", files);
    site.set("saveInfo", saveInfo);
    TwPlistValue root = TwPlistValue::array();
    root.append(site);
    return TwPlistToXml(root);
}

// Stored output folders that point outside the site's own folder: loading,
// deleting and renaming the site never touch anything outside Sites/.
TEST_F(SiteFolders, HostileOutputFoldersTouchNothingOutside) {
    TempDir outside("folioset-outside");
    TempDir home("folioset-home");
    // HOME points at a temporary folder, so a stored "~" can only reach this canary and never the
    // real home folder.
    const ScopedEnv homeEnv("HOME", home.path().string());
    writeFile(outside / "canary.txt", "alive");
    writeFile(home / "canary.txt", "alive");
    // The site folder itself is a link to the outside folder.
    fs::create_directories(sitesFolder());
    // Linked is the site folder of the case named Linked but is a link to outside; Other lets a
    // path such as Sites/Other/sub lead out through a link.
    fs::create_directory_symlink(outside.path(), sitesFolder() / "Linked");
    fs::create_directory_symlink(outside.path(), sitesFolder() / "Other");

    struct Case {
        const char* name;
        std::string outputDir;
    };
    const Case cases[] = {
        {"Dots", ".."},
        {"Root", "/"},
        {"Home", home.path().string()},
        {"HomeTilde", "~"},
        {"Outside", outside.path().string()},
        {"Escape", (sitesFolder() / "Escape" / ".." / ".." / "..").string()},
        {"Linked", (sitesFolder() / "Linked").string() + "/"},
        {"Through", (sitesFolder() / "Other" / "sub").string()},
        {"Empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case names the outside canary as a saved file, so the first check below shows that
        // loading filtered it out.
        writeFile(sitesFile(), sitesXml(c.name, c.outputDir, (outside / "canary.txt").string()));
        ASSERT_TRUE(sites().loadXMLFile());
        ASSERT_EQ(sites().count(), 1u);
        const auto site = sites().getObjectByIndex(0);
        // Nothing outside the site's folder is remembered as written by it.
        EXPECT_EQ(site->settings().saveInfo.get("savedHTMLFiles").size(), 0u);
        // Kept only when it is the site's own folder.
        const wxString output = site->settings().outputDir;
        // siteFolder() / "" adds a trailing separator; an output folder is kept only when it
        // normalizes to exactly that folder, and is otherwise cleared to empty.
        EXPECT_TRUE(output.empty() || TwStringToPath(output).lexically_normal() == site->siteFolder() / "") << output;

        // The operations run whatever the earlier ones returned; the canary checks after them show
        // that nothing outside was moved or deleted, not even through the Linked link.
        EXPECT_TRUE(site->moveSite());
        site->renameSite(wxString(c.name) + " renamed");
        site->deleteSiteFolder();
        sites().removeObject(site.get());

        EXPECT_EQ(readFile(outside / "canary.txt"), "alive");
        EXPECT_EQ(readFile(home / "canary.txt"), "alive");
        // The data folder's own sites.xml lies outside Sites/ too and must also survive each case.
        EXPECT_TRUE(fs::exists(m_data.path() / "sites.xml"));
    }
    EXPECT_TRUE(fs::is_directory(sitesFolder()));
    EXPECT_TRUE(fs::is_directory(outside.path()));
}

TEST_F(SiteFolders, RenameMovesTheFolderAndItsRecords) {
    auto site = std::make_shared<TwSite>("Old");
    sites().addObject(site);
    const fs::path oldFolder = sitesFolder() / "Old";
    writeFile(oldFolder / "index.html", "page");
    writeFile(oldFolder / "thumbnails" / "t1.jpg", "thumb");
    TwSiteSettings& s = site->settings();
    // The output folder is stored with a trailing slash; after the rename it is rewritten without
    // one, as the check below shows.
    s.outputDir = TwPathToString(oldFolder) + "/";
    TwPlistValue files = TwPlistValue::array();
    files.append(TwPlistValue::string((oldFolder / "index.html").string()));
    s.saveInfo.set("savedHTMLFiles", files);
    TwPlistValue thumbs = TwPlistValue::array();
    thumbs.append(TwPlistValue::string((oldFolder / "thumbnails" / "t1.jpg").string()));
    s.saveInfo.set("savedThumbnailImages", thumbs);

    // Renaming moves Sites/Old to Sites/New and rewrites each record under the old folder to the
    // same relative path under the new one.
    ASSERT_TRUE(site->renameSite("New"));
    const fs::path newFolder = sitesFolder() / "New";
    EXPECT_EQ(site->name(), "New");
    EXPECT_FALSE(fs::exists(oldFolder));
    EXPECT_EQ(readFile(newFolder / "thumbnails" / "t1.jpg"), "thumb");
    EXPECT_EQ(s.outputDir, TwPathToString(newFolder));
    EXPECT_EQ(s.saveInfo.get("savedHTMLFiles").at(0).asString(), (newFolder / "index.html").string());
    EXPECT_EQ(s.saveInfo.get("savedThumbnailImages").at(0).asString(), (newFolder / "thumbnails" / "t1.jpg").string());

    // The stored records survive a save and load (they lie in the site's folder).
    ASSERT_TRUE(sites().saveXMLFile());
    const auto loaded = reloaded();
    EXPECT_EQ(loaded->getObjectByIndex(0)->settings().saveInfo, s.saveInfo);
    EXPECT_EQ(loaded->getObjectByIndex(0)->settings().outputDir, s.outputDir);

    // A name whose folder exists: the site keeps its name and folder.
    writeFile(sitesFolder() / "Taken" / "keep.txt", "theirs");
    // Rename refuses to merge into an existing folder: Taken keeps its own file and gains nothing
    // from New.
    EXPECT_FALSE(site->renameSite("Taken"));
    EXPECT_EQ(site->name(), "New");
    EXPECT_EQ(readFile(newFolder / "index.html"), "page");
    EXPECT_EQ(readFile(sitesFolder() / "Taken" / "keep.txt"), "theirs");
    EXPECT_FALSE(fs::exists(sitesFolder() / "Taken" / "index.html"));

    // A name that cannot name a folder is refused the same way.
    EXPECT_FALSE(site->renameSite(".."));
    EXPECT_EQ(site->name(), "New");

    // Without a generated folder a rename only renames.
    auto fresh = std::make_shared<TwSite>("Fresh");
    // fresh is never added to the collection and has no folder on disk, so there is nothing to
    // move.
    EXPECT_TRUE(fresh->renameSite("Fresher"));
    EXPECT_EQ(fresh->name(), "Fresher");
}

TEST_F(SiteFolders, DeleteRemovesOnlyTheSiteFolder) {
    TwSite site("Gone");
    writeFile(sitesFolder() / "Gone" / "index.html", "page");
    // "Gone Too" begins with "Gone"; it surviving shows that deletion matches the whole folder
    // name and not a prefix.
    writeFile(sitesFolder() / "Gone Too" / "index.html", "other");
    EXPECT_TRUE(site.deleteSiteFolder());
    EXPECT_FALSE(fs::exists(sitesFolder() / "Gone"));
    EXPECT_TRUE(fs::exists(sitesFolder() / "Gone Too" / "index.html"));
    // A folder that is already gone still counts as a successful delete.
    EXPECT_TRUE(site.deleteSiteFolder());  // nothing left to delete

    // A site folder that is a link: the link goes, what it points to stays.
    TempDir outside("folioset-outside");
    writeFile(outside / "canary.txt", "alive");
    fs::create_directory_symlink(outside.path(), sitesFolder() / "Gone");
    EXPECT_TRUE(site.deleteSiteFolder());
    // symlink_status looks at the link itself, so a false exists() here means the link was
    // removed, and not just that its target became unreachable.
    EXPECT_FALSE(fs::exists(fs::symlink_status(sitesFolder() / "Gone")));
    EXPECT_EQ(readFile(outside / "canary.txt"), "alive");
}

TEST(SiteFolderRecords, RebaseAndKeepInside) {
    const fs::path from = "/data/Sites/A";
    const fs::path to = "/data/Sites/B";
    TwPlistValue info = TwPlistValue::dictionary();
    TwPlistValue list = TwPlistValue::array();
    for (const char* path : {"/data/Sites/A/x.html", "/data/Sites/AB/y.html", "/etc/passwd", "relative.html",
                             "/data/Sites/A"})
        list.append(TwPlistValue::string(std::string(path)));
    list.append(TwPlistValue::integer(3));
    info.set("savedFullSizeImages", list);
    info.set("fullSizeEffect", "Sepia");
    // Only entries strictly inside from are kept, each rebased: "/data/Sites/A/x.html" becomes
    // "/data/Sites/B/x.html". "/data/Sites/AB/y.html" shares a text prefix but lies in a sibling
    // folder, so it is dropped along with /etc/passwd, the relative name, the folder itself and
    // the integer, leaving one entry. fullSizeEffect is not a list of paths and is left alone.
    TwRebaseSaveInfo(info, from, to);
    EXPECT_EQ(info.get("savedFullSizeImages").size(), 1u);
    EXPECT_EQ(info.get("savedFullSizeImages").at(0).asString(), "/data/Sites/B/x.html");
    EXPECT_EQ(info.get("fullSizeEffect").asString(), "Sepia");

    TwPlistValue stored = TwPlistValue::dictionary();
    TwPlistValue files = TwPlistValue::array();
    for (const char* path : {"/data/Sites/B/x.html", "sub/y.html", "../z.html", "/data/Sites/B/../C/w.html"})
        files.append(TwPlistValue::string(std::string(path)));
    stored.set("savedHTMLFiles", files);
    stored.set("savedThumbnailImages", TwPlistValue::string(std::string("not a list")));
    // Relative entries are resolved against the folder and ".." is normalized before the inside
    // check. "sub/y.html" is kept as "/data/Sites/B/sub/y.html", while "../z.html" and
    // "/data/Sites/B/../C/w.html" resolve outside and are dropped, leaving two entries. A list key
    // that holds something other than a list ends up with no entries.
    TwKeepSaveInfoInside(stored, to);
    ASSERT_EQ(stored.get("savedHTMLFiles").size(), 2u);
    EXPECT_EQ(stored.get("savedHTMLFiles").at(1).asString(), "/data/Sites/B/sub/y.html");
    EXPECT_EQ(stored.get("savedThumbnailImages").size(), 0u);
}

}  // namespace
