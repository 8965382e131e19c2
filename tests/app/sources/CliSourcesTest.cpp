// folioset-cli sources and site new --from-album over a home folder with a
// Pictures folder, a catalogue and a photo manager's database.
#include "LibraryFixtures.h"
#include "SourceFixtures.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace fs = std::filesystem;
using namespace source_fixtures;

namespace {

// Exit code of one run, or -1 when the process did not exit normally, and everything it wrote to
// each stream.
struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

class CliSourcesTest : public ::testing::Test {
protected:
    // The home folder holds Pictures (Summer with three photos, top.jpg, 2024/07 July/j.jpg), a
    // catalogue under Pictures and a photo manager database; the first test's listing shows what
    // each yields.
    void SetUp() override {
        const fs::path pictures = m_home / "Pictures";
        fs::create_directories(pictures / "Summer");
        for (int i = 0; i < 3; ++i)
            library_fixtures::writePhoto(pictures / "Summer" / ("s" + std::to_string(i) + ".jpg"), 24, 16, i);
        library_fixtures::writePhoto(pictures / "top.jpg", 24, 16);
        fs::create_directories(pictures / "2024" / "07 July");
        library_fixtures::writePhoto(pictures / "2024" / "07 July" / "j.jpg", 24, 16);
        // Going by the listing, only "Best" is listed as an album under IPHOTO.
        testing_support::writeFile(
            pictures / "iPhoto Library" / "AlbumData.xml",
            catalogueXml({{"1", "Image", (pictures / "top.jpg").string(), ""}},
                         {{"Photos", "<integer>999000</integer>", {"1"}}, {"Best", "<integer>2</integer>", {"1"}}}));
        // One photo, Summer/s1.jpg, titled "at the lake", in an album named Lake; the title turns
        // up upper-cased in sites.xml as its caption.
        writeShotwellDatabase(m_home / ".local/share/shotwell/data/photo.db",
                              {{1, (pictures / "Summer" / "s1.jpg").string(), 1, "at the lake", 1715947200}},
                              {{1, "Lake"}}, {});
    }

    CliRun cli(const std::string& arguments) {
        // XDG variables are removed so the CLI finds its folders from HOME alone; arguments are
        // pasted in unquoted, so callers quote names with spaces themselves.
        const std::string command = "env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME='" +
                                    m_home.path().string() + "' '" +
                                    std::string(FOLIOSET_CLI_PATH) + "' --data-dir '" + m_data.path().string() + "' " +
                                    arguments + " >'" + (m_home / "out").string() + "' 2>'" +
                                    (m_home / "err").string() + "' </dev/null";
        const int status = std::system(command.c_str());
        // The output files are read back after the shell has ended.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing_support::readFile(m_home / "out"),
                testing_support::readFile(m_home / "err")};
    }

    testing_support::TempDir m_data{"folioset-cli-data"};
    testing_support::TempDir m_home{"folioset-cli-home"};
};

TEST_F(CliSourcesTest, ListsSourcesInTheirOrderWithCounts) {
    const CliRun run = cli("sources");
    EXPECT_EQ(run.code, 0) << run.err;
    // Roots come in this order, catalogue before photo manager before Pictures; counts say "photo"
    // for one and "photos" otherwise, including zero.
    EXPECT_EQ(run.out,
              "IPHOTO\t1 photo\n"
              "IPHOTO/Best\t1 photo\n"
              "SHOTWELL\t1 photo\n"
              "SHOTWELL/Lake\t1 photo\n"
              "PICTURES\t1 photo\n"
              "PICTURES/2024\t0 photos\n"
              "PICTURES/2024/07 July\t1 photo\n"
              "PICTURES/Summer\t3 photos\n");
    EXPECT_EQ(run.err, "");
    // An extra argument is a usage error, exit code 2.
    EXPECT_EQ(cli("sources extra").code, 2);

    // A damaged catalogue is not listed, and says why.
    testing_support::writeFile(m_home / ".local/share/shotwell/data/photo.db", std::string(200, 'x'));
    const CliRun damaged = cli("sources");
    // The other sources still list, so the run succeeds.
    EXPECT_EQ(damaged.code, 0);
    EXPECT_EQ(damaged.out.find("SHOTWELL"), std::string::npos) << damaged.out;
    EXPECT_NE(damaged.err.find("SHOTWELL: Catalogue damaged (the photo manager's catalogue "), std::string::npos)
        << damaged.err;
}

TEST_F(CliSourcesTest, MakesASiteFromAnAlbum) {
    CliRun run = cli("site new 'Lake days' --from-album SHOTWELL/Lake");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("Lake days: 1 photos"), std::string::npos) << run.out;
    const std::string sites = testing_support::readFile(m_data.path() / "sites.xml");
    EXPECT_NE(sites.find("AT THE LAKE"), std::string::npos);  // the title as caption

    run = cli("site new Summer --from-album PICTURES/Summer");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(cli("sites").out.find("Summer\t3 photos"), std::string::npos);
    run = cli("site new July --from-album 'PICTURES/2024/07 July'");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(cli("sites").out.find("July\t1 photos"), std::string::npos);

    // Each refusal with its exit code and part of its message: a missing album or a taken name
    // gives 1, a missing album argument gives 2 with the usage text.
    struct Refused {
        const char* arguments;
        int code;
        const char* message;
    } refused[] = {
        {"site new Other --from-album PICTURES/Winter", 1, "there is no album \"PICTURES/Winter\""},
        {"site new summer --from-album PICTURES/Summer", 1, "A site with this name already exists"},
        {"site new Other --from-album", 2, "usage:"},
    };
    for (const Refused& r : refused) {
        run = cli(r.arguments);
        EXPECT_EQ(run.code, r.code) << r.arguments;
        EXPECT_NE(run.err.find(r.message), std::string::npos) << r.arguments << ": " << run.err;
    }
    // None of the refused runs made the site Other.
    EXPECT_EQ(cli("sites").out.find("Other"), std::string::npos);
}

}  // namespace
