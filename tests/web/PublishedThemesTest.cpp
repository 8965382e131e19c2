// Every shipped theme as visitors meet it: the sample site, grown to the
// most photos a site may hold and with every page on, is generated and
// published to the local stand-in, and each page is checked in headless
// Chromium: axe-core finds no WCAG 2.1 AA violation (lightbox open too),
// Lighthouse scores 95 or more in all four categories for the home and
// gallery pages, and a phone loads the home page in under 500 KB. The
// copies carry a date and a camera, which the site shows under each photo
// (they are sorted first, so the open lightbox shows them).
// Reports and screenshots stay in the build folder.
#include "SkybinLocalHarness.h"
#include "TestSupport.h"
#include "WebCheckSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;
using testing_support::lastLine;
using testing_support::TempDir;

namespace {

constexpr const char* kSite = "Morning Light";  // the sample site
constexpr int kPhotos = 20;                     // the most a site may hold
constexpr int kPhoneBudget = 500 * 1000;

std::pair<int, std::string> cli(const fs::path& data, const std::vector<std::string>& args,
                                const std::string& input = "") {
    std::string command = "printf %s " + web_check::quoted(input) + " | timeout 180 " + web_check::quoted(FOLIOSET_CLI_PATH) +
                          " --data-dir " + web_check::quoted(data.string());
    for (const std::string& arg : args) command += " " + web_check::quoted(arg);
    return web_check::run(command);
}

}  // namespace

class PublishedThemes : public testing::TestWithParam<const char*> {};

TEST_P(PublishedThemes, PassAxeAndLighthouseAndStayLightOnPhones) {
    if (const std::string missing = web_check::prepare(); !missing.empty()) GTEST_SKIP() << missing;
    TempDir data, root, photos;
    ASSERT_EQ(cli(data.path(), {"init"}).first, 0);

    // The sample's own photos, then larger copies of them up to the limit,
    // so that full-size photos come in two widths.
    const fs::path sample = testing_support::sourceDir() / "resources/sample/fullSize";
    std::vector<fs::path> originals;
    for (const auto& entry : fs::directory_iterator(sample)) originals.push_back(entry.path());
    std::sort(originals.begin(), originals.end());
    ASSERT_FALSE(originals.empty());
    std::vector<std::string> import{"import", "--site", kSite};
    for (int i = 0; i < kPhotos - static_cast<int>(originals.size()); ++i) {
        const fs::path& original = originals[i % originals.size()];
        const fs::path copy = photos / (original.stem().string() + " " + std::to_string(i + 2) + ".jpg");
        const auto [code, output] =
            web_check::run("vips resize " + web_check::quoted(original.string()) + " " + web_check::quoted(copy.string()) + " 2.5");
        ASSERT_EQ(code, 0) << output;
        import.push_back(copy.string());
    }
    std::string tag = "exiv2 -M'set Exif.Photo.DateTimeOriginal 2024:03:14 09:30:05' -M'set Exif.Image.Make FUJIFILM' "
                      "-M'set Exif.Image.Model X-T3' -M'set Exif.Photo.FNumber 2/1' -M'set Exif.Photo.ISOSpeedRatings 400'";
    for (std::size_t i = 3; i < import.size(); ++i) tag += " " + web_check::quoted(import[i]);
    const auto [tagged, tagOutput] = web_check::run(tag);
    ASSERT_EQ(tagged, 0) << tagOutput;
    const auto imported = cli(data.path(), import);
    ASSERT_EQ(imported.first, 0) << imported.second;
    // The dated copies first, so the lightbox is checked on a photo with details.
    const auto sorted = cli(data.path(), {"site", "sort", kSite, "date"});
    ASSERT_EQ(sorted.first, 0) << sorted.second;

    const std::string theme = GetParam();
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"themeName", theme}, {"showPage1", "1"}, {"showPage2", "1"}, {"showPage3", "1"}, {"showPage4", "1"},
             {"page1showThumbnails", "1"}, {"page1thumbnailRows", "5"}, {"popUpImages", "1"},
             {"uploadFullSizeImages", "1"}, {"showPhotoDetails", "1"}}) {
        const auto set = cli(data.path(), {"site", "set", kSite, key, value});
        ASSERT_EQ(set.first, 0) << key << ": " << set.second;
    }

    skybin_test::SkybinLocal server({"--root", root.path().string(), "--user", "web@example.com:web check"});
    ASSERT_TRUE(server.Started());
    ASSERT_EQ(cli(data.path(), {"settings", "serviceAccountHostURL", server.BaseUrl()}).first, 0);
    ASSERT_EQ(cli(data.path(), {"settings", "serviceAPIBaseURL", server.BaseUrl() + "/api/skybin/"}).first, 0);
    const auto added = cli(data.path(), {"account", "add", "web@example.com"}, "web check\n");
    ASSERT_EQ(added.first, 0) << added.second;
    const auto published = cli(data.path(), {"publish", kSite, "--account", "web@example.com"});
    ASSERT_EQ(published.first, 0) << published.second;
    const std::string address = lastLine(published.second);
    ASSERT_EQ(address.rfind(server.BaseUrl(), 0), 0u) << published.second;

    std::string pages;
    for (const auto& entry : fs::directory_iterator(data / "Sites" / kSite))
        if (entry.path().extension() == ".html") pages += (pages.empty() ? "" : ",") + entry.path().filename().string();
    const fs::path reports = web_check::reportFolder(theme);
    const auto [code, output] = web_check::checkSite(
        web_check::quoted(address) + " " + web_check::quoted(reports.string()) + " --pages " + web_check::quoted(pages) +
            " --lighthouse index.html,gallery.html --min-score 95 --phone-budget index.html:" +
            std::to_string(kPhoneBudget) + " --screenshot index.html",
        420);
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("ok Lighthouse gallery.html seo"), std::string::npos) << output;
    std::cout << output;
}

INSTANTIATE_TEST_SUITE_P(ShippedThemes, PublishedThemes, testing::Values("Portfolio", "Meadow", "Nightfall"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
