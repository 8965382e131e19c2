// folioset-cli's shared options and its site commands, run as the user runs
// them: usage per command, the data folder's lock between processes, the
// trace log switches, listing and removing a site's photos, typed settings.
#include "CliRunner.h"
#include "LibraryFixtures.h"

#include "TwDataFolderLock.h"
#include "TwSiteCollection.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <regex>

namespace fs = std::filesystem;
using cli_testing::CliRun;

namespace {

// Runs the CLI on a data folder and an input folder of its own; the helpers build arguments and
// inspect sites.xml.
class CliCommandsTest : public ::testing::Test {
protected:
    CliRun cli(const std::vector<std::string>& args) const { return m_runner.run(args); }

    // Photos are written only when missing, so a prefix used again gets the same files; i makes
    // each one different.
    std::vector<std::string> photos(int count, const std::string& prefix) const {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i) {
            const fs::path file = m_in / (prefix + std::to_string(i) + ".jpg");
            if (!fs::exists(file)) library_fixtures::writePhoto(file, 48, 32, i);
            files.push_back(file.string());
        }
        return files;
    }
    static std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    std::string sitesXml() const { return testing_support::readFile(m_data.path() / "sites.xml"); }
    static std::size_t count(const std::string& text, const std::string& what) {
        std::size_t n = 0;
        // The search resumes after each match, so occurrences are counted without overlap.
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
        return n;
    }

    testing_support::TempDir m_data{"folioset-cli-data"};
    testing_support::TempDir m_in{"folioset-cli-in"};
    // Declared after both folders, which are therefore built before the runner, since members are
    // initialised in declaration order.
    cli_testing::CliRunner m_runner{m_data.path(), m_in.path()};
};

TEST_F(CliCommandsTest, EachCommandAnswersHelpAndTheDataFolderTakesBothOptionForms) {
    for (const auto& [args, usage] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"site", "new", "--help"}, "usage: folioset-cli site new NAME [--from-album SOURCE/ALBUM]\n"},
             {{"import", "--help"}, "usage: folioset-cli import --site NAME [--no-captions] FILE...\n"},
             {{"site", "remove", "-h"}, "usage: folioset-cli site remove NAME PHOTO...\n"},
             {{"--help"}, "usage: folioset-cli [--data-dir DIR]"}}) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.code, 0) << args.front();
        // rfind from position 0 checks that the output begins with the usage line.
        EXPECT_EQ(run.out.rfind(usage, 0), 0u) << run.out;
    }
    EXPECT_FALSE(fs::exists(m_data.path() / "sites.xml"));  // help changes nothing

    const testing_support::TempDir other("folioset-cli-other");
    // This runner points at another folder; the equals form is given after its option and wins, so
    // the site lands in m_data.
    cli_testing::CliRunner bare(other.path(), m_in.path());
    // The runner passes --data-dir DIR; the second form overrides it.
    const CliRun made = bare.run({"--data-dir=" + m_data.path().string(), "site", "new", "Equals"});
    EXPECT_EQ(made.code, 0) << made.err;
    EXPECT_NE(sitesXml().find("Equals"), std::string::npos);
    // An unknown trace value is a usage error.
    EXPECT_EQ(cli({"--trace=loud", "sites"}).code, 2);
}

TEST_F(CliCommandsTest, SitePhotosListsInOrderWithCaptionsAndRemoveKeepsTheLibrary) {
    ASSERT_EQ(cli({"site", "new", "Trip"}).code, 0);
    ASSERT_EQ(cli(concat({"import", "--site", "Trip"}, photos(3, "p"))).code, 0);
    {
        TwSiteCollection sites;
        sites.setSaveDir(m_data.path().string());
        sites.setSaveFileName(TwSiteCollection::kSaveFileName);
        sites.loadXMLFile();
        sites.getSiteByName("Trip")->setCaptionForImageName("p1.jpg", wxString::FromUTF8("The bay, at noon"));
        ASSERT_TRUE(sites.saveXMLFile());
    }
    CliRun listed = cli({"site", "photos", "Trip"});
    EXPECT_EQ(listed.code, 0);
    // One line per photo in site order, name and caption separated by a tab, the caption empty
    // when there is none.
    EXPECT_EQ(listed.out, "p0.jpg\t\np1.jpg\tThe bay, at noon\np2.jpg\t\n");

    const std::string before = sitesXml();
    // One unknown name refuses the whole command, so p0.jpg stays too.
    const CliRun unknown = cli({"site", "remove", "Trip", "p0.jpg", "nope.jpg"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.err.find("has no photo \"nope.jpg\""), std::string::npos) << unknown.err;
    EXPECT_EQ(sitesXml(), before);  // nothing removed
    // No photo names at all is a usage error.
    EXPECT_EQ(cli({"site", "remove", "Trip"}).code, 2);

    const CliRun removed = cli({"site", "remove", "Trip", "p0.jpg", "p2.jpg"});
    EXPECT_EQ(removed.code, 0) << removed.err;
    EXPECT_EQ(removed.out, "Trip: 1 photos\n");
    EXPECT_EQ(cli({"site", "photos", "Trip"}).out, "p1.jpg\tThe bay, at noon\n");
    // Removal touches only the site: the library still lists all three photos.
    const std::string library = cli({"library"}).out;
    for (const char* name : {"p0.jpg\t", "p1.jpg\t", "p2.jpg\t"}) EXPECT_NE(library.find(name), std::string::npos);
}

TEST_F(CliCommandsTest, SiteSetRefusesValuesThatDoNotFitTheKey) {
    ASSERT_EQ(cli({"site", "new", "Typed"}).code, 0);
    struct Row {
        const char* key;
        const char* value;
        const char* shown;  // on success: the stored text; on refusal: part of the accepted form
        bool accepted;
    };
    const Row rows[] = {
        {"showPage4", "maybe", "yes or no", false},
        {"showPage4", "no", "0", true},
        {"page1linktoGallery", "Yes", "1", true},  // a flag stored as a number
        {"thumbnailWidth", "wide", "a whole number", false},
        {"thumbnailWidth", "12px", "a whole number", false},
        {"thumbnailWidth", "200", "200", true},
        {"numberOfTableRows", "-4", "1", true},  // a number: the store's range applies
        {"slug", "4.5", "a whole number", false},
        {"buttonFontSize", "1,5", "a number such as 1.5", false},
        {"buttonFontSize", "1.5", "1.500000", true},
        {"bodyFontColor", "red", "six hexadecimal digits", false},
        {"bodyFontColor", "#ff8800", "FF8800", true},
        {"page1Layout", "2", "one of: \"0\" \"1\"", false},
        {"bodyImageRepeat", "-1", "-1", true},
        {"logoTextAlignment", "middle", "\"left\" \"center\" \"right\"", false},
        {"colorBoxTheme", "Nope", "\"Default\"", false},
        {"page1FileName", "../index.html", "ending in .html or .htm", false},
        {"page1FileName", "home.htm", "home.htm", true},
        {"themeName", "No Such Theme", "one of:", false},
        {"tagLine", "anything at all", "anything at all", true},  // free text
    };
    // An accepted value prints its stored form; a refused one exits 2, names the accepted form,
    // and leaves sites.xml unchanged.
    for (const Row& row : rows) {
        const std::string before = sitesXml();
        const CliRun run = cli({"site", "set", "Typed", row.key, row.value});
        if (row.accepted) {
            EXPECT_EQ(run.code, 0) << row.key << " " << row.value << ": " << run.err;
            EXPECT_EQ(run.out, std::string("Typed: ") + row.key + " = " + row.shown + "\n");
        } else {
            EXPECT_EQ(run.code, 2) << row.key << " " << row.value;
            EXPECT_NE(run.err.find(row.shown), std::string::npos) << row.key << ": " << run.err;
            EXPECT_EQ(sitesXml(), before) << row.key << " " << row.value << " changed the sites";
        }
    }
}

TEST_F(CliCommandsTest, TwoImportsAtOnceKeepEveryPhoto) {
    ASSERT_EQ(cli({"site", "new", "Both"}).code, 0);
    // Both imports run at the same time on one site; all six photos must land and each must be in
    // library.xml once.
    const auto runs = m_runner.runTogether(
        {concat({"import", "--site", "Both"}, photos(3, "a")), concat({"import", "--site", "Both"}, photos(3, "b"))});
    for (const CliRun& run : runs) EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(cli({"sites"}).out.find("Both\t6 photos"), std::string::npos);
    const std::string library = testing_support::readFile(m_data.path() / "Photo Library" / "library.xml");
    for (const char* name : {"a0.jpg", "a1.jpg", "a2.jpg", "b0.jpg", "b1.jpg", "b2.jpg"})
        EXPECT_EQ(count(library, std::string(">") + name + "<"), 1u) << name << " in library.xml";
}

TEST_F(CliCommandsTest, AChangeWaitsForTheHolderAndGivesUpWithItsProcessId) {
    // init first, so sites.xml exists to compare.
    ASSERT_EQ(cli({"init"}).code, 0);
    // The test process holds the lock itself, so the refusal names this process's id.
    const TwDataFolderLock held(m_data.path());
    ASSERT_TRUE(held.held());
    // Reading needs no lock.
    EXPECT_EQ(cli({"sites"}).code, 0);
    const std::string before = sitesXml();
    const CliRun refused = cli({"site", "new", "Blocked"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err,
              "The data folder is in use by another Folioset (process " + std::to_string(::getpid()) + ").\n");
    EXPECT_EQ(sitesXml(), before);
}

TEST_F(CliCommandsTest, TraceSwitchesWriteTheLogAndVerboseCopiesRecordsToStandardError) {
    const testing_support::TempDir home("folioset-cli-home");
    const fs::path log = home.path() / "Folioset log.txt";
    // HOME points to a temporary folder so the log is written there; an empty FOLIOSET_TRACE
    // leaves tracing off.
    m_runner.setEnvironment({"HOME=" + home.path().string(), "FOLIOSET_TRACE="});
    ASSERT_EQ(cli({"themes"}).code, 0);
    EXPECT_FALSE(fs::exists(log));  // off unless asked for

    ASSERT_EQ(cli({"--trace", "themes"}).code, 0);
    std::string text = testing_support::readFile(log);
    EXPECT_NE(text.find("Folioset build"), std::string::npos) << text;
    EXPECT_NE(text.find("Verbose output set to disabled"), std::string::npos);
    fs::remove(log);

    m_runner.setEnvironment({"HOME=" + home.path().string(), "FOLIOSET_TRACE=verbose"});
    ASSERT_EQ(cli({"themes"}).code, 0);
    EXPECT_NE(testing_support::readFile(log).find("Verbose output set to enabled"), std::string::npos);

    // A damaged photo: libvips' own warnings go to the log (and, with
    // --verbose, to standard error as records), never bare to the terminal;
    // the command says in its own line which file was wrong.
    const fs::path damaged = m_in / "damaged.jpg";
    library_fixtures::writePhoto(damaged, 400, 300, 1);
    // Cutting the file to half its size damages the image.
    fs::resize_file(damaged, fs::file_size(damaged) / 2);
    ASSERT_EQ(cli({"site", "new", "Broken"}).code, 0);
    m_runner.setEnvironment({"HOME=" + home.path().string(), "FOLIOSET_TRACE="});
    const CliRun quiet = cli({"import", "--site", "Broken", damaged.string()});
    EXPECT_EQ(quiet.code, 1);
    EXPECT_EQ(quiet.err.find("VIPS"), std::string::npos) << quiet.err;
    EXPECT_EQ(quiet.err.find("**"), std::string::npos) << quiet.err;
    EXPECT_NE(quiet.err.find("damaged.jpg: "), std::string::npos) << quiet.err;
    // Standard error holds only the command's own line about the file.
    EXPECT_EQ(std::count(quiet.err.begin(), quiet.err.end(), '\n'), 1) << quiet.err;

    const CliRun loud = cli({"--verbose", "import", "--site", "Broken", damaged.string()});
    // With --verbose the library's warnings come out on standard error as records.
    EXPECT_NE(loud.err.find("Warning: ["), std::string::npos) << loud.err;
    EXPECT_NE(loud.err.find("VIPS: "), std::string::npos) << loud.err;
}

}  // namespace
