/*
 * Tests theme manifest parsing, the paths a theme derives from its folder, the process-wide theme
 * dictionary and how applying a theme changes site settings. Manifests are parsed into flat
 * name-to-string maps; TwTheme is built from one and adds derived paths; the dictionary loads
 * theme folders, keys them by display name and announces changes later through the default
 * notification center. The dictionary tests depend on the fixture creating and destroying the
 * dictionary around each test, and on the run loop being driven before notifications arrive.
 */
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwResources.h"
#include "TwThemeApplication.h"
#include "TwThemeDictionary.h"
#include "TwUtilities.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::writeFile;

// The first manifest is malformed only by trailing text, so its rejection shows the whole document
// is checked, not just the root element.
TEST(ThemeManifest, ReadsElementsAsEntries) {
    const auto values = TwParseThemeManifest(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<theme>\n"
        "  <display_name>Black &amp; White</display_name>\n"
        "  <max_button_characters>12</max_button_characters>\n"
        "  <group>\n    <thumbnail_width>120</thumbnail_width>\n  </group>\n"
        "  <tagline>  spaced  </tagline>\n"
        "  <blank>\n    </blank>\n"
        "  <empty></empty>\n"
        "  <cdata><![CDATA[a<b]]></cdata>\n"
        "  <multi>one\ntwo</multi>\n"
        "  <caf\xC3\xA9>\xC3\xA9t\xC3\xA9</caf\xC3\xA9>\n"
        "  <mixed>before<inner>x</inner>after</mixed>\n"
        "</theme>\n"
        "trailing");
    // "trailing" text after the root is not well-formed.
    EXPECT_FALSE(values);

    // Passing an error string lets the assertion print the parser's reason when parsing fails.
    std::string error;
    const auto good = TwParseThemeManifest(
        "<theme>\n"
        "  <display_name>Black &amp; White</display_name>\n"
        "  <max_button_characters>12</max_button_characters>\n"
        "  <group>\n    <thumbnail_width>120</thumbnail_width>\n  </group>\n"
        "  <tagline>  spaced  </tagline>\n"
        "  <blank>\n    </blank>\n"
        "  <empty></empty>\n"
        "  <cdata><![CDATA[a<b]]></cdata>\n"
        "  <multi>one\r\ntwo</multi>\n"
        "  <caf\xC3\xA9>\xC3\xA9t\xC3\xA9</caf\xC3\xA9>\n"
        "  <mixed>before<inner>x</inner>after</mixed>\n"
        "  <twice>1</twice><twice>2</twice>\n"
        "</theme>\n",
        &error);
    ASSERT_TRUE(good) << error;
    // Names lose underscores and case, and nested elements are flattened to the top level;
    // whitespace-only and empty elements yield no entry. Inner spaces are kept, CR LF becomes LF,
    // only the text before a child element is kept, and a repeated element keeps its last value.
    const TwThemeValues expected = {
        {"displayname", "Black & White"},
        {"maxbuttoncharacters", "12"},
        {"thumbnailwidth", "120"},
        {"tagline", "  spaced  "},
        {"cdata", "a<b"},
        {"multi", "one\ntwo"},
        {"caf\xC3\xA9", wxString::FromUTF8("\xC3\xA9t\xC3\xA9")},
        {"mixed", "before"},
        {"inner", "x"},
        {"twice", "2"},
    };
    EXPECT_EQ(*good, expected);
}

// Covers empty input, plain text, an unclosed root, mismatched tags and an undefined entity; each
// must fail and also fill in the error text.
TEST(ThemeManifest, RefusesWhatIsNotXml) {
    for (const char* text : {"", "not xml at all", "<theme><displayname>X</displayname>", "<a></b>",
                             "<theme>&undefined;</theme>"}) {
        std::string error;
        EXPECT_FALSE(TwParseThemeManifest(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string error;
    // A missing file fails the same way as bad text, with an error message.
    EXPECT_FALSE(TwReadThemeManifest("/nonexistent/manifest.xml", &error));
    EXPECT_FALSE(error.empty());
}

// Level n defines an entity as ten references to level n-1, so each level multiplies the expansion
// by ten; the parse must fail rather than build the text.
TEST(ThemeManifest, EntityExpansionIsBounded) {
    // Ten levels of ten references each: 10^10 characters if expanded.
    std::string bomb = "<!DOCTYPE t [<!ENTITY e0 \"aaaaaaaaaa\">";
    for (int level = 1; level <= 10; ++level) {
        std::string refs;
        for (int i = 0; i < 10; ++i) refs += "&e" + std::to_string(level - 1) + ";";
        bomb += "<!ENTITY e" + std::to_string(level) + " \"" + refs + "\">";
    }
    bomb += "]><t><displayname>&e10;</displayname></t>";
    EXPECT_FALSE(TwParseThemeManifest(bomb));
}

// The preview is a one-byte stub, not a real image: these tests only check which file name is
// chosen.
void writeTheme(const fs::path& folder, const std::string& displayName, bool withPng = false) {
    writeFile(folder / "manifest.xml", "<theme>\n<displayname>" + displayName +
                                           "</displayname>\n<thumbnail_width>90</thumbnail_width>\n</theme>\n");
    writeFile(folder / (withPng ? "preview.png" : "preview.jpg"), "x");
}

// Theme "one" has a PNG preview and "two" a JPEG, which shows that the preview path follows
// whichever file exists.
TEST(Theme, AddsTheFourPaths) {
    TempDir dir;
    writeTheme(dir / "one", "One", true);
    writeTheme(dir / "two", "Two", false);
    writeFile(dir / "two/layouts/home.png", "x");
    writeFile(dir / "two/layouts/gallery.jpg", "x");
    writeFile(dir / "two/layouts/gallery.png", "x");

    const auto one = TwTheme::initWithThemeManifest(dir / "one/manifest.xml");
    ASSERT_TRUE(one);
    const std::string base = dir.path().string();
    EXPECT_EQ(one->value("manifestPath"), wxString(base + "/one/manifest.xml"));
    // Derived folder paths end in a slash; htmlPath is derived even though no html folder was
    // written.
    EXPECT_EQ(one->value("themePath"), wxString(base + "/one/"));
    EXPECT_EQ(one->value("htmlPath"), wxString(base + "/one/html/"));
    EXPECT_EQ(one->value("previewPath"), wxString(base + "/one/preview.png"));
    EXPECT_EQ(one->displayName(), "One");
    // A missing key returns the given default: no height was written, so 100 comes back.
    EXPECT_EQ(one->intValue("thumbnailwidth", 100), 90);
    EXPECT_EQ(one->intValue("thumbnailheight", 100), 100);

    const auto two = TwTheme::initWithThemeManifest(dir / "two/manifest.xml");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->previewFile(), dir / "two/preview.jpg");
    EXPECT_EQ(two->layoutFile(1), dir / "two/layouts/home.png");
    // With both gallery.jpg and gallery.png present, the JPEG is chosen.
    EXPECT_EQ(two->layoutFile(2), dir / "two/layouts/gallery.jpg");
    // Index 4 yields about.png although no such file exists, while index 5 yields an empty path.
    EXPECT_EQ(two->layoutFile(4), dir / "two/layouts/about.png");
    EXPECT_TRUE(two->layoutFile(5).empty());

}

// A manifest may move its own paths within the theme folder, never out of it.
TEST(Theme, ManifestPathsStayInsideTheThemeFolder) {
    // The symlink lets the "link/" case escape through a path that looks relative and inside the
    // folder.
    TempDir dir;
    fs::create_directories(dir / "theme/site/html");
    fs::create_directories(dir / "outside");
    fs::create_symlink(dir / "outside", dir / "theme/link");
    const std::string theme = (dir / "theme").string();
    const struct {
        const char* element;
        std::string value;
        std::string expected;  // htmlPath or previewPath afterwards
    } cases[] = {
        {"htmlPath", "/etc/", theme + "/html/"},
        {"htmlPath", "../outside/", theme + "/html/"},
        {"htmlPath", "link/", theme + "/html/"},
        {"htmlPath", theme + "/", theme + "/html/"},
        {"htmlPath", "site/html/", theme + "/site/html/"},
        {"htmlPath", theme + "/site/html/", theme + "/site/html/"},
        {"previewPath", "/home/someone/secret.png", theme + "/preview.jpg"},
        {"themePath", "/", theme + "/"},
        {"manifestPath", "/etc/passwd", theme + "/manifest.xml"},
    };
    for (const auto& c : cases) {
        // The manifest is rewritten on each pass, so each case sets exactly one path element.
        writeFile(dir / "theme/manifest.xml", std::string("<t><displayname>T</displayname><") + c.element + ">" +
                                                  c.value + "</" + c.element + "></t>");
        const auto loaded = TwTheme::initWithThemeManifest(dir / "theme/manifest.xml");
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->value(c.element), wxString::FromUTF8(c.expected)) << c.element << " " << c.value;
    }
    // A manifest that is a link to a file elsewhere is no theme.
    writeFile(dir / "outside/manifest.xml", "<t><displayname>T</displayname></t>");
    fs::remove(dir / "theme/manifest.xml");
    // The link path lies inside the theme folder, but its target does not, so the theme must be
    // refused.
    fs::create_symlink(dir / "outside/manifest.xml", dir / "theme/manifest.xml");
    EXPECT_FALSE(TwTheme::initWithThemeManifest(dir / "theme/manifest.xml"));
}

// Each test gets an empty dictionary and an observer that counts change notifications and records
// the object of the last one.
class ThemeDictionaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        TwThemeDictionary::initializeDictionary();
        TwNotificationCenter::defaultCenter().addObserver(this, TW_GALLERY_THEME_DICTIONARY_CHANGE_NOTIFICATION,
                                                          [this](const TwNotification& n) {
                                                              ++changes;
                                                              object = n.object;
                                                          });
    }
    void TearDown() override {
        // The observer is removed before the dictionary is destroyed, so the lambda capturing this
        // is not called after the fixture goes away.
        TwNotificationCenter::defaultCenter().removeObserver(this);
        TwThemeDictionary::destroyDictionary();
    }

    int changes = 0;
    const void* object = nullptr;
};

// Folders without a readable manifest that has a display name are not counted. Shipped yields 3
// (colorbox, resources and stray-file are skipped), and user yields 2 because broken, nameless and
// empty are skipped. The user "mine" folder takes over the name Portfolio.
TEST_F(ThemeDictionaryTest, LoadsShippedThenUserThemes) {
    TempDir shipped;
    TempDir user;
    writeTheme(shipped / "portfolio", "Portfolio");
    writeTheme(shipped / "b", "beach");
    writeTheme(shipped / "a", "Zebra");
    fs::create_directories(shipped / "colorbox/Default");
    fs::create_directories(shipped / "resources/logos");
    writeFile(shipped / "stray-file", "x");

    writeTheme(user / "mine", "Portfolio");     // replaces the shipped one
    writeTheme(user / "other", "Alpine");
    writeFile(user / "broken/manifest.xml", "<theme><displayname>Zebra</displayname>");  // not XML: skipped
    writeFile(user / "nameless/manifest.xml", "<theme><x>1</x></theme>");
    fs::create_directories(user / "empty");

    EXPECT_EQ(TwThemeDictionary::loadThemesFromDirectory(shipped.path()), 3);
    EXPECT_EQ(TwThemeDictionary::loadThemesFromDirectory(user.path()), 2);
    EXPECT_EQ(TwThemeDictionary::loadThemesFromDirectory(user / "missing"), 0);

    // Names are ordered by display name without regard to case, not by folder name: folder "a"
    // holds Zebra, which sorts last.
    EXPECT_EQ(TwThemeDictionary::getArrayOfNames(),
              (std::vector<wxString>{"Alpine", "beach", "Portfolio", "Zebra"}));
    EXPECT_EQ(TwThemeDictionary::getFirstThemeName(), "Alpine");
    // Portfolio is the default while it exists, even though Alpine sorts first.
    EXPECT_EQ(TwThemeDictionary::getDefaultThemeName(), "Portfolio");
    ASSERT_TRUE(TwThemeDictionary::getDictionaryByTitle("Portfolio"));
    EXPECT_EQ(TwThemeDictionary::getDictionaryByTitle("Portfolio")->themeFolder(), user / "mine/");
    EXPECT_EQ(TwThemeDictionary::getDictionaryByTitle("Zebra")->themeFolder(), shipped / "a/");
    // Lookup by title is case-sensitive.
    EXPECT_FALSE(TwThemeDictionary::getDictionaryByTitle("portfolio"));

    // Changes are announced soon, coalesced, with the dictionary as object.
    EXPECT_EQ(changes, 0);
    testing_support::runUntil([&] { return changes > 0; });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(object, TwThemeDictionary::notificationObject());

    TwThemeDictionary::removeFromDictionary("Portfolio");
    // Once Portfolio is removed, the default falls back to the first name in sorted order.
    EXPECT_EQ(TwThemeDictionary::getDefaultThemeName(), "Alpine");
    testing_support::runUntil([&] { return changes > 1; });
    EXPECT_EQ(changes, 2);
}

TEST_F(ThemeDictionaryTest, EmptyAndNamelessCases) {
    // An empty dictionary answers with empty names rather than failing.
    EXPECT_TRUE(TwThemeDictionary::getFirstThemeName().empty());
    EXPECT_TRUE(TwThemeDictionary::getDefaultThemeName().empty());
    EXPECT_TRUE(TwThemeDictionary::getArrayOfNames().empty());
    EXPECT_FALSE(TwThemeDictionary::addToDictionary(nullptr));
    // A theme whose display name is empty is refused, just like a null one.
    EXPECT_FALSE(TwThemeDictionary::addToDictionary(
        std::make_shared<const TwTheme>(TwThemeValues{{"displayname", ""}})));
    EXPECT_TRUE(TwThemeDictionary::addToDictionary(
        std::make_shared<const TwTheme>(TwThemeValues{{"displayname", "Only"}})));
    // With no Portfolio present, the only theme becomes the default.
    EXPECT_EQ(TwThemeDictionary::getDefaultThemeName(), "Only");
    EXPECT_EQ(TwThemeDictionary::getDictionary().size(), 1u);
}

// Applying a theme resets what depends on the theme and derives the
// thumbnail geometry from it and the site's size choice.
TEST_F(ThemeDictionaryTest, ApplyingAThemeResetsWhatDependsOnIt) {
    // Uses the shipped themes, so Nightfall must be among the resources.
    TwThemeDictionary::loadThemesFromDirectory(TwResources::path("themes"));
    const auto nightfall = TwThemeDictionary::getDictionaryByTitle("Nightfall");
    ASSERT_TRUE(nightfall);
    TwSiteSettings s;
    // Every field is set away from its default, so each reset below is observable.
    s.themeName = "Portfolio";
    s.favIcon = TwSiteSettings::themeIcon("Portfolio");
    s.bkImage = std::string("background");
    s.bodyImageRepeat = 2;
    s.headerImage = std::string("header");
    s.showHeaderImage = s.showBackgroundImage = false;
    s.fontFamily = "Georgia";
    s.bodyFontSize = 14;
    s.buttonFontSize = 0.75f;
    s.thumbnailWidth = s.thumbnailHeight = s.numberOfTableColumns = 1;
    TwApplyTheme(s, *nightfall);
    EXPECT_EQ(s.themeName, "Nightfall");
    ASSERT_TRUE(s.favIcon);
    EXPECT_EQ(s.favIcon, TwSiteSettings::themeIcon("Nightfall"));
    EXPECT_NE(s.favIcon, TwSiteSettings::themeIcon("Portfolio"));
    // Theme-dependent images are cleared, repeat goes to -1, fonts go back to default or 0, and
    // the background colour comes from the theme's defaultbackgroundcolor.
    EXPECT_FALSE(s.bkImage);
    EXPECT_FALSE(s.headerImage);
    EXPECT_EQ(s.bodyImageRepeat, -1);
    EXPECT_TRUE(s.showHeaderImage && s.showBackgroundImage);
    EXPECT_EQ(s.fontFamily, "default");
    EXPECT_EQ(s.bodyFontSize, 0);
    EXPECT_EQ(s.buttonFontSize, 0.0f);
    EXPECT_EQ(TwUtilities::getHexColor(s.bodyBackgroundColor),
              nightfall->value("defaultbackgroundcolor").value_or("").Upper());
    // These numbers are Nightfall's thumbnail geometry under the site's default size choice.
    EXPECT_EQ(std::make_tuple(s.thumbnailWidth, s.thumbnailHeight, s.numberOfTableColumns),
              std::make_tuple(180, 120, 5));

    const struct {
        TwThemeValues values;
        int choice;
        int width, height, columns;
    } cases[] = {
        {{{"thumbnailwidth", "100"}, {"thumbnailheight", "80"}, {"thumbnailcolumns", "5"}}, 0, 100, 80, 5},
        {{{"thumbnailwidth", "100"}, {"thumbnailcolumns", "5"}}, 1, 66, 66, 7},
        {{{"thumbnailwidth", "100"}, {"thumbnailcolumns", "5"}}, 2, 150, 150, 3},
        {{}, 0, 100, 100, 5},
        {{{"thumbnailwidth", "1"}, {"thumbnailcolumns", "5"}}, 1, 66, 66, 7},  // too small to scale
        {{{"thumbnailwidth", "0"}, {"thumbnailcolumns", "5"}}, 2, 150, 150, 3},
    };
    for (const auto& c : cases) {
        TwSiteSettings site;
        site.thumbnailGeniusSize = c.choice;
        // Each case starts from default site settings, so only the size choice and the theme's
        // values affect the result.
        TwApplyThemeThumbnailGeometry(site, TwTheme(c.values));
        EXPECT_EQ(std::make_tuple(site.thumbnailWidth, site.thumbnailHeight, site.numberOfTableColumns),
                  std::make_tuple(c.width, c.height, c.columns))
            << c.choice;
    }
}

}  // namespace
