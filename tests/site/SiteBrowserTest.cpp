// Generated sites as a browser and a validator see them: every page of the
// shipped themes passes tidy, and a site opened from disk in headless
// Chromium loads every file without a script error, pages with its pager
// and opens the lightbox. Screenshots stay in the build folder.
#include "GeneratorFixture.h"

#include "TwRtf.h"

#include <cstdio>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Wraps text in single quotes for the shell. Each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command; its exit code and its output (stdout and stderr).
std::pair<int, std::string> run(const std::string& command) {
    std::string output;
    // 2>&1 sends stderr into the same pipe, so the returned output holds both streams. If popen
    // fails, the result is exit code -1.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return {-1, "cannot start: " + command};
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    // A command ended by a signal rather than by exit reports -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// command -v exits with 0 only when the name is found.
bool haveTool(const std::string& name) { return run("command -v " + name).first == 0; }

}  // namespace

// Generates sites through GeneratorFixture and keeps the last one alive in m_site. Each makeSite
// call replaces it, so a reference returned by an earlier call no longer refers to a live site.
class SiteBrowserTest : public GeneratorFixture {
protected:
    // A site with awkward names and captions, two gallery pages and all four pages.
    TwSite& makeSite(const wxString& theme) {
        m_site = std::make_unique<TwSite>(wxString::FromUTF8("Été à la mer ") + theme);
        TwSiteSettings& s = m_site->settings();
        s.themeName = theme;
        s.showPage3 = s.showPage4 = true;
        // Two rows of three give six thumbnails per gallery page, so the eight photos fill two
        // gallery pages.
        s.numberOfTableRows = 2;
        s.numberOfTableColumns = 3;
        // The texts, captions, camera model and file name hold markup characters, quotes, accents
        // and #. The pages must show these escaped and linked correctly.
        s.logoText = "Sea & Sand";
        s.tagLine = "Photos <em>by</em> Ann";
        s.page1Block1 = TwPlainTextToRtf("<p>Welcome &amp; enjoy.</p>");
        s.page4Block1 = TwPlainTextToRtf("<p>About me.</p>");
        s.showPhotoDetails = true;
        std::vector<TwSitePhotoRef> records = photos(7, 640, 480);
        records[0].metadata.dateTaken = "2024-05-01T08:00:00";
        records[0].metadata.cameraModel = "X-T3 <i>";
        records.push_back({wxString::FromUTF8("Beach Day é#1.jpg"), photo("Beach Day é#1.jpg", 480, 640), {}});
        m_site->setCaptionForImageName("photo0.jpg", wxString("Sun < \"sea\" & sand"));
        m_site->setCaptionForImageName(records.back().fileName, wxString("It's <b>bold</b>"));
        const TwSiteGenerationResult result = generate(*m_site, records);
        EXPECT_EQ(result.status, TwSiteGenerationResult::Status::Done) << result.reason;
        return *m_site;
    }

    std::unique_ptr<TwSite> m_site;
};

TEST_F(SiteBrowserTest, EveryPageOfEveryShippedThemePassesTidy) {
    if (!haveTool("tidy")) GTEST_SKIP() << "tidy is not installed";
    for (const char* theme : {"Portfolio", "Nightfall", "Meadow"}) {
        const fs::path folder = folderOf(makeSite(theme));
        int pages = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".html") continue;
            ++pages;
            // -e reports only errors and warnings and -q drops the summary, so the output holds
            // only findings.
            const auto [code, output] = run("tidy -e -q " + quoted(entry.path().string()));
            // 0 clean, 1 warnings only, 2 errors.
            EXPECT_LT(code, 2) << entry.path() << "\n" << output;
            EXPECT_EQ(output.find("Error:"), std::string::npos) << entry.path() << "\n" << output;
        }
        EXPECT_EQ(pages, 5) << theme;  // home, two gallery pages, contact, about
    }
}

TEST_F(SiteBrowserTest, ChromiumLoadsPagesPagesOnAndOpensTheLightbox) {
    if (!haveTool("node") || !haveTool("npm")) GTEST_SKIP() << "node and npm are needed for the browser test";
    // The browser test needs node, npm and chromium at this path; if any is missing, the test is
    // skipped instead of failed.
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "Debian's chromium is not installed";
    const fs::path work = testing_support::binaryDir() / "tests/site/browser";
    const fs::path artefacts = testing_support::binaryDir() / "tests/site/browser-artefacts";
    fs::create_directories(work);
    fs::create_directories(artefacts);
    for (const char* file : {"package.json", "package-lock.json", "check-site.js"})
        fs::copy_file(testing_support::sourceDir() / "tests/site/browser" / file, work / file,
                      fs::copy_options::overwrite_existing);
    // node_modules is reused when playwright-core is already installed. Otherwise npm ci installs
    // from the lock file within 90 seconds, and a failed install skips the test.
    if (!fs::exists(work / "node_modules/playwright-core/package.json")) {
        const auto [code, output] =
            run("cd " + quoted(work.string()) + " && timeout 90 npm ci --no-audit --no-fund --loglevel=error");
        if (code != 0) GTEST_SKIP() << "npm cannot install playwright-core (is the registry reachable?):\n" << output;
    }

    const fs::path folder = folderOf(makeSite("Portfolio"));
    // check-site.js gets the site folder and the artefact folder. The test relies on its exit
    // code, on lines of its output starting with "ok", and on the screenshot it writes.
    const auto [code, output] = run("cd " + quoted(work.string()) + " && timeout 60 node check-site.js " +
                                    quoted(folder.string()) + " " + quoted(artefacts.string()));
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("ok lightbox shows"), std::string::npos) << output;
    EXPECT_NE(output.find("ok lightbox caption and details as text"), std::string::npos) << output;
    EXPECT_NE(output.find("ok Next leads to gallery_2.html"), std::string::npos) << output;
    EXPECT_TRUE(fs::exists(artefacts / "gallery.html.png"));
}
