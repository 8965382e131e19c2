// The site commands of folioset-cli, run as the user runs them.
#include "TestSupport.h"
#include "TwVipsRuntime.h"

#include "TwPlist.h"

#include <gtest/gtest.h>
#include <vips/vips8>

#include <sys/wait.h>

#include <cstdio>
#include <memory>

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// The result of one CLI run: status is the exit code, or -1 when the process did not exit
// normally; out is all of standard output and err all of standard error.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

class SiteCommands : public ::testing::Test {
protected:
    // FOLIOSET_CLI_PATH comes from the build; when that binary is missing, each test is skipped
    // instead of failing.
    void SetUp() override {
        m_cli = FOLIOSET_CLI_PATH;
        if (!fs::exists(m_cli)) GTEST_SKIP() << "folioset-cli is not built";
    }

    // Runs the CLI through the shell with --data-dir set to this test's temporary folder, so
    // sites.xml and Sites/ start empty. Each argument is wrapped in single quotes so that spaces
    // and characters such as ? and * reach the CLI unchanged. Standard error goes to err.txt in
    // the same folder, which each call overwrites, and is read only after the process has ended.
    CliRun run(const std::vector<std::string>& args) {
        std::string command = "'" + m_cli.string() + "' --data-dir '" + m_data.path().string() + "'";
        for (const std::string& arg : args) command += " '" + arg + "'";
        command += " 2>'" + (m_data / "err.txt").string() + "'";
        CliRun result;
        // The pclose deleter closes the pipe if reading throws; release() below hands the stream
        // back, so the explicit pclose returns the wait status and the pipe is closed only once.
        std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe.get())) result.out += buffer;
        const int status = pclose(pipe.release());
        // A normal exit(1) gives 1; death by a signal gives -1.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.err = readFile(m_data / "err.txt");
        return result;
    }

    fs::path m_cli;
    TempDir m_data{"folioset-cli-data"};
};

// Status 1 marks a request that cannot be carried out on the stored sites (a name clash, an
// unknown site, a folder in the way); status 2 marks a usage error such as an unknown key, a key
// that set refuses, or missing arguments.
TEST_F(SiteCommands, NewRenameSetDelete) {
    // The typed name is trimmed before it is stored, so the message quotes "My Site".
    EXPECT_EQ(run({"site", "new", "  My Site  "}).out, "created site \"My Site\"\n");
    EXPECT_EQ(run({"site", "new", "Trip"}).status, 0);

    // Names are compared without regard to case, so "my site" clashes with "My Site".
    const CliRun clash = run({"site", "new", "my site"});
    EXPECT_EQ(clash.status, 1);
    EXPECT_EQ(clash.err, "folioset-cli: Oh no! A site with this name already exists, please choose a different name.\n");
    // The forbidden characters are removed and the spaces trimmed, leaving nothing, hence the
    // empty-name message.
    const CliRun empty = run({"site", "new", " /?* "});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "folioset-cli: Oh no! You must enter a site name!\n");
    EXPECT_EQ(run({"site", "new", ".."}).status, 1);

    // Each line lists name, photo count, theme and effect, separated by tabs; an empty effect
    // prints as "no effect".
    EXPECT_EQ(run({"sites"}).out, "My Site\t0 photos\tPortfolio\tno effect\nTrip\t0 photos\tPortfolio\tno effect\n");

    // The site is found regardless of case and the value is clamped before storing: -4 rows
    // becomes 1, printed with the stored name "Trip".
    const CliRun set = run({"site", "set", "trip", "numberOfTableRows", "-4"});
    EXPECT_EQ(set.status, 0);
    EXPECT_EQ(set.out, "Trip: numberOfTableRows = 1\n");
    EXPECT_EQ(run({"site", "set", "Trip", "imageEffect", ""}).out, "Trip: imageEffect = \n");
    EXPECT_EQ(run({"site", "set", "Trip", "imageEffect", "Sepia"}).status, 0);
    // An effect name must match a known effect exactly; a misspelling is a usage error (2).
    const CliRun misspelt = run({"site", "set", "Trip", "imageEffect", "Sepiaa"});
    EXPECT_EQ(misspelt.status, 2);
    EXPECT_NE(misspelt.err.find("no effect named \"Sepiaa\""), std::string::npos);
    EXPECT_EQ(run({"site", "set", "Trip", "nope", "1"}).status, 2);
    // The photo list and the name are not plain values, so set refuses them with 2.
    EXPECT_EQ(run({"site", "set", "Trip", "images", "a.jpg"}).status, 2);
    EXPECT_EQ(run({"site", "set", "Trip", "galleryName", "X"}).status, 2);
    EXPECT_EQ(run({"site", "set", "Nobody", "title", "X"}).status, 1);
    EXPECT_EQ(run({"site", "set", "Trip"}).status, 2);
    // A server binding is stored in its canonical form; empty removes it.
    EXPECT_EQ(run({"site", "set", "Trip", "publishTo", "SFTP://ann@Example.org:22/www"}).out,
              "Trip: publishTo = sftp://ann@example.org/www/\n");
    // A password in the URL is refused, and an https URL is refused too; both leave the stored
    // binding unchanged, as the check of sites.xml below confirms.
    const CliRun withPassword = run({"site", "set", "Trip", "publishTo", "sftp://ann:pw@example.org/www/"});
    EXPECT_EQ(withPassword.status, 2);
    EXPECT_NE(withPassword.err.find("password"), std::string::npos);
    EXPECT_EQ(run({"site", "set", "Trip", "publishTo", "https://example.org/"}).status, 2);
    EXPECT_NE(readFile(m_data / "sites.xml").find("sftp://ann@example.org/www/"), std::string::npos);
    EXPECT_EQ(run({"site", "set", "Trip", "publishTo", ""}).out, "Trip: publishTo = \n");
    EXPECT_EQ(readFile(m_data / "sites.xml").find("publishTo"), std::string::npos);

    const fs::path sites = m_data / "Sites";
    // A file in the old folder shows that rename moves the folder's contents along with the name.
    writeFile(sites / "Trip" / "index.html", "page");
    EXPECT_EQ(run({"site", "rename", "Trip", "Journey"}).out, "renamed site \"Trip\" to \"Journey\"\n");
    EXPECT_EQ(readFile(sites / "Journey" / "index.html"), "page");
    EXPECT_EQ(run({"site", "rename", "Journey", "MY SITE"}).status, 1);
    // A folder already in the way: the site keeps its name.
    writeFile(sites / "Elsewhere" / "keep.txt", "x");
    EXPECT_EQ(run({"site", "rename", "Journey", "Elsewhere"}).status, 1);
    // The effect set earlier survives the rename: Journey still lists Sepia.
    EXPECT_EQ(run({"sites"}).out, "My Site\t0 photos\tPortfolio\tno effect\nJourney\t0 photos\tPortfolio\tSepia\n");

    // Deleting also ignores case and removes only this site's folder, leaving the unrelated
    // Elsewhere folder beside it.
    EXPECT_EQ(run({"site", "delete", "journey"}).out, "deleted site \"Journey\"\n");
    EXPECT_FALSE(fs::exists(sites / "Journey"));
    EXPECT_TRUE(fs::exists(sites / "Elsewhere" / "keep.txt"));
    EXPECT_EQ(run({"site", "delete", "Journey"}).status, 1);
    EXPECT_EQ(run({"sites"}).out, "My Site\t0 photos\tPortfolio\tno effect\n");
}

// A new theme brings its thumbnail geometry (and icon, fonts, colours).
TEST_F(SiteCommands, SettingTheThemeAppliesIt) {
    // Width 33 is set first, so the check below shows the theme's geometry replacing it:
    // thumbnailWidth reads 180, not 33.
    ASSERT_EQ(run({"site", "new", "Dark"}).status, 0);
    ASSERT_EQ(run({"site", "set", "Dark", "thumbnailWidth", "33"}).status, 0);
    ASSERT_EQ(run({"site", "set", "Dark", "themeName", "Nightfall"}).status, 0);
    // The values are read from sites.xml itself, so what is checked is what was stored; numbers
    // are stored as text, hence asWxString.
    const auto stored = TwPlistReadFile(m_data / "sites.xml");
    ASSERT_TRUE(stored && stored->isArray() && !stored->items().empty());
    const TwPlistValue& site = stored->items().front();
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"thumbnailWidth", "180"},
                                     {"thumbnailHeight", "120"},
                                     {"numberOfTableColumns", "5"},
                                     {"themeName", "Nightfall"}})
        EXPECT_EQ(site.get(key).asWxString(), value) << key;
}

TEST_F(SiteCommands, AnUnreadableListIsKeptAside) {
    // The damaged file is renamed to sites.xml.unreadable with its bytes intact, and the new list
    // holds only Fresh.
    writeFile(m_data / "sites.xml", "not a property list");
    EXPECT_EQ(run({"site", "new", "Fresh"}).status, 0);
    EXPECT_EQ(readFile(m_data / "sites.xml.unreadable"), "not a property list");
    EXPECT_EQ(run({"sites"}).out, "Fresh\t0 photos\tPortfolio\tno effect\n");
}

// generate: the site's web files with progress lines, then its folder.
TEST_F(SiteCommands, GenerateWritesTheSiteAndPrintsItsFolder) {
    ASSERT_TRUE(TwEnsureVips());
    TempDir photos("folioset-cli-photos");
    std::vector<std::string> files;
    for (const char* name : {"one.jpg", "two words.jpg"}) {
        const fs::path path = photos / name;
        (vips::VImage::xyz(320, 240)[0] * 0.5).cast(VIPS_FORMAT_UCHAR).write_to_file(path.c_str());
        files.push_back(path.string());
    }
    // A non-ASCII name exercises the lookup, the folder name and the printed path with UTF-8.
    ASSERT_EQ(run({"site", "new", "Trip Été"}).status, 0);
    ASSERT_EQ(run({"import", "--site", "Trip Été", files[0], files[1]}).status, 0);

    // Lower-case "trip" still finds the site; the last line of output is its folder with a
    // trailing slash.
    const CliRun first = run({"generate", "trip Été"});
    ASSERT_EQ(first.status, 0) << first.err;
    const fs::path folder = m_data.path() / "Sites" / "Trip Été";
    EXPECT_TRUE(first.out.ends_with("\n" + folder.string() + "/\n")) << first.out;
    EXPECT_NE(first.out.find("Saving html files...\n"), std::string::npos) << first.out;
    // Two photos, each in four sizes: full size and small, thumbnail and large.
    EXPECT_NE(first.out.find("Processing image 8 of 8\n"), std::string::npos) << first.out;
    EXPECT_TRUE(fs::exists(folder / "index.html"));
    EXPECT_TRUE(fs::exists(folder / "gallery.html"));
    // The space in "two words.jpg" becomes an underscore in the generated file name.
    EXPECT_TRUE(fs::exists(folder / "thumbnails/two_words.jpg"));
    // Generating records the files it wrote in the site's saveInfo within sites.xml.
    EXPECT_NE(readFile(m_data / "sites.xml").find("savedThumbnailImages"), std::string::npos);
    EXPECT_EQ(run({"generate", "Trip Été"}).status, 0);  // again, from the stored record

    const CliRun missing = run({"generate", "Nowhere"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "folioset-cli: there is no site named \"Nowhere\"\n");
    // A missing site name or two names are usage errors (2), unlike an unknown name (1).
    EXPECT_EQ(run({"generate"}).status, 2);
    EXPECT_EQ(run({"generate", "a", "b"}).status, 2);
}

}  // namespace
