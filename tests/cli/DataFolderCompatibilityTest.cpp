// A data folder written by version 0.1 (sites, library, settings, a hosting
// account and two server logins, made with that build's folioset-cli) loads
// unchanged: every listing reads as 0.1 printed it, the stored passwords
// still decrypt, and its sites still generate and publish.
#include "CliRunner.h"
#include "SkybinLocalHarness.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;
using cli_testing::CliRun;
using cli_testing::CliRunner;
using testing_support::TempDir;

namespace {

// The fixture holds the stored files only; its photos are copies of one
// shipped sample photo, made here under the names the library lists.
void copyFolderWrittenBy01(const fs::path& data) {
    // Copies the stored fixture tree into data recursively; the tests delete their empty temporary
    // folder first, so this copy creates it.
    fs::copy(fs::path(FOLIOSET_TEST_DATA_DIR) / "written-by-0.1", data, fs::copy_options::recursive);
    const char* resources = std::getenv("FOLIOSET_RESOURCES_DIR");
    // With FOLIOSET_RESOURCES_DIR unset, the sample photo path is relative to the working
    // directory.
    const fs::path photo = fs::path(resources ? resources : "") / "sample" / "fullSize" / "chelsea.jpg";
    // Every listed name gets the same sample photo under both fullSize and thumbnails, the two
    // paths the library listing prints per photo.
    for (const char* name : {"coffee.jpg", "chelsea.jpg", "astronaut.jpg", "launch.jpg", "deep-field.jpg",
                             "harbour-dawn.jpg", "pier.jpg", "ruelle \xC3\xA9t\xC3\xA9.jpg",
                             "ruelle \xC3\xA9t\xC3\xA9-2.jpg"}) {
        for (const char* folder : {"fullSize", "thumbnails"}) {
            fs::create_directories(data / "Photo Library" / folder);
            // copy_file with default options throws if the target exists, so each name must appear
            // only once in the list.
            fs::copy_file(photo, data / "Photo Library" / folder / name);
        }
    }
}

// Replaces every occurrence, resuming the search just past the inserted text so a replacement that
// contains from isn't matched again; for example, DATA to /tmp/x turns "DATA/a\tDATA/b" into
// "/tmp/x/a\t/tmp/x/b".
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// One command to run against the copied folder, paired with the exact standard output it must
// produce.
struct Listing {
    std::vector<std::string> args;
    std::string printedBy01;  // DATA stands for the data folder
};

// Outputs are compared byte for byte, so tabs, trailing newlines, blank fields and the masked
// accountstats value must match exactly.
const std::vector<Listing> kListings = {
    {{"sites"},
     "Morning Light\t5 photos\tPortfolio\tPunchy\n"
     "Night Sky\t3 photos\tNightfall\tLomography\n"
     "Summer Trip\t3 photos\tPortfolio\tPunchy\n"
     "\xC3\x89t\xC3\xA9 \xC3\xA0 Paris\t1 photos\tPortfolio\tno effect\n"},
    {{"site", "photos", "Summer Trip"},
     "harbour-dawn.jpg\t\npier.jpg\t\nruelle \xC3\xA9t\xC3\xA9.jpg\t\n"},
    {{"site", "photos", "Morning Light"},
     "coffee.jpg\tA SLOW START\n"
     "chelsea.jpg\tCHELSEA, KEEPER OF THE SOFA\n"
     "astronaut.jpg\tEILEEN COLLINS, FIRST FEMALE SPACE SHUTTLE PILOT\n"
     "launch.jpg\tLIFT-OFF AT CAPE CANAVERAL\n"
     "deep-field.jpg\tTEN THOUSAND GALAXIES\n"},
    {{"library"},
     "coffee.jpg\tDATA/Photo Library/fullSize/coffee.jpg\tDATA/Photo Library/thumbnails/coffee.jpg\n"
     "chelsea.jpg\tDATA/Photo Library/fullSize/chelsea.jpg\tDATA/Photo Library/thumbnails/chelsea.jpg\n"
     "astronaut.jpg\tDATA/Photo Library/fullSize/astronaut.jpg\tDATA/Photo Library/thumbnails/astronaut.jpg\n"
     "launch.jpg\tDATA/Photo Library/fullSize/launch.jpg\tDATA/Photo Library/thumbnails/launch.jpg\n"
     "deep-field.jpg\tDATA/Photo Library/fullSize/deep-field.jpg\tDATA/Photo Library/thumbnails/deep-field.jpg\n"
     "harbour-dawn.jpg\tDATA/Photo Library/fullSize/harbour-dawn.jpg\tDATA/Photo Library/thumbnails/harbour-dawn.jpg\n"
     "pier.jpg\tDATA/Photo Library/fullSize/pier.jpg\tDATA/Photo Library/thumbnails/pier.jpg\n"
     "ruelle \xC3\xA9t\xC3\xA9.jpg\tDATA/Photo Library/fullSize/ruelle \xC3\xA9t\xC3\xA9.jpg\t"
     "DATA/Photo Library/thumbnails/ruelle \xC3\xA9t\xC3\xA9.jpg\n"
     "ruelle \xC3\xA9t\xC3\xA9-2.jpg\tDATA/Photo Library/fullSize/ruelle \xC3\xA9t\xC3\xA9-2.jpg\t"
     "DATA/Photo Library/thumbnails/ruelle \xC3\xA9t\xC3\xA9-2.jpg\n"},
    {{"servers"},
     "sftp://anna@example.org/var/www/\tkey /tmp/compat/id_test\n"
     "ftps://web@example.org:2121/htdocs/\tpassword in servers.xml, encrypted\thttps://example.org/\n"},
    {{"accounts"},
     "demo@example.com\n"
     "  1001  http://127.0.0.1:33293/sites/demo  active  default\n"},
    {{"settings"},
     "defaultAccount = \n"
     "defaultSlug = 0\n"
     "serviceAPIBaseURL = http://127.0.0.1:33293/api/skybin/\n"
     "serviceAccountHostURL = http://127.0.0.1:33293\n"
     "serviceLoginURL = http://127.0.0.1:33293/skybin/login\n"
     "serviceDashboardURL = http://127.0.0.1:33293/skybin/dashboard\n"
     "servicePlansURL = http://127.0.0.1:33293/skybin/plans\n"
     "scriptLibraryURL = \n"
     "caFile = \n"
     "accountstats = ******************************\n"
     "uploadConnections = 3\n"
     "uploadJobPause = 0\n"
     "objectStoreConnections = 8\n"},
};

}  // namespace

TEST(DataFolderCompatibility, ListingsReadAsTheWritingVersionPrintedThem) {
    TempDir data, scratch;
    fs::remove(data.path());
    copyFolderWrittenBy01(data.path());
    const CliRunner cli(data.path(), scratch.path());
    for (const Listing& listing : kListings) {
        const CliRun run = cli.run(listing.args);
        // The first argument labels each failure, and standard error is shown when the exit code
        // isn't 0.
        EXPECT_EQ(run.code, 0) << listing.args[0] << ": " << run.err;
        // The library listing prints absolute paths, so DATA is replaced by this run's folder
        // before comparing.
        EXPECT_EQ(run.out, replaceAll(listing.printedBy01, "DATA", data.path().string())) << listing.args[0];
    }
}

TEST(DataFolderCompatibility, StoredSiteSettingsGenerateAndTheStoredPasswordPublishes) {
    TempDir data, scratch, root;
    fs::remove(data.path());
    copyFolderWrittenBy01(data.path());
    const CliRunner cli(data.path(), scratch.path());

    // "Summer Trip" was stored with a tag line, an effect and page 4 off.
    const CliRun generated = cli.run({"generate", "Summer Trip"});
    ASSERT_EQ(generated.code, 0) << generated.err;
    const fs::path site = data.path() / "Sites" / "Summer Trip";
    // The stored tag line must reach the generated index page, and the page stored as switched off
    // must not be written at all.
    EXPECT_NE(testing_support::readFile(site / "index.html").find("Sun & sea"), std::string::npos);
    EXPECT_FALSE(fs::exists(site / "about.html"));

    // The account's password was stored encrypted under the folder's own key.
    skybin_test::SkybinLocal server({"--root", root.path().string(), "--user", "demo@example.com:demo1234"});
    ASSERT_TRUE(server.Started());
    // The stored settings point at a fixed local port, so both service URLs are first repointed at
    // this server.
    ASSERT_EQ(cli.run({"settings", "serviceAccountHostURL", server.BaseUrl()}).code, 0);
    ASSERT_EQ(cli.run({"settings", "serviceAPIBaseURL", server.BaseUrl() + "/api/skybin/"}).code, 0);
    // No password is given on standard input, so publishing depends on the stored one decrypting;
    // location 1001 is the one the accounts listing shows.
    const CliRun published =
        cli.run({"publish", "\xC3\x89t\xC3\xA9 \xC3\xA0 Paris", "--account", "demo@example.com", "--location", "1001"});
    EXPECT_EQ(published.code, 0) << published.out << published.err;
    EXPECT_NE(published.out.find("Uploaded file: index.html"), std::string::npos) << published.out;
}
