// Every shipped theme must carry what the site generator reads and fills.
#include "TwResources.h"
#include "TwThemeDictionary.h"
#include "TwUtilities.h"
#include "TwWebLibraries.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;

// Placeholders that every page template must contain. TemplatesCarryEveryPlaceholderAndNothingElse
// adds %THUMBNAILS% for the home and gallery pages and fails on any missing or extra token.
const char* const kCommonPlaceholders[] = {
    "%PAGETITLE%", "%DESCRIPTION%", "%AUTHOR%", "%COPYRIGHT%", "%SIGNATURE%", "%CONTACT%", "%FAVICON%",
    "%NAVBAR%",    "%COLORBOX%",    "%STYLES%", "%CONTENT%",   "%TAGLINE%",   "%FOOTER%",  "%LOGOTEXT%",
};
// Comments that mark the stylesheet lines the generator reads and fills. Each must end a single
// declaration on a line of its own.
const char* const kCssMarkers[] = {
    "/* header height */", "/* logo image */",       "/* default font */",      "/* default font size */",
    "/* default font color */", "/* background repeat */", "/* background size */", "/* background color */",
    "/* button size */",   "/* background image */",
};

fs::path themesFolder() { return TwResources::path("themes"); }

// The error_code overloads make a missing or unreadable path give false instead of throwing.
// file_size is only called once is_regular_file holds.
bool isNonEmptyFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0;
}

// Sums the sizes of the regular files anywhere below folder. This iterator throws on a missing
// folder, so the test fails with an exception.
std::uintmax_t folderBytes(const fs::path& folder) {
    std::uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) total += entry.file_size();
    }
    return total;
}

class ShippedThemesTest : public ::testing::Test {
protected:
    // Each test gets a dictionary freshly loaded from the shipped themes, and TearDown destroys
    // it, so no test sees themes left by another.
    void SetUp() override {
        TwThemeDictionary::initializeDictionary();
        TwThemeDictionary::loadThemesFromDirectory(themesFolder());
    }
    void TearDown() override { TwThemeDictionary::destroyDictionary(); }
};

TEST_F(ShippedThemesTest, AtLeastThreeWithPortfolioAsDefault) {
    const auto names = TwThemeDictionary::getArrayOfNames();
    EXPECT_GE(names.size(), 3u);
    EXPECT_EQ(TwThemeDictionary::getDefaultThemeName(), "Portfolio");
}

TEST_F(ShippedThemesTest, ManifestsHoldTheValuesTheApplicationReads) {
    // A colour is exactly six uppercase hex digits, with no leading #.
    const std::regex hex("[0-9A-F]{6}");
    for (const auto& [name, theme] : TwThemeDictionary::getDictionary()) {
        SCOPED_TRACE(name.utf8_string());
        for (const char* key : {TwTheme::kDefaultBackgroundColor, TwTheme::kDefaultFontColor}) {
            const auto value = theme->value(key);
            ASSERT_TRUE(value) << key;
            EXPECT_TRUE(std::regex_match(value->utf8_string(), hex)) << key;
        }
        for (const char* key : {TwTheme::kMaxButtonCharacters, TwTheme::kThumbnailWidth,
                                TwTheme::kThumbnailHeight, TwTheme::kThumbnailColumns,
                                TwTheme::kRecommendedFullSize, TwTheme::kRecommendedHalfSize}) {
            // The fallback 0 makes a missing key fail in the same way as a zero or negative value.
            EXPECT_GT(theme->intValue(key, 0), 0) << key;
        }
        // "Small" thumbnails (two thirds) must still be at least a pixel.
        EXPECT_GE(theme->intValue(TwTheme::kThumbnailWidth, 0), 2);
    }
}

TEST_F(ShippedThemesTest, EveryThemeHasItsFiles) {
    for (const auto& [name, theme] : TwThemeDictionary::getDictionary()) {
        SCOPED_TRACE(name.utf8_string());
        const fs::path html = theme->htmlFolder();
        EXPECT_TRUE(isNonEmptyFile(theme->previewFile()));
        // One layout file for each of pages 1 to 4.
        for (int page = 1; page <= 4; ++page) EXPECT_TRUE(isNonEmptyFile(theme->layoutFile(page))) << page;
        for (const char* file : {"index.html", "gallery.html", "contact.html", "about.html", "stylesheets/default.css",
                                 "images/logo.png", "favicon.ico", "placeholders/contact_1.png",
                                 "placeholders/about_1.png"}) {
            EXPECT_TRUE(isNonEmptyFile(html / file)) << file;
        }
        // The logo must start with the eight-byte PNG signature and the favicon with the four-byte
        // ICO header, not merely carry the right names.
        EXPECT_EQ(readFile(html / "images/logo.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(readFile(html / "favicon.ico").substr(0, 4), std::string("\0\0\1\0", 4));
        // The whole theme folder, counted recursively, must stay under 409600 bytes.
        EXPECT_LT(folderBytes(theme->themeFolder()), 400u * 1024u);
    }
}

TEST_F(ShippedThemesTest, TemplatesCarryEveryPlaceholderAndNothingElse) {
    const std::regex placeholder("%[A-Z0-9_]+%");
    const std::regex reference("(?:src|href)=\"([^\"]*)\"");
    for (const auto& [name, theme] : TwThemeDictionary::getDictionary()) {
        for (const char* page : {"index.html", "gallery.html", "contact.html", "about.html"}) {
            SCOPED_TRACE(name.utf8_string() + "/" + page);
            const std::string text = readFile(theme->htmlFolder() / page);
            // Only the home and gallery pages list thumbnails, so only they may carry
            // %THUMBNAILS%.
            const bool thumbnails = std::string(page) == "index.html" || std::string(page) == "gallery.html";

            std::set<std::string> expected(std::begin(kCommonPlaceholders), std::end(kCommonPlaceholders));
            if (thumbnails) expected.insert("%THUMBNAILS%");
            std::set<std::string> found;
            for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) {
                found.insert(it->str());
            }
            // Comparing whole sets fails on an unknown token as well as on a missing one.
            EXPECT_EQ(found, expected);

            EXPECT_NE(text.find("stylesheets/default.css"), std::string::npos);
            EXPECT_NE(text.find("stylesheets/thumbnails.css"), std::string::npos);
            EXPECT_NE(text.find("name=\"viewport\""), std::string::npos);
            // Every file a template names must be in the theme (thumbnails.css is written later;
            // "#..." is a place on the page itself).
            for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it) {
                // Group 1 is the quoted value of src or href, resolved against the theme's HTML
                // folder.
                const std::string target = (*it)[1];
                if (target == "stylesheets/thumbnails.css" || target.starts_with('#')) continue;
                EXPECT_TRUE(isNonEmptyFile(theme->htmlFolder() / target)) << target;
            }
        }
    }
}

TEST_F(ShippedThemesTest, StyleSheetHasEveryMarkerOnALineOfItsOwn) {
    // A marked line must be a tab, a lowercase property, a colon, a value without ; { or }, a
    // semicolon, one space and the marker comment, and nothing more.
    const std::regex declaration("\\t[a-z-]+:[^;{}]*; /\\* [a-z ]+ \\*/");
    const std::regex url("url\\(([^)]*)\\)");
    for (const auto& [name, theme] : TwThemeDictionary::getDictionary()) {
        SCOPED_TRACE(name.utf8_string());
        const fs::path sheet = theme->htmlFolder() / "stylesheets/default.css";
        const std::string css = readFile(sheet);
        for (const char* marker : kCssMarkers) {
            const auto at = css.find(marker);
            ASSERT_NE(at, std::string::npos) << marker;
            // If the marker is on the first line, rfind returns npos, and npos + 1 wraps to 0, the
            // start of the file.
            const auto start = css.rfind('\n', at) + 1;
            const std::string line = css.substr(start, css.find('\n', at) - start);
            EXPECT_TRUE(std::regex_match(line, declaration)) << line;
        }
        // The generator saves a custom background under the name the marked line uses.
        const auto at = css.find("/* background image */");
        const std::string line = css.substr(css.rfind('\n', at) + 1, at);
        EXPECT_TRUE(line.find("../images/background.jpg") != std::string::npos ||
                    line.find("../images/background.png") != std::string::npos);
        // Each url() target is resolved against the stylesheet's own folder and must be a
        // non-empty file.
        for (std::sregex_iterator it(css.begin(), css.end(), url), end; it != end; ++it) {
            EXPECT_TRUE(isNonEmptyFile(sheet.parent_path() / std::string((*it)[1]))) << (*it)[1];
        }
    }
}

TEST(ShippedThemeResources, ViewerStyleAndSharedResources) {
    const fs::path viewer = themesFolder() / "colorbox/Default";
    // The lightbox style and viewer script live outside the themes, under colorbox/Default.
    for (const char* file : {"colorbox.css", "viewer.js"}) EXPECT_TRUE(isNonEmptyFile(viewer / file)) << file;
    // jQuery and Colorbox with their licences, copied from their Debian packages by the build.
    std::set<std::string> libraries;
    // The collected names must equal these four exactly, so any file added to or dropped from
    // TwWebLibraryFiles fails here.
    for (const char* name : TwWebLibraryFiles()) {
        EXPECT_TRUE(isNonEmptyFile(TwWebLibrariesFolder() / name)) << name;
        libraries.insert(name);
    }
    EXPECT_EQ(libraries, (std::set<std::string>{"jquery.colorbox.js", "jquery.min.js", "LICENSE.jquery.txt",
                                                "LICENSE.colorbox.txt"}));
    for (const char* folder : {"logos", "backgrounds", "favicons"}) {
        const fs::path path = themesFolder() / "resources" / folder;
        ASSERT_TRUE(fs::is_directory(path)) << folder;
        EXPECT_FALSE(fs::is_empty(path)) << folder;
        // Every bundled logo, background and favicon must be a file type the application accepts,
        // or an .ico file.
        for (const auto& entry : fs::directory_iterator(path)) {
            EXPECT_TRUE(TwUtilities::isAllowedFileType(TwPathToString(entry.path())) ||
                        entry.path().extension() == ".ico")
                << entry.path();
        }
    }
}

}  // namespace
