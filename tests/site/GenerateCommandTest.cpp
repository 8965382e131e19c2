// folioset-cli generate, run as the user runs it.
#include "TestSupport.h"
#include "TwVipsRuntime.h"

#include <gtest/gtest.h>
#include <vips/vips8>

#include <sys/wait.h>

#include <cstdio>
#include <memory>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// status is -1 until it is set, and it stays -1 when the program did not exit normally.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

class GenerateCommand : public ::testing::Test {
protected:
    void SetUp() override {
        m_cli = FOLIOSET_CLI_PATH;
        // Tests are skipped, not failed, when the command-line program has not been built.
        if (!fs::exists(m_cli)) GTEST_SKIP() << "folioset-cli is not built";
        ASSERT_TRUE(TwEnsureVips());
    }

    CliRun run(const std::vector<std::string>& args) {
        // Every argument is wrapped in single quotes so names with spaces or accents reach the
        // program whole; --data-dir keeps all its files inside the temporary folder.
        std::string command = "'" + m_cli.string() + "' --data-dir '" + m_data.path().string() + "'";
        for (const std::string& arg : args) command += " '" + arg + "'";
        // Standard error goes to a file that is read after the run, while standard output comes
        // through the pipe.
        command += " 2>'" + (m_data / "err.txt").string() + "'";
        CliRun result;
        std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe.get())) result.out += buffer;
        // The pipe is released from the unique_ptr before being closed by hand, so pclose runs
        // only once and its wait status is kept.
        const int status = pclose(pipe.release());
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.err = testing_support::readFile(m_data / "err.txt");
        return result;
    }

    std::string photo(const std::string& name) {
        const fs::path path = m_photos / name;
        (vips::VImage::xyz(320, 240)[0] * 0.5).cast(VIPS_FORMAT_UCHAR).write_to_file(path.c_str());
        return path.string();
    }

    fs::path m_cli;
    TempDir m_data{"folioset-cli-data"};
    TempDir m_photos{"folioset-cli-photos"};
};

TEST_F(GenerateCommand, GeneratesTheSiteAndPrintsItsFolder) {
    ASSERT_EQ(run({"site", "new", "Trip Été"}).status, 0);
    ASSERT_EQ(run({"import", "--site", "Trip Été", photo("one.jpg"), photo("two words.jpg")}).status, 0);

    // The name is given in a different case from the one it was created with, and the site is
    // still found.
    const CliRun first = run({"generate", "trip Été"});
    ASSERT_EQ(first.status, 0) << first.err;
    const fs::path folder = m_data.path() / "Sites" / "Trip Été";
    EXPECT_TRUE(first.out.ends_with("\n" + folder.string() + "/\n")) << first.out;
    EXPECT_NE(first.out.find("Saving html files...\n"), std::string::npos) << first.out;
    // Two photos were imported, and four image steps are reported.
    EXPECT_NE(first.out.find("Processing image 4 of 4\n"), std::string::npos) << first.out;
    EXPECT_TRUE(fs::exists(folder / "index.html"));
    EXPECT_TRUE(fs::exists(folder / "gallery.html"));
    // The space in "two words.jpg" becomes an underscore in the thumbnail's name.
    EXPECT_TRUE(fs::exists(folder / "thumbnails/two_words.jpg"));
    EXPECT_NE(testing_support::readFile(m_data.path() / "sites.xml").find("savedThumbnailImages"), std::string::npos);

    // A second run, made after the site's record has stored the saved files.
    EXPECT_EQ(run({"generate", "Trip Été"}).status, 0);  // again, from the stored record
}

TEST_F(GenerateCommand, UnknownSiteAndBadUsage) {
    const CliRun missing = run({"generate", "Nowhere"});
    // A site that does not exist gives exit status 1 and one line on standard error; a missing or
    // extra argument gives 2.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "folioset-cli: there is no site named \"Nowhere\"\n");
    EXPECT_EQ(run({"generate"}).status, 2);
    EXPECT_EQ(run({"generate", "a", "b"}).status, 2);
}

}  // namespace
