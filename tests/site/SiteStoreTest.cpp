/*
 * Tests how the site list is written to sites.xml and read back through TwSiteSerializer and the
 * fixture's collection. everyFieldSet builds a site with every stored field away from its default,
 * so a save and reload can be compared field by field. readOne feeds a single stored key into a
 * new site to show how each value is parsed, clamped or refused. Other tests cover setting keys
 * one at a time by name, damaged or missing files, a save cut short by a file-size limit, and
 * reading the saved file with Python's plistlib.
 */
#include "SiteTestFixture.h"

#include "TwRtf.h"
#include "TwSiteFolder.h"
#include "TwSiteSerializer.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

using SiteStore = SiteFixture;

// Scales 0–255 channel values to the 0–1 components that TwColor holds, fully opaque: rgb(255, 0,
// 0) gives {1, 0, 0, 1}.
TwColor rgb(int r, int g, int b) { return TwColor{r / 255.0, g / 255.0, b / 255.0, 1.0}; }

// Wraps each string as a plist string value inside a plist array.
TwPlistValue stringList(std::initializer_list<std::string> items) {
    TwPlistValue list = TwPlistValue::array();
    for (const std::string& item : items) list.append(TwPlistValue::string(item));
    return list;
}

// A site whose every stored field differs from its default.
std::shared_ptr<TwSite> everyFieldSet(const std::string& png1, const std::string& png2) {
    auto site = std::make_shared<TwSite>("Field Trip");
    TwSiteSettings& s = site->settings();
    // The output folder and saved files are placed inside this site's own folder because loading
    // drops records that point anywhere else, and the round trip would then lose them.
    const std::string folder = TwSiteFolderForName("Field Trip").string();
    s.outputDir = wxString::FromUTF8(folder + "/");
    s.themeName = "Nightfall";
    s.page1FileName = "home.htm";
    s.page2FileName = "pics.html";
    s.page3FileName = "mail-me.html";
    s.page4FileName = "who_am_i.html";
    s.page1Title = "Start";
    s.page2Title = "Pictures";
    s.page3Title = "Write";
    // A UTF-8 title, and text containing & and <, check that encoding and escaping survive the
    // round trip.
    s.page4Title = wxString::FromUTF8("\xC3\x9C" "ber");
    s.tagLine = "Tag & <line>";
    s.imageEffect = "Sepia";
    s.footer = "Foot";
    s.fontFamily = "Georgia, serif";
    s.title = "Trip";
    s.author = "Ann";
    s.copyright = "(c) Ann";
    s.signature = "A.";
    s.contactinfo = "line 1\n\tline 2";
    s.page3Widget = "<b>three</b>";
    s.page4Widget = "<i>four</i>";
    s.page1ImageName = "First thumbnail";
    s.page2ImageName = "two.png";
    s.page3ImageName = "Theme Default";
    s.page4ImageName = "four.png";
    // "Dark" is kept on load only because SiteStoreWithStyles creates a Dark style folder; an
    // unknown style reads back as Default.
    s.colorBoxTheme = "Dark";
    s.logoText = "LOGO";
    s.favImageName = "fav.png";
    s.logoTextAlignment = "left";
    s.bkImageName = "bk.png";
    s.favIconName = "icon.png";
    s.headerImageName = "header.png";
    s.buttonFontColor = rgb(255, 0, 0);
    s.bodyBackgroundColor = rgb(0, 128, 255);
    // Each channel differs, so a swapped or shortened hex form would not compare equal.
    s.bodyFontColor = rgb(0x12, 0x34, 0x56);
    int n = 0;
    for (auto* block : {&s.page1Block1, &s.page1Block2, &s.page2Block1, &s.page2Block2, &s.page3Block1,
                        &s.page3Block2, &s.page4Block1, &s.page4Block2})
        *block = TwPlainTextToRtf("block " + std::to_string(++n));
    s.headerImage = png1;
    s.page1Image = png2;
    s.page2Image = png1;
    s.page3Image = png2;
    s.page4Image = png1;
    s.bkImage = png2;
    s.favIcon = png1;
    s.saveInfo = TwPlistValue::dictionary();
    s.saveInfo.set("savedHTMLFiles", stringList({folder + "/home.htm", folder + "/pics.html"}));
    s.saveInfo.set("fullSizeEffect", "Sepia");
    TwPlistValue used = TwPlistValue::dictionary();
    used.set("outputSizeOption", "4");
    // saveInfo holds the export settings that were last used, stored as strings, unlike
    // fullSizeExportSettings below, which has typed fields.
    s.saveInfo.set("savedThumbnailExportSettings", used);
    s.fullSizeExportSettings.outputSizeOption = 4;
    s.fullSizeExportSettings.customSizeWidth = 800.5f;
    s.fullSizeExportSettings.retainAspect = false;
    s.fullSizeExportSettings.outputFileType = 4;
    s.fullSizeExportSettings.jpgCompressionFactor = 0.75f;
    s.fullSizeExportSettings.name = "Full size";
    s.fullSizeExportSettings.renamePrefix = "photo";
    s.thumbnailWidth = 120;
    s.thumbnailHeight = 90;
    s.numberOfTableRows = 3;
    s.numberOfTableColumns = 4;
    s.popUpImages = false;
    s.uploadFullSizeImages = false;
    // Zero page 1 thumbnail rows is within range, whereas table rows must be at least 1.
    s.Page1thumbRows = 0;
    s.genuisSizeIndex = 5;
    s.page1Layout = s.page2Layout = s.page3Layout = s.page4Layout = 1;
    s.showPage1 = s.showPage2 = false;
    s.showPage3 = s.showPage4 = true;
    s.page4ImageorWidget = s.page1showThumbnails = s.page1linktoGallery = s.page3ImageorWidget = false;
    s.bodyFontSize = 14;
    s.bodyImageRepeat = 3;
    s.buttonFontSize = 1.5f;
    s.showHeaderImage = s.showBackgroundImage = false;
    s.thumbnailGeniusSize = 2;
    s.pageOneImageOption = 2;
    s.pageThreeImageOption = 0;
    s.pageFourImageOption = 2;
    site->setSkybinUserName("ann@example.com");
    site->setSkybinURLSlug("http://127.0.0.1:8787/sites/trip/");
    site->setSlug(42);
    site->setPublishTo("sftp://ann@example.org/www/");
    // The unsorted order checks that the list order is kept; a.jpg gets an empty caption, which
    // differs from having no caption.
    site->setAllImages({"b.jpg", "a.jpg", "c.jpg"});
    site->setImageCaptions(std::map<wxString, wxString>{{"a.jpg", ""}, {"b.jpg", "Bee"}});
    return site;
}

class SiteStoreWithStyles : public SiteStore {
protected:
    // Creates Default and Dark pop-up styles under themes/colorbox and points TwResources at them
    // before the base fixture starts.
    void SetUp() override {
        // A resources folder with a second pop-up viewer style.
        for (const char* style : {"Default", "Dark"}) fs::create_directories(m_resources / "themes/colorbox" / style);
        TwResources::setFolder(m_resources.path());
        SiteStore::SetUp();
    }
    // Reverses SetUp: the base fixture ends first, then the resources folder is cleared.
    void TearDown() override {
        SiteStore::TearDown();
        TwResources::setFolder({});
    }
    TempDir m_resources{"folioset-resources"};
};

TEST_F(SiteStoreWithStyles, EveryFieldSurvivesSaveAndLoad) {
    const std::string png1 = pngOf(4, 3, 10);
    const std::string png2 = pngOf(2, 5, 200);
    sites().addObject(everyFieldSet(png1, png2));
    sites().addObject(std::make_shared<TwSite>("Second"));
    ASSERT_TRUE(sites().saveXMLFile());

    const auto loaded = reloaded();
    ASSERT_EQ(loaded->count(), 2u);
    const TwSite& site = *loaded->getObjectByIndex(0);
    // Both sides go through the same writer, so equal dictionaries show that every written field
    // was read back into the loaded site.
    EXPECT_EQ(TwSiteSerializer::newDictionaryFromSite(site),
              TwSiteSerializer::newDictionaryFromSite(*sites().getObjectByIndex(0)));
    // A few fields read directly, so that the comparison above cannot hide a
    // field that is neither written nor read.
    const TwSiteSettings& s = site.settings();
    EXPECT_EQ(site.images(), (std::vector<wxString>{"b.jpg", "a.jpg", "c.jpg"}));
    EXPECT_EQ(site.getCaptionOrFileNameForImageName("a.jpg"), "");
    EXPECT_EQ(site.slug(), 42);
    EXPECT_EQ(site.publishTo(), "sftp://ann@example.org/www/");
    EXPECT_EQ(s.page4Title, wxString::FromUTF8("\xC3\x9C" "ber"));
    EXPECT_EQ(s.bodyFontColor, rgb(0x12, 0x34, 0x56));
    EXPECT_FLOAT_EQ(s.buttonFontSize, 1.5f);
    EXPECT_EQ(s.colorBoxTheme, "Dark");
    EXPECT_EQ(s.favIcon, png1);
    EXPECT_EQ(s.page1Image, png2);
    EXPECT_EQ(s.page4Block2, TwPlainTextToRtf("block 8"));
    EXPECT_EQ(s.saveInfo.get("savedHTMLFiles").size(), 2u);
    EXPECT_EQ(s.Page1thumbRows, 0);
    EXPECT_TRUE(s.showPage4);
    EXPECT_FALSE(s.page1linktoGallery);
    // The output folder comes back unchanged only because it lies inside the site's own folder.
    EXPECT_EQ(s.outputDir, sites().getObjectByIndex(0)->settings().outputDir);
    EXPECT_TRUE(s.fullSizeExportSettings.sameDictionaryFields(
        sites().getObjectByIndex(0)->settings().fullSizeExportSettings));
    EXPECT_EQ(s.fullSizeExportSettings.outputSizeOption, 4);
    EXPECT_EQ(s.fullSizeExportSettings.renamePrefix, "photo");

    // The stored kinds: numbers and flags as text, page 1 rows as an integer.
    const TwPlistValue dictionary = TwSiteSerializer::newDictionaryFromSite(site);
    // 1.5 is written with six decimals, rgb(0x12, 0x34, 0x56) as upper-case hex without a prefix,
    // and photos as a dictionary keyed image1, image2 and so on in list order, so image1 is b.jpg.
    EXPECT_EQ(dictionary.get("buttonFontSize").asString(), "1.500000");
    EXPECT_EQ(dictionary.get("bodyFontColor").asString(), "123456");
    EXPECT_EQ(dictionary.get("buttonFontColor").asString(), "FF0000");
    EXPECT_EQ(dictionary.get("showPage3").asString(), "1");
    EXPECT_EQ(dictionary.get("page1thumbnailRows").type(), TwPlistValue::Type::Integer);
    EXPECT_EQ(dictionary.get("images").get("image1").asString(), "b.jpg");
}

TEST_F(SiteStore, EveryKeyAbsentGivesTheDefaults) {
    // One empty dictionary in the array: a site with no keys at all.
    writeFile(sitesFile(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><dict/></array></plist>\n");
    ASSERT_TRUE(sites().loadXMLFile());
    ASSERT_EQ(sites().count(), 1u);
    const TwSite& loaded = *sites().getObjectByIndex(0);
    TwSite fresh;
    fresh.settings().favIcon.reset();  // a stored site keeps the icon it was stored with
    // The dictionaries must match that of a fresh site, so every absent key falls back to the
    // default that a new site takes.
    EXPECT_EQ(TwSiteSerializer::newDictionaryFromSite(loaded),
              TwSiteSerializer::newDictionaryFromSite(fresh));
    const TwSiteSettings& s = loaded.settings();
    EXPECT_EQ(loaded.name(), "Untitled Site");
    EXPECT_TRUE(s.showPage1);
    EXPECT_FALSE(s.showPage3);
    EXPECT_EQ(s.thumbnailWidth, 150);
    EXPECT_EQ(s.numberOfTableRows, 7);
    EXPECT_EQ(s.pageOneImageOption, 1);
    EXPECT_TRUE(s.popUpImages);
    EXPECT_EQ(s.page1FileName, "index.html");
    // With no stored body font colour, the optional colour stays unset.
    EXPECT_FALSE(s.bodyFontColor);
    EXPECT_FALSE(loaded.settings().favIcon);
    // No server binding: the key is not written at all.
    EXPECT_EQ(loaded.publishTo(), "");
    EXPECT_FALSE(TwSiteSerializer::newDictionaryFromSite(loaded).find("publishTo"));
}

TEST_F(SiteStore, ARemovedIconStaysRemoved) {
    // A new site starts with the theme's icon. The cleared icon must stay cleared through save and
    // load instead of being refilled from the theme, while the second site keeps the icon it was
    // saved with.
    auto site = std::make_shared<TwSite>("No Icon");
    ASSERT_TRUE(site->settings().favIcon);
    site->settings().favIcon.reset();
    sites().addObject(site);
    sites().addObject(std::make_shared<TwSite>("With Icon"));
    ASSERT_TRUE(sites().saveXMLFile());
    const auto loaded = reloaded();
    EXPECT_FALSE(loaded->getObjectByIndex(0)->settings().favIcon);
    EXPECT_EQ(loaded->getObjectByIndex(1)->settings().favIcon,
              sites().getObjectByIndex(1)->settings().favIcon);
}

// One stored value read back into a new site.
TwSite readOne(const std::string& key, const TwPlistValue& value) {
    TwPlistValue dictionary = TwPlistValue::dictionary();
    // The name is set first so the site has one; when key is galleryName itself, the value under
    // test replaces it.
    dictionary.set("galleryName", "Reader");
    dictionary.set(key, value);
    TwSite site;
    TwSiteSerializer::setSiteFromDictionary(dictionary, site);
    return site;
}

TEST_F(SiteStore, ReadingRulesAndRanges) {
    using V = TwPlistValue;
    const auto s = [](const char* text) { return V::string(std::string(text)); };
    struct IntCase {
        const char* key;
        V value;
        // A pointer to an int member, so one loop can check many different fields.
        int TwSiteSettings::*field;
        int expected;
    };
    // Integers are read from their leading digits after spaces ("  12abc" gives 12) and then held
    // to each field's range: table rows at least 1, columns at most 10000, thumbnail sizes reset
    // to 150 when not positive and capped at 2000, page 1 rows at least 0. Some options fall back
    // instead of clamping: pageOneImageOption 7 gives 1 and bodyImageRepeat 9 gives -1. A real 2.0
    // reads as 2.
    const IntCase ints[] = {
        {"numberOfTableRows", s("  12abc"), &TwSiteSettings::numberOfTableRows, 12},
        {"numberOfTableRows", s("-3"), &TwSiteSettings::numberOfTableRows, 1},
        {"numberOfTableRows", s("zero"), &TwSiteSettings::numberOfTableRows, 1},
        {"numberOfTableColumns", V::integer(99999), &TwSiteSettings::numberOfTableColumns, 10000},
        {"thumbnailWidth", s("0"), &TwSiteSettings::thumbnailWidth, 150},
        {"thumbnailHeight", s("-40"), &TwSiteSettings::thumbnailHeight, 150},
        {"thumbnailWidth", s("99999999999999"), &TwSiteSettings::thumbnailWidth, 2000},
        {"page1thumbnailRows", s("-1"), &TwSiteSettings::Page1thumbRows, 0},
        {"page1thumbnailRows", V::integer(3), &TwSiteSettings::Page1thumbRows, 3},
        {"pageOneImageOption", s("7"), &TwSiteSettings::pageOneImageOption, 1},
        {"pageFourImageOption", V::real(2.0), &TwSiteSettings::pageFourImageOption, 2},
        {"bodyImageRepeat", s("9"), &TwSiteSettings::bodyImageRepeat, -1},
        {"page3Layout", s("1"), &TwSiteSettings::page3Layout, 1},
        {"thumbnailGeniusSize", s("2"), &TwSiteSettings::thumbnailGeniusSize, 2},
        {"bodyFontSize", s("-50"), &TwSiteSettings::bodyFontSize, -1},
        // Wrong kinds leave the default.
        {"numberOfTableRows", V::data("12"), &TwSiteSettings::numberOfTableRows, 7},
        {"thumbnailWidth", V::dictionary(), &TwSiteSettings::thumbnailWidth, 150},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(readOne(c.key, c.value).settings().*c.field, c.expected) << c.key << " " << c.value.asString();

    struct FlagCase {
        const char* key;
        V value;
        bool TwSiteSettings::*field;
        bool expected;
    };
    // "YES" and "true" read as true and "NO" as false; numeric text counts when non-zero, so "
    // +0002" is true and "000" false. A native boolean is taken as it is, and an array leaves the
    // default.
    const FlagCase flags[] = {
        {"showPage3", s("YES"), &TwSiteSettings::showPage3, true},
        {"showPage3", s(" +0002"), &TwSiteSettings::showPage3, true},
        {"showPage3", s("true"), &TwSiteSettings::showPage3, true},
        {"showPage1", s("NO"), &TwSiteSettings::showPage1, false},
        {"showPage1", s("000"), &TwSiteSettings::showPage1, false},
        {"popUpImages", V::boolean(false), &TwSiteSettings::popUpImages, false},
        {"bestQualityPhotos", s("YES"), &TwSiteSettings::bestQualityPhotos, true},
        {"authorCopyrightInPhotos", V::boolean(true), &TwSiteSettings::authorCopyrightInPhotos, true},
        // These read the integer value: "YES" is 0.
        {"showHeaderImage", s("YES"), &TwSiteSettings::showHeaderImage, false},
        {"page1linktoGallery", s("0"), &TwSiteSettings::page1linktoGallery, false},
        {"page3ImageorWidget", s("1"), &TwSiteSettings::page3ImageorWidget, true},
        {"showPage2", V::array(), &TwSiteSettings::showPage2, true},
    };
    for (const FlagCase& c : flags)
        EXPECT_EQ(readOne(c.key, c.value).settings().*c.field, c.expected) << c.key << " " << c.value.asString();

    // The float reader stops at the first character that is not part of a number, so " 0.75em"
    // gives 0.75, while "nan" reads as 0.
    EXPECT_FLOAT_EQ(readOne("buttonFontSize", s("1.500000")).settings().buttonFontSize, 1.5f);
    EXPECT_FLOAT_EQ(readOne("buttonFontSize", s(" 0.75em")).settings().buttonFontSize, 0.75f);
    EXPECT_FLOAT_EQ(readOne("buttonFontSize", s("nan")).settings().buttonFontSize, 0.0f);
    EXPECT_EQ(readOne("bodyFontColor", s("FF0000")).settings().bodyFontColor, rgb(255, 0, 0));
    // A colour must be hex text; an integer leaves it unset.
    EXPECT_FALSE(readOne("bodyFontColor", V::integer(5)).settings().bodyFontColor);

    struct TextCase {
        const char* key;
        const char* stored;
        wxString TwSiteSettings::*field;
        const char* expected;
    };
    // Page file names that contain folders, are empty or end in .php fall back to each page's
    // default, while photos.htm is kept. A style name that is a path, empty or not among the
    // resource folders becomes Default. "/" is outside the site's folder, so outputDir is cleared.
    const TextCase texts[] = {
        {"page1FileName", "../../evil.html", &TwSiteSettings::page1FileName, "index.html"},
        {"page2FileName", "photos.htm", &TwSiteSettings::page2FileName, "photos.htm"},
        {"page3FileName", "contact.php", &TwSiteSettings::page3FileName, "contact.html"},
        {"page4FileName", "", &TwSiteSettings::page4FileName, "about.html"},
        {"colorBoxTheme", "../../../etc", &TwSiteSettings::colorBoxTheme, "Default"},
        {"colorBoxTheme", "", &TwSiteSettings::colorBoxTheme, "Default"},
        {"colorBoxTheme", "Nope", &TwSiteSettings::colorBoxTheme, "Default"},
        {"title", "", &TwSiteSettings::title, ""},
        {"outputDir", "/", &TwSiteSettings::outputDir, ""},
    };
    for (const TextCase& c : texts)
        EXPECT_EQ(readOne(c.key, s(c.stored)).settings().*c.field, c.expected) << c.key << " " << c.stored;
    // A non-string title is converted to its text form.
    EXPECT_EQ(readOne("title", V::integer(12)).settings().title, "12");

    // Names: cleaned, never empty.
    EXPECT_EQ(readOne("galleryName", s("  a/b*  ")).name(), "ab");
    EXPECT_EQ(readOne("galleryName", s("..")).name(), "Untitled Site");
    EXPECT_EQ(readOne("galleryName", V::dictionary()).name(), "Untitled Site");

    // Photos in the order of their numbers; names with folders are dropped.
    V images = V::dictionary();
    images.set("image10", "ten.jpg");
    images.set("image2", "two.jpg");
    images.set("image1", "one.jpg");
    images.set("image3", "../../etc/passwd");
    images.set("image4", V::integer(4));
    images.set("imageX", "x.jpg");
    images.set("image11", "two.jpg");
    // image10 comes after image2 because keys are ordered by their number, not as text. image3 (a
    // path), image4 (not a string) and imageX (no number) are dropped, and image11 repeats
    // two.jpg, so it is dropped as well.
    EXPECT_EQ(readOne("images", images).images(), (std::vector<wxString>{"one.jpg", "two.jpg", "ten.jpg"}));

    // An image that does not decode leaves the field unset; other formats become PNG.
    EXPECT_FALSE(readOne("bkImage", V::data("\x89PNG\r\n\x1a\nbroken")).settings().bkImage);
    // PNG bytes stored as a string rather than as data are refused.
    EXPECT_FALSE(readOne("bkImage", V::string(pngOf(2, 2, 0))).settings().bkImage);
    const auto jpeg = TwEncodeImage(TwPlatformImage(vips::VImage::black(3, 3, vips::VImage::option()->set("bands", 3))),
                                    TwImageFileType::JPEG);
    // JPEG data is accepted and converted, so the field ends up holding PNG bytes.
    const TwPngData converted = readOne("headerImage", V::data(*jpeg)).settings().headerImage;
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->substr(1, 3), "PNG");
}

TEST_F(SiteStore, SettingOneValueByItsKey) {
    TwSite site("Setter");
    using K = TwSiteSerializer::KeyKind;
    EXPECT_EQ(TwSiteSerializer::kindOfKey("nope"), K::Unknown);
    EXPECT_EQ(TwSiteSerializer::kindOfKey("images"), K::Structured);
    EXPECT_EQ(TwSiteSerializer::kindOfKey("bkImage"), K::Structured);
    EXPECT_EQ(TwSiteSerializer::kindOfKey("page1Block1"), K::Structured);
    EXPECT_EQ(TwSiteSerializer::kindOfKey("galleryName"), K::Name);
    EXPECT_EQ(TwSiteSerializer::kindOfKey("thumbnailWidth"), K::Value);
    // Structured keys hold lists, images or text blocks that one string cannot express, so
    // setValueForKey returns false for them.
    EXPECT_FALSE(TwSiteSerializer::setValueForKey(site, "images", "x"));

    // Setting by key applies the same rules as loading: "0" resets thumbnailWidth to 150, and a
    // lower-case "yes" turns a flag on.
    EXPECT_TRUE(TwSiteSerializer::setValueForKey(site, "thumbnailWidth", "0"));
    EXPECT_EQ(site.settings().thumbnailWidth, 150);
    EXPECT_TRUE(TwSiteSerializer::setValueForKey(site, "showPage4", "yes"));
    EXPECT_TRUE(site.settings().showPage4);
    EXPECT_TRUE(TwSiteSerializer::setValueForKey(site, "bodyFontColor", "00ff80"));
    // The colour is stored from lower-case hex and given back in upper case.
    EXPECT_EQ(TwSiteSerializer::valueForKey(site, "bodyFontColor"), "00FF80");
    EXPECT_TRUE(TwSiteSerializer::setValueForKey(site, "slug", "17"));
    EXPECT_EQ(site.slug(), 17);
    // An output folder outside the site's own folder is cleared.
    EXPECT_TRUE(TwSiteSerializer::setValueForKey(site, "outputDir", "/etc"));
    EXPECT_EQ(site.settings().outputDir, "");
    // valueForKey returns text even for a key stored as an integer; the default page 1 rows reads
    // "1".
    EXPECT_EQ(TwSiteSerializer::valueForKey(site, "page1thumbnailRows"), "1");
}

TEST_F(SiteStore, BadFilesLoadWhatIsValidAndTheNextSaveIsClean) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    const std::string good =
        "<dict><key>galleryName</key><string>Good</string><key>thumbnailWidth</key><string>90</string></dict>";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<wxString> names;  // none read when empty
    };
    // loadXMLFile returns true only when at least one site was read. Entries that are not
    // dictionaries are skipped, values of the wrong type fall back to defaults (so that entry gets
    // the default name), and a repeated name gets " 2" appended.
    const Case cases[] = {
        {"empty", "", {}},
        {"not XML", "\x01\x02garbage", {}},
        {"XML but not a plist", "<html><body/></html>", {}},
        {"root is a dictionary", head + good + "</plist>", {}},
        {"truncated", head + "<array>" + good, {}},
        {"entries that are not dictionaries",
         head + "<array><string>x</string>" + good + "<integer>3</integer><array/></array></plist>", {"Good"}},
        {"values of the wrong type",
         head + "<array><dict><key>galleryName</key><dict/><key>images</key><string>a.jpg</string>"
                "<key>showPage1</key><data>AAAA</data><key>imageCaptions</key><array/>"
                "<key>saveInfo</key><string>x</string><key>favIcon</key><string>x</string></dict>" +
             good + "</array></plist>",
         {"Untitled Site", "Good"}},
        {"two sites of the same name", head + "<array>" + good + good + "</array></plist>", {"Good", "Good 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed load keeps the sites already in memory, as the end of this test shows, so each
        // case starts from an empty collection.
        sites().removeAllObjects();
        writeFile(sitesFile(), c.bytes);
        const bool read = sites().loadXMLFile();
        EXPECT_EQ(read, !c.names.empty());
        std::vector<wxString> names;
        for (const auto& site : sites().objects()) names.push_back(site->name());
        EXPECT_EQ(names, c.names);
        if (c.names.empty()) continue;
        EXPECT_EQ(sites().getSiteByName("Good")->settings().thumbnailWidth, 90);
        // Saving after a partial load writes only the sites that were read, as a well-formed array
        // with one entry for each.
        ASSERT_TRUE(sites().saveXMLFile());
        const auto clean = TwPlistReadFile(sitesFile());
        ASSERT_TRUE(clean && clean->isArray());
        EXPECT_EQ(clean->size(), c.names.size());
    }
    // A missing file changes nothing.
    fs::remove(sitesFile());
    // The two sites from the last case stay in place.
    EXPECT_FALSE(sites().loadXMLFile());
    EXPECT_EQ(sites().count(), 2u);
}

TEST_F(SiteStore, SavingCreatesTheDataFolder) {
    const fs::path folder = m_data.path() / "not" / "yet";
    sites().setSaveDir(TwPathToString(folder));
    sites().addObject(std::make_shared<TwSite>("My Site"));
    ASSERT_TRUE(sites().saveXMLFile());
    EXPECT_TRUE(fs::is_regular_file(folder / "sites.xml"));
}

// A writer that stops part-way: the file size limit makes the write fail
// after its first bytes (also for root).
class FileSizeLimit {
public:
    // Lowers only the soft file-size limit, leaving the hard limit as it was so the old value can
    // be set back. SIGXFSZ is ignored because its default action ends the process; with it
    // ignored, a write past the limit fails with an error instead. The destructor restores both
    // the limit and the handler.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST_F(SiteStore, AFailedSaveLeavesThePreviousFileReadable) {
    sites().addObject(std::make_shared<TwSite>("Kept"));
    ASSERT_TRUE(sites().saveXMLFile());
    const std::string before = readFile(sitesFile());

    auto big = std::make_shared<TwSite>("Big");
    // One 200000-byte image goes well past the limit set below, which is the old file's size plus
    // 4096 bytes.
    big->settings().bkImage = std::string(200000, 'x');  // makes the file larger than the limit
    sites().addObject(big);
    {
        // The limit lives only in this block, so the reads and checks after it run without it.
        const FileSizeLimit limit(static_cast<rlim_t>(before.size() + 4096));
        std::string error;
        // The save must fail and report its reason through error.
        EXPECT_FALSE(sites().saveXMLFile(&error));
        EXPECT_FALSE(error.empty());
    }
    // The old file is untouched and nothing partial is left beside it, since only directories and
    // sites.xml may remain. Big is still in memory, but reloading finds only Kept.
    EXPECT_EQ(readFile(sitesFile()), before);
    for (const auto& entry : fs::directory_iterator(sitesFile().parent_path()))
        EXPECT_TRUE(entry.is_directory() || entry.path() == sitesFile()) << "left behind: " << entry.path();
    const auto loaded = reloaded();
    ASSERT_EQ(loaded->count(), 1u);
    EXPECT_EQ(loaded->getObjectByIndex(0)->name(), "Kept");

    // A target that cannot be replaced (a folder in its place) fails too.
    TempDir other;
    // A non-empty directory named sites.xml cannot be replaced by a file; the save fails and
    // leaves the directory as it was.
    fs::create_directories(other / "sites.xml" / "inside");
    sites().setSaveDir(TwPathToString(other.path()));
    EXPECT_FALSE(sites().saveXMLFile());
    EXPECT_TRUE(fs::is_directory(other / "sites.xml" / "inside"));
}

TEST_F(SiteStore, PythonPlistlibReadsOurFile) {
    // The name holds XML special characters and quotes; the tag line holds control characters that
    // XML 1.0 cannot carry, plus a tab, which it can.
    auto site = std::make_shared<TwSite>(wxString::FromUTF8("Caf\xC3\xA9 <&> \"Site\""));
    site->settings().tagLine = wxString::FromUTF8("ctrl\x01\x07 chars\ttab");
    site->settings().bkImage = pngOf(2, 2, 50);
    site->settings().buttonFontSize = 2.5f;
    site->setAllImages({"one.jpg", "two.jpg"});
    sites().addObject(site);
    ASSERT_TRUE(sites().saveXMLFile());

    // Prints the values joined by |. The expected line shows the control characters dropped, the
    // tab kept, the float as "2.500000", page 1 rows as 1, the image data starting with PNG, and
    // showPage3 as 0.
    const std::string script =
        "import plistlib,sys\n"
        "sites = plistlib.load(open(sys.argv[1], 'rb'))\n"
        "s = sites[0]\n"
        "print(len(sites), s['galleryName'], s['tagLine'], s['buttonFontSize'], s['page1thumbnailRows'],\n"
        "      s['images']['image2'], s['bkImage'][1:4].decode(), s['showPage3'], sep='|')\n";
    writeFile(m_data.path() / "check.py", script);
    // Runs python3 as found by the shell on the search path, with the script and the saved file as
    // arguments.
    const std::string command =
        "python3 '" + (m_data.path() / "check.py").string() + "' '" + sitesFile().string() + "'";
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    // A null pipe from popen ends the test here.
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) output += buffer;
    EXPECT_EQ(output, "1|Caf\xC3\xA9 <&> \"Site\"|ctrl chars\ttab|2.500000|1|two.jpg|PNG|0\n");
}

}  // namespace
