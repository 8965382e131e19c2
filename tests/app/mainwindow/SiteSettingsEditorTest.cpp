// The site settings editor without a display: its fixed choices, the rules
// of its controls and what Apply and Cancel leave in the site.
#include "LibraryFixtures.h"
#include "ScriptedServices.h"
#include "TestSupport.h"
#include "TwDataFolder.h"
#include "TwEffectDictionary.h"
#include "TwEffectPreview.h"
#include "TwImageEncoder.h"
#include "TwPlist.h"
#include "TwResources.h"
#include "TwRtf.h"
#include "TwSettingsChoices.h"
#include "TwSiteCollection.h"
#include "TwSitePreview.h"
#include "TwSiteSettingsPanelController.h"
#include "TwTextMarkup.h"
#include "TwThemeDictionary.h"
#include "TwUtilities.h"
#include "TwVipsRuntime.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
namespace choices = TwSettingsChoices;
using Area = TwSiteSettingsPanelController::TextArea;
using Picture = TwSiteSettingsPanelController::Picture;

namespace {

// Tests the settings editor without a display, in two layers. The free helpers in
// TwSettingsChoices and the markup wrapper are checked as pure functions from stored values to
// pop-up items, labels and text, and back again. A fixture then drives
// TwSiteSettingsPanelController over a singleton site collection, scripted services and a scripted
// picker. open copies the site's settings into a draft, setters and edit change only that draft,
// apply writes it into the site and saves the collection, and cancel drops it except for the
// chosen tab. The preview tests render in the background, so they pump events until the renderer
// reports idle.
TEST(SettingsChoicesTest, PopUpsMapToTheirSettingsAndBack) {
    // Each row gives a stored size, the pop-up item it shows and what that item writes back: 12
    // shows item 4 and writes 12, while 0, -1, 8 and 19 all show item 0, which writes -1.
    struct Row { int stored; int item; int written; };
    for (const Row& row : {Row{0, 0, -1}, Row{-1, 0, -1}, Row{9, 1, 9}, Row{12, 4, 12}, Row{18, 10, 18}, Row{19, 0, -1},
                           Row{8, 0, -1}}) {
        EXPECT_EQ(choices::bodyFontSizeItem(row.stored), row.item) << row.stored;
        EXPECT_EQ(choices::bodyFontSizeForItem(row.item), row.written) << row.stored;
    }
    // Eleven items: item 0 plus one item per size from 9 (item 1) to 18 (item 10), so item 4 reads
    // 12px.
    EXPECT_EQ(choices::bodyFontSizes().size(), 11u);
    EXPECT_EQ(choices::bodyFontSizes()[4], "Body, 12px");

    struct Size { float stored; int item; };
    // 3.0 matches no item and shows item 0; only rows with a nonzero item are checked in both
    // directions, because item 0 writes 0.0 rather than the stored value.
    for (const Size& row : {Size{0.0f, 0}, Size{0.5f, 1}, Size{0.75f, 2}, Size{1.0f, 3}, Size{2.5f, 6}, Size{3.0f, 0}}) {
        EXPECT_EQ(choices::buttonSizeItem(row.stored), row.item) << row.stored;
        if (row.item) {
            EXPECT_EQ(choices::buttonSizeForItem(row.item), row.stored);
        }
    }
    EXPECT_EQ(choices::buttonSizeForItem(0), 0.0f);

    // Placement items are the stored repeat plus one, so repeat -1 is item 0 and repeat 3 is item
    // 4.
    for (int repeat = -1; repeat <= 3; ++repeat) {
        EXPECT_EQ(choices::backgroundPlacementItem(repeat), repeat + 1);
        EXPECT_EQ(choices::bodyImageRepeatForItem(repeat + 1), repeat);
    }
    EXPECT_EQ(choices::backgroundPlacementItem(7), 0);  // unknown: the first item, nothing said

    // Each row gives a stored family, the item it selects and the list length: "default" and ""
    // select item 0, "georgia" selects item 5 without lengthening the list, and a family not on
    // the list is appended as one extra item, which is then selected.
    struct Font { const char* family; int selected; std::size_t count; };
    const std::size_t fixed = choices::fontFamilies().size();
    for (const Font& row : {Font{"default", 0, fixed}, Font{"georgia", 5, fixed}, Font{"", 0, fixed},
                            Font{"Helvetica", static_cast<int>(fixed), fixed + 1}}) {
        int selected = -1;
        const auto items = choices::fontItemsFor(row.family, &selected);
        EXPECT_EQ(selected, row.selected) << row.family;
        EXPECT_EQ(items.size(), row.count) << row.family;
    }
    int selected = -1;
    // The appended item keeps the stored family exactly as it was spelled.
    EXPECT_EQ(choices::fontItemsFor("Helvetica", &selected).back(), "Helvetica");
}

TEST(SettingsChoicesTest, NumbersTitlesAndTabLabels) {
    struct Number { const char* text; int minimum; int maximum; int committed; };
    // Each row gives typed text, a minimum, a maximum and the committed value, which is clamped
    // into the range: "0" commits 1 and "20000" commits 10000. Empty text, "abc" and "-5" commit
    // the minimum, a number too long for an int commits the maximum, and " 7x" commits its leading
    // digits, 7.
    for (const Number& row : {Number{"15", 1, 10000, 15}, Number{"0", 1, 10000, 1}, Number{"20000", 1, 10000, 10000},
                              Number{"", 1, 10000, 1}, Number{"abc", 0, 1000, 0}, Number{"-5", 0, 1000, 0},
                              Number{"99999999999999999999", 1, 10000, 10000}, Number{" 7x", 0, 1000, 7}})
        EXPECT_EQ(choices::committedNumber(row.text, row.minimum, row.maximum), row.committed) << row.text;

    // Clipping counts characters rather than bytes: five characters of the UTF-8 text keep "Über "
    // with the Ü whole.
    EXPECT_EQ(choices::clipTitle("Twenty characters!!!", 12), "Twenty chara");
    EXPECT_EQ(choices::clipTitle("Short", 12), "Short");
    EXPECT_EQ(choices::clipTitle(wxString::FromUTF8("Über alles über"), 5), wxString::FromUTF8("Über "));
    // Tab labels keep up to ten characters; longer titles are cut to ten and given "...", so an
    // eleven-character title already becomes "Eleven cha...".
    EXPECT_EQ(choices::tabLabel("Twenty chara"), "Twenty cha...");
    EXPECT_EQ(choices::tabLabel("Ten chars!"), "Ten chars!");
    EXPECT_EQ(choices::tabLabel("Eleven char"), "Eleven cha...");

    // The icon name is the effect name in lower case inside thumbnail_*.png; an empty or unknown
    // effect falls back to the "none" icon.
    EXPECT_EQ(choices::effectIconName("Sepia"), "thumbnail_sepia.png");
    EXPECT_EQ(choices::effectIconName(""), "thumbnail_none.png");
    EXPECT_EQ(choices::effectIconName("Unknown"), "thumbnail_none.png");
}

TEST(TextMarkupTest, WrapsTheSelectionAndSelectsItAgain) {
    const auto& buttons = TwMarkupButtons();
    const auto& tags = TwMarkupTagChoices();
    // Each row wraps "the bold word" and expects the new text plus a selection still covering the
    // original characters. For example, <b> around 4..8 shifts both ends by the three characters
    // of "<b>", giving 7..11, and the centred div adds 33 characters, giving 37..41.
    struct Row { const TwMarkupTag& tag; long from; long to; const char* text; long start; long end; };
    const Row rows[] = {
        {buttons[1], 4, 8, "the <b>bold</b> word", 7, 11},
        {buttons[0], 8, 4, "the <i>bold</i> word", 7, 11},                      // reversed selection
        {buttons[2], 0, 0, "<a href=\"\"></a>the bold word", 11, 11},           // nothing selected
        {buttons[4], 4, 8, "the <div style=\"text-align: center;\">bold</div> word", 37, 41},
        {tags[6], 4, 8, "the \n<ul>\n<li>bold</li>\n</ul>\n word", 14, 18},
        {tags[0], 13, 99, "the bold word<h1></h1>", 17, 17},                   // clamped to the text
    };
    // The reversed row yields the same result as 4..8. With nothing selected, the empty tags go in
    // at 0 and the caret sits 11 characters in, inside the link's quotes. The 13..99 selection is
    // clamped to the text's end at 13, so the caret lands 4 characters later, inside <h1>.
    for (const Row& row : rows) {
        const TwWrappedText wrapped = TwWrapSelection("the bold word", row.from, row.to, row.tag);
        EXPECT_EQ(wrapped.text, row.text);
        EXPECT_EQ(wrapped.selectionStart, row.start) << row.text;
        EXPECT_EQ(wrapped.selectionEnd, row.end) << row.text;
    }
    // The tag pop-up offers nine tags, the last of them being the quote.
    EXPECT_EQ(tags.size(), 9u);
    EXPECT_EQ(tags[8].label, "<q> - Quote");
}

// Records the folder and file types of every request and returns answer; an empty answer makes
// browsePicture report false, as at the end of the picture test.
struct ScriptedPicker : TwImageFilePicker {
    std::optional<fs::path> answer;
    fs::path askedFolder;
    std::vector<wxString> askedTypes;
    std::optional<fs::path> chooseImageFile(const fs::path& folder, const std::vector<wxString>& types) override {
        askedFolder = folder;
        askedTypes = types;
        return answer;
    }
};

class SiteSettingsEditorTest : public ::testing::Test {
protected:
    // Every test starts from fresh theme and effect dictionaries and a new site collection that
    // saves under the application support folder and holds one site, "Trip", on the Tiny theme.
    void SetUp() override {
        ASSERT_TRUE(TwEnsureVips());
        TwThemeDictionary::initializeDictionary();
        TwThemeDictionary::loadThemesFromDirectory(TwResources::path("themes"));
        // Tiny's values fix numbers checked below: maxbuttoncharacters 12 is the title limit,
        // thumbnailwidth 100 and thumbnailcolumns 5 give the default thumbnail geometry, and
        // 112233 fills a missing background colour.
        TwThemeDictionary::addToDictionary(std::make_shared<TwTheme>(TwThemeValues{
            {"displayname", "Tiny"},
            {"themePath", wxString::FromUTF8((data.path() / "tiny").string()) + "/"},
            {"htmlPath", wxString::FromUTF8((data.path() / "tiny" / "html").string()) + "/"},
            {"maxbuttoncharacters", "12"},
            {"thumbnailwidth", "100"},
            {"thumbnailcolumns", "5"},
            {"defaultbackgroundcolor", "112233"},
            {"defaultfontcolor", "445566"},
            {"recommendedimagessizehalfsize", "300"}}));
        TwEffectDictionary::initializeDictionary();
        TwEffectDictionary::loadFromMainBundle("defaulteffects.xml");
        // Releasing before initializing makes each test start with a new collection that holds
        // nothing from an earlier test.
        TwSiteCollection::releaseSingleton();
        TwSiteCollection::initializeSingletonInstance();
        sites().setSaveDir(TwDataFolder::getApplicationSupportDirectoryAsString());
        sites().setSaveFileName(TwSiteCollection::kSaveFileName);
        site = std::make_shared<TwSite>("Trip");
        site->settings().themeName = "Tiny";
        sites().addObject(site);
        // The editor receives the collection, the scripted services and the picker as constructor
        // arguments, so those objects must stay alive until the editor is reset.
        editor = std::make_unique<TwSiteSettingsPanelController>(sites(), scripted, picker);
    }
    void TearDown() override {
        // The editor was built on the singleton collection, so it is reset before the collection
        // is released.
        editor.reset();
        TwSiteCollection::releaseSingleton();
        TwEffectDictionary::destroyDictionary();
        TwThemeDictionary::destroyDictionary();
    }
    static TwSiteCollection& sites() { return *TwSiteCollection::sharedSingleton(); }
    // Writes a width by height, three-band picture of uniform value 90, cast to 8-bit sRGB and
    // encoded as PNG, into the pictures folder and returns its path; the default is 8 by 6.
    fs::path pngFile(const std::string& name, int width = 8, int height = 6) {
        const vips::VImage image = vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)) + 90;
        const auto bytes = TwEncodeImage(TwPlatformImage(image.cast(VIPS_FORMAT_UCHAR).copy(
                                             vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))),
                                         TwImageFileType::PNG);
        const fs::path file = data.path() / "pictures" / name;
        testing_support::writeFile(file, *bytes);
        return file;
    }
    // The site's own settings, as opposed to the editor's draft.
    TwSiteSettings& stored() { return site->settings(); }

    // Declared first so that it outlives the objects declared after it; every picture, photo and
    // saved file in these tests lives under it.
    testing_support::ScopedDataFolder data;
    ScriptedServices scripted;
    ScriptedPicker picker;
    std::shared_ptr<TwSite> site;
    std::unique_ptr<TwSiteSettingsPanelController> editor;
};

TEST_F(SiteSettingsEditorTest, ThumbnailGeometryComesFromTheThemeAndTheSizeChoice) {
    struct Row { const char* width; int choice; int side; int height; int columns; };
    // Each row gives the theme's thumbnail width, the size choice and the stored result. With
    // width 100: choice 0 gives 100 square and 5 columns, choice 1 gives 66 and 7 columns, and
    // choice 2 gives 150 and 3 columns. With width 1, choice 1 still gives 66 and 7 columns,
    // choice 2 gives 1 and 5 columns, and choice 0 gives width 1, height 100 and 5 columns.
    for (const Row& row : {Row{"100", 0, 100, 100, 5}, Row{"100", 1, 66, 66, 7}, Row{"100", 2, 150, 150, 3},
                           Row{"1", 1, 66, 66, 7}, Row{"1", 2, 1, 1, 5}, Row{"1", 0, 1, 100, 5}}) {
        TwThemeValues values = TwThemeDictionary::getDictionaryByTitle("Tiny")->dictionary();
        values["thumbnailwidth"] = row.width;
        // The theme is registered again with its changed width before open, so each opening reads
        // the row's width.
        TwThemeDictionary::addToDictionary(std::make_shared<TwTheme>(values));
        editor->open(*site);
        editor->setThumbnailSizeItem(row.choice);
        ASSERT_TRUE(editor->apply());
        EXPECT_EQ(stored().thumbnailGeniusSize, row.choice);
        EXPECT_EQ(stored().thumbnailWidth, row.side) << row.width << " " << row.choice;
        EXPECT_EQ(stored().thumbnailHeight, row.height) << row.width << " " << row.choice;
        EXPECT_EQ(stored().numberOfTableColumns, row.columns) << row.width << " " << row.choice;
    }
}

TEST_F(SiteSettingsEditorTest, TextBlocksAreWrittenAsRtfOrLeftOutWhenEmpty) {
    // The texts cover RTF's special characters, non-ASCII text and blank lines, and each must come
    // back unchanged through RTF and through a fresh open.
    const wxString texts[] = {"{braces} and \\backslash\\", wxString::FromUTF8("Grüße, 東京 ✓"), "two\nlines\n\nand a gap"};
    for (const wxString& text : texts) {
        editor->open(*site);
        editor->setText(Area::Page1Left, text);
        editor->setText(Area::Page4Text, text);
        ASSERT_TRUE(editor->apply());
        ASSERT_TRUE(stored().page1Block1.has_value());
        EXPECT_EQ(wxString::FromUTF8(TwRtfToPlainText(*stored().page1Block1)), text);
        // Page1Left and Page4Text were given the same text, so their stored RTF blocks must be
        // equal.
        EXPECT_EQ(stored().page1Block1, stored().page4Block1);
        editor->open(*site);
        EXPECT_EQ(editor->text(Area::Page1Left), text);
    }
    // An empty text block is left out altogether, while widgets are stored as plain strings: an
    // empty one as "" and HTML exactly as typed.
    editor->open(*site);
    editor->setText(Area::Page1Left, "");
    editor->setText(Area::Page3Widget, "");
    editor->setText(Area::Page4Widget, "<iframe></iframe>");
    ASSERT_TRUE(editor->apply());
    EXPECT_FALSE(stored().page1Block1.has_value());
    EXPECT_EQ(stored().page3Widget, "");
    EXPECT_EQ(stored().page4Widget, "<iframe></iframe>");
}

TEST_F(SiteSettingsEditorTest, PageImageControlsFollowTheRadioModeAndOption) {
    stored().page1ImageName = "mine.png";
    stored().page3ImageName = "door.png";
    editor->open(*site);
    using C = TwPageImageControls;
    // Page 1's radio runs the other way from page 3's: image mode on page 1 means
    // page1showThumbnails is false. For option 1, page 1 labels "First thumbnail" and page 3
    // labels "Theme Default"; option 2 labels the stored picture name.
    struct Row { int page; bool imageMode; int option; C controls; };
    const Row rows[] = {
        {1, false, 2, C{"", false, false, false, false, true, false}},
        {1, true, 0, C{"", true, true, false, false, false, false}},
        {1, true, 1, C{"First thumbnail", true, false, true, true, false, false}},
        {1, true, 2, C{"mine.png", true, true, true, true, false, false}},
        {3, false, 2, C{"", false, false, false, false, false, true}},
        {3, true, 0, C{"", true, true, false, false, false, false}},
        {3, true, 1, C{"Theme Default", true, true, true, false, false, false}},
        {3, true, 2, C{"door.png", true, true, true, false, false, false}},
    };
    for (const Row& row : rows) {
        // edit changes the draft in place, and pageImageControls reads its result from that draft
        // each time.
        editor->edit([&](TwSiteSettings& s) {
            if (row.page == 1) {
                s.page1showThumbnails = !row.imageMode;
                s.pageOneImageOption = row.option;
            } else {
                s.page3ImageorWidget = row.imageMode;
                s.pageThreeImageOption = row.option;
            }
        });
        EXPECT_EQ(editor->pageImageControls(row.page), row.controls)
            << "page " << row.page << " image " << row.imageMode << " option " << row.option;
    }
}

TEST_F(SiteSettingsEditorTest, ApplyNeedsAPageAndCancelKeepsOnlyTheTab) {
    const wxString title = stored().title;
    editor->open(*site);
    editor->edit([](TwSiteSettings& s) {
        s.title = "Changed";
        s.bestQualityPhotos = true;
        s.authorCopyrightInPhotos = true;
    });
    // With all four pages hidden, apply refuses: one "Oops!" alert, the site's title unchanged, no
    // save file and the editor still open.
    for (int page = 1; page <= 4; ++page) editor->setPageShown(page, false);
    EXPECT_FALSE(editor->apply());
    ASSERT_EQ(scripted.alerts.size(), 1u);
    EXPECT_EQ(scripted.alerts[0].first, "Oops!");
    EXPECT_EQ(stored().title, title);
    EXPECT_FALSE(fs::exists(sites().savePath()));
    EXPECT_TRUE(editor->isOpen());

    // One shown page is enough; a successful apply closes the editor, copies the draft into the
    // site and writes the collection's save file, whose first item carries the new title.
    editor->setPageShown(4, true);
    editor->selectTab(3);
    ASSERT_TRUE(editor->apply());
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(stored().title, "Changed");
    EXPECT_TRUE(stored().bestQualityPhotos);
    EXPECT_TRUE(stored().authorCopyrightInPhotos);
    EXPECT_TRUE(stored().showPage4);
    EXPECT_FALSE(stored().showPage1);
    const auto root = TwPlistReadFile(sites().savePath());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->items().at(0).get("title").asWxString(), "Changed");

    // Reopening returns to the tab in use at the last apply. Cancel then drops the title and theme
    // changes but still records tab 5 as the site's editPage.
    editor->open(*site);
    EXPECT_EQ(editor->tab(), 3);
    editor->edit([](TwSiteSettings& s) { s.title = "Not kept"; });
    editor->chooseTheme("Portfolio");
    editor->selectTab(5);
    editor->cancel();
    EXPECT_EQ(stored().title, "Changed");
    EXPECT_EQ(stored().themeName, "Tiny");
    EXPECT_EQ(stored().editPage, 5);
}

TEST_F(SiteSettingsEditorTest, TitlesAreClippedAtTheThemesLimit) {
    editor->open(*site);
    // The limit of 12 is the Tiny theme's maxbuttoncharacters, so a title is clipped to 12
    // characters and its tab label to 10 plus "...".
    EXPECT_EQ(editor->maxTitleLength(), 12);
    EXPECT_EQ(editor->setPageTitle(2, "Twenty characters!!!"), "Twenty chara");
    EXPECT_EQ(editor->tabLabel(2), "Twenty cha...");
    EXPECT_EQ(editor->tabLabel(1), "Home");
    // Gallery rows clamp at 1 from below and thumbnail rows at 1000 from above; the last gallery
    // commit, "0", is the one stored.
    EXPECT_EQ(editor->commitGalleryRows("15"), 15);
    EXPECT_EQ(editor->commitGalleryRows("0"), 1);
    EXPECT_EQ(editor->commitThumbnailRows("20000"), 1000);
    ASSERT_TRUE(editor->apply());
    EXPECT_EQ(stored().page2Title, "Twenty chara");
    EXPECT_EQ(stored().numberOfTableRows, 1);
    EXPECT_EQ(stored().Page1thumbRows, 1000);
}

TEST_F(SiteSettingsEditorTest, ChoosingAThemeResetsExactlyItsChoices) {
    // Gives every theme-dependent choice a custom value and several other fields distinct values,
    // so the checks below can tell what the theme change reset from what it kept.
    stored().headerImage = stored().bkImage = std::string("not read here");
    stored().headerImageName = "head.png";
    stored().bkImageName = "paper.jpg";
    stored().bodyImageRepeat = 2;
    stored().fontFamily = "Georgia";
    stored().bodyFontSize = 14;
    stored().buttonFontSize = 1.5f;
    stored().showHeaderImage = false;
    stored().title = "Kept";
    stored().page2Title = "Pictures";
    stored().imageEffect = "Sepia";
    stored().bodyBackgroundColor = TwColor{1, 0, 0, 1};
    editor->open(*site);
    // A copy, taken before chooseTheme changes the draft, is what the fields below are compared
    // against.
    TwSiteSettings before = editor->draft();
    // A theme change resets the pictures, the background placement, the font and size pop-ups,
    // both show flags, the background colour and the site icon to Portfolio's own values.
    editor->chooseTheme("Portfolio");
    const TwSiteSettings& after = editor->draft();
    EXPECT_EQ(after.themeName, "Portfolio");
    EXPECT_TRUE(editor->logoUseDefault());
    EXPECT_TRUE(editor->backgroundUseDefault());
    EXPECT_EQ(editor->pictureLabel(Picture::Header), "Theme Default");
    EXPECT_EQ(editor->pictureLabel(Picture::Background), "Theme Default");
    EXPECT_FALSE(editor->backgroundPlacementEnabled());
    EXPECT_EQ(editor->backgroundPlacementItem(), 0);
    EXPECT_EQ(editor->fontItem(), 0);
    EXPECT_EQ(editor->bodyFontSizeItem(), 0);
    EXPECT_EQ(editor->buttonSizeItem(), 0);
    EXPECT_TRUE(after.showHeaderImage && after.showBackgroundImage);
    EXPECT_EQ(after.bodyBackgroundColor, TwUtilities::getColorFromHexString(wxString("F4F1EC")));
    EXPECT_EQ(after.favIcon, TwSiteSettings::themeIcon("Portfolio"));
    // Everything else is as it was.
    for (wxString TwSiteSettings::*field : {&TwSiteSettings::title, &TwSiteSettings::page2Title, &TwSiteSettings::imageEffect,
                        &TwSiteSettings::logoText, &TwSiteSettings::footer})
        EXPECT_EQ(after.*field, before.*field);
    EXPECT_EQ(after.showPage3, before.showPage3);
    EXPECT_EQ(after.page1Block1, before.page1Block1);

    // Reset asks first.
    editor->setFontItem(3);
    // The first reset is refused by the scripted confirmation and keeps font item 3; the queue is
    // then empty, so the second is confirmed and resets the font to item 0.
    scripted.confirmAnswers = {false};
    editor->resetClick();
    EXPECT_EQ(editor->fontItem(), 3);
    editor->resetClick();
    EXPECT_EQ(editor->fontItem(), 0);
    EXPECT_EQ(scripted.alerts.back().first, "Confirm Reset");
}

TEST_F(SiteSettingsEditorTest, ASiteWhoseThemeIsNotInstalledKeepsItsThemeName) {
    stored().themeName = "Gone";
    // With no installed theme, theme() is empty and the editor falls back to a 20-character title
    // limit and a 400px width hint for page 3; apply still keeps the missing theme's name.
    editor->open(*site);
    EXPECT_FALSE(editor->theme());
    EXPECT_EQ(editor->maxTitleLength(), 20);
    EXPECT_EQ(editor->layoutHint(3), "Suggested Image/Widget width: 400px");
    ASSERT_TRUE(editor->apply());
    EXPECT_EQ(stored().themeName, "Gone");
}

// A picture the editor cannot use says why, and leaves the draft as it was.
TEST_F(SiteSettingsEditorTest, ARefusedPictureSaysWhy) {
    editor->open(*site);
    const fs::path folder = data.path() / "pictures";
    fs::create_directories(folder);
    // Four failing inputs are built: a PNG signature with no picture behind it, a text file, an
    // empty file enlarged past the size limit, and a path that is never created.
    testing_support::writeFile(folder / "broken.png", "\x89PNG\r\n\x1a\n and nothing of a picture");
    testing_support::writeFile(folder / "notes.txt", "notes");
    testing_support::writeFile(folder / "huge.png", "");
    fs::resize_file(folder / "huge.png", (64u << 20) + 1);  // sparse: nothing is written
    // Each row gives a picture slot, a file and a phrase the alert must contain; the alert must
    // also name the file. The PNG given to SiteIcon is a valid picture but is refused because the
    // slot takes only .ico files.
    struct Row { Picture picture; fs::path file; const char* why; };
    const Row rows[] = {
        {Picture::Header, folder / "notes.txt", "not a picture type"},
        {Picture::SiteIcon, pngFile("icon.png"), "a site icon must be an .ico file"},
        {Picture::Background, folder / "broken.png", "damaged"},
        {Picture::Page3, folder / "huge.png", "too large"},
        {Picture::Header, folder / "gone.png", "cannot be read"},
    };
    // After all five refusals, none of the four picture slots may differ from this copy.
    const TwSiteSettings before = editor->draft();
    for (const Row& row : rows) {
        scripted.alerts.clear();
        EXPECT_FALSE(editor->choosePictureFile(row.picture, row.file)) << row.file;
        ASSERT_EQ(scripted.alerts.size(), 1u) << row.file;
        const wxString message = scripted.alerts[0].second;
        EXPECT_NE(message.find(TwPathToString(row.file.filename())), wxString::npos) << message;
        EXPECT_NE(message.find(row.why), wxString::npos) << message;
    }
    EXPECT_EQ(editor->draft().headerImage, before.headerImage);
    EXPECT_EQ(editor->draft().bkImage, before.bkImage);
    EXPECT_EQ(editor->draft().favIcon, before.favIcon);
    EXPECT_EQ(editor->draft().page3Image, before.page3Image);
}

TEST_F(SiteSettingsEditorTest, PicturesComeFromTheirFoldersAndBadFilesAreIgnored) {
    editor->open(*site);
    picker.answer = pngFile("head.png");
    // The header dialog opens in the logos resources folder; choosing a file names the label after
    // it and stops using the theme's logo.
    ASSERT_TRUE(editor->browsePicture(Picture::Header));
    EXPECT_EQ(picker.askedFolder, TwStringToPath(TwDataFolder::getApplicationResourcesLogosDirectoryAsString()));
    EXPECT_EQ(editor->pictureLabel(Picture::Header), "head.png");
    EXPECT_FALSE(editor->logoUseDefault());
    picker.answer = pngFile("paper.png");
    // The background dialog opens in the backgrounds resources folder, and a chosen background
    // enables the placement pop-up.
    ASSERT_TRUE(editor->browsePicture(Picture::Background));
    EXPECT_EQ(picker.askedFolder, TwStringToPath(TwDataFolder::getApplicationResourcesBackgroundsDirectoryAsString()));
    EXPECT_TRUE(editor->backgroundPlacementEnabled());
    editor->setBackgroundPlacementItem(2);
    // The picker still answers paper.png, so page 3 takes the same file.
    ASSERT_TRUE(editor->browsePicture(Picture::Page3));
    EXPECT_EQ(editor->pageImageControls(3).label, "paper.png");
    editor->browsePicture(Picture::SiteIcon);
    // The site icon dialog offers only the ico type.
    EXPECT_EQ(picker.askedTypes, std::vector<wxString>{"ico"});

    const fs::path bad = data.path() / "pictures" / "bad.png";
    testing_support::writeFile(bad, "not a picture");
    const TwSiteSettings before = editor->draft();
    // A file that is not a picture is refused and leaves the header as it was; an empty picker
    // answer also reports false.
    EXPECT_FALSE(editor->choosePictureFile(Picture::Header, bad));
    EXPECT_EQ(editor->draft().headerImage, before.headerImage);
    picker.answer.reset();
    EXPECT_FALSE(editor->browsePicture(Picture::Header));
    // Placement item 2 is stored as repeat 1, and a chosen page 3 picture is stored as option 2.
    ASSERT_TRUE(editor->apply());
    EXPECT_EQ(stored().headerImageName, "head.png");
    EXPECT_EQ(stored().bodyImageRepeat, 1);
    EXPECT_EQ(stored().pageThreeImageOption, 2);
    ASSERT_TRUE(stored().bkImage.has_value());

    // Deleting the background keeps the header.
    editor->open(*site);
    // Reopening shows placement item 2 again from the stored repeat 1.
    EXPECT_EQ(editor->backgroundPlacementItem(), 2);
    // Removing the background clears its label, and once applied it clears the picture, turns the
    // background off and stores repeat -1, while the header is untouched.
    editor->removePicture(Picture::Background);
    EXPECT_EQ(editor->pictureLabel(Picture::Background), "");
    ASSERT_TRUE(editor->apply());
    EXPECT_FALSE(stored().bkImage.has_value());
    EXPECT_FALSE(stored().showBackgroundImage);
    EXPECT_EQ(stored().bodyImageRepeat, -1);
    EXPECT_TRUE(stored().headerImage.has_value());
    EXPECT_EQ(stored().headerImageName, "head.png");

    // The theme's logo: no custom picture, no name.
    editor->open(*site);
    // Going back to the theme's logo stores no header picture and an empty name; removing the page
    // 3 picture stores option 0 and no picture.
    editor->useThemePicture(Picture::Header);
    EXPECT_EQ(editor->pictureLabel(Picture::Header), "Theme Default");
    editor->removePicture(Picture::Page3);
    EXPECT_EQ(editor->pageImageControls(3).label, "");
    ASSERT_TRUE(editor->apply());
    EXPECT_FALSE(stored().headerImage.has_value());
    EXPECT_EQ(stored().headerImageName, "");
    EXPECT_EQ(stored().pageThreeImageOption, 0);
    EXPECT_FALSE(stored().page3Image.has_value());
}

TEST_F(SiteSettingsEditorTest, OpeningShowsStoredValuesAsTheirItems) {
    // Stored values with no matching item: an unknown font, a size of 0, an unknown colour-box
    // style and no background colour.
    stored().fontFamily = "helvetica";
    stored().bodyFontSize = 0;
    stored().imageEffect = "Sepia";
    stored().colorBoxTheme = "No such style";
    stored().bodyBackgroundColor.reset();
    editor->open(*site);
    // The unknown font is appended as the last item and selected, the unknown style shows
    // "Default", and the missing colour is filled from Tiny's 112233.
    EXPECT_EQ(editor->fontItems().back(), "helvetica");
    EXPECT_EQ(editor->fontItem(), static_cast<int>(editor->fontItems().size()) - 1);
    EXPECT_EQ(editor->bodyFontSizeItem(), 0);
    EXPECT_EQ(editor->colorBoxItems().at(static_cast<std::size_t>(editor->colorBoxItem())), "Default");
    EXPECT_EQ(editor->draft().bodyBackgroundColor, TwUtilities::getColorFromHexString(wxString("112233")));
    // Thirteen effect rows, row 0 being "None" and selecting no effect.
    ASSERT_EQ(editor->effectRows().size(), 13u);
    EXPECT_EQ(editor->effectRows()[0], "None");
    EXPECT_EQ(editor->effectRows()[static_cast<std::size_t>(editor->effectRow())], "Sepia");
    editor->setEffectRow(0);
    editor->setBodyFontSizeItem(4);
    // Row 0 stores an empty effect and size item 4 stores 12; the unknown font is kept and the
    // style is stored as "Default".
    ASSERT_TRUE(editor->apply());
    EXPECT_EQ(stored().imageEffect, "");
    EXPECT_EQ(stored().bodyFontSize, 12);
    EXPECT_EQ(stored().fontFamily, "helvetica");
    EXPECT_EQ(stored().colorBoxTheme, "Default");
}

TEST_F(SiteSettingsEditorTest, TheTextEditorOpensOnEveryClickAndWritesBackOnApply) {
    editor->open(*site);
    int changes = 0;
    editor->setChangeHandler([&] { ++changes; });
    editor->setText(Area::Page2Right, "old");
    // Opening the text editor returns the area's current text on each call, and applying writes
    // the new text into that area and leaves no area being edited.
    EXPECT_EQ(editor->openTextEditor(Area::Page2Right), "old");
    EXPECT_EQ(editor->openTextEditor(Area::Page2Right), "old");
    editor->applyTextEditor("<b>new</b>");
    EXPECT_EQ(editor->text(Area::Page2Right), "<b>new</b>");
    EXPECT_FALSE(editor->editedArea());
    editor->openTextEditor(Area::Page3Widget);
    // After cancel no area is being edited, so the later apply changes nothing.
    editor->cancelTextEditor();
    editor->applyTextEditor("lost");
    EXPECT_EQ(editor->text(Area::Page3Widget), "");
    // Across these calls the change handler runs only twice.
    EXPECT_EQ(changes, 2);
}

TEST_F(SiteSettingsEditorTest, ThePreviewFollowsTheDraftAndNeverWritesTheSite) {
    std::vector<TwSitePhotoRef> records;
    // Two generated photos are added to the site, each with a record giving its name and its path.
    for (int i = 0; i < 2; ++i) {
        const fs::path photo = data.path() / "photos" / ("p" + std::to_string(i) + ".jpg");
        fs::create_directories(photo.parent_path());
        library_fixtures::writePhoto(photo, 64, 48, i);
        records.push_back({wxString::Format("p%d.jpg", i), photo, photo});
        site->addImage(records.back().fileName);
    }
    stored().themeName = "Portfolio";
    editor->open(*site);
    TwSitePreview preview;
    int runs = 0;
    preview.setFinishedHandler([&](const TwSiteGenerationResult& result) {
        EXPECT_TRUE(result.done()) << result.reason;
        ++runs;
    });
    const auto css = [&] { return testing_support::readFile(preview.folder() / "stylesheets" / "default.css"); };
    // Each colour is set in the draft only, rendered through appliedSettings, and awaited until a
    // new run has finished and the renderer is idle; the preview's stylesheet must then contain
    // that colour.
    for (const char* colour : {"336699", "AA0000"}) {
        editor->edit([&](TwSiteSettings& s) { s.bodyBackgroundColor = TwUtilities::getColorFromHexString(wxString(colour)); });
        const int before = runs;
        preview.update(*site, editor->appliedSettings(), records);
        ASSERT_TRUE(testing_support::runUntil([&] { return runs > before && preview.idle(); }));
        EXPECT_NE(css().find(std::string("background-color:#") + colour), std::string::npos) << colour;
    }
    // Page 1 and the thumbnails are rendered, page 2 is gallery.html, full-size copies are not
    // made, the site's own folder is never created and the site's stored colour still differs from
    // the draft's.
    EXPECT_TRUE(fs::exists(preview.pageFile(1, editor->draft())));
    EXPECT_EQ(preview.pageFile(2, editor->draft()).filename(), "gallery.html");
    EXPECT_TRUE(fs::exists(preview.folder() / "thumbnails"));
    EXPECT_FALSE(fs::exists(preview.folder() / "fullsize" / "p0.jpg"));
    EXPECT_FALSE(fs::exists(site->siteFolder()));
    EXPECT_FALSE(stored().bodyBackgroundColor == editor->draft().bodyBackgroundColor);

    // Requests that come faster than runs: only the newest is shown.
    editor->setPageTitle(1, "Newest");
    // Three requests are made at once. After the renderer goes idle, a further 50 ms lets late
    // results arrive, and page 1 must carry the newest title.
    for (int i = 0; i < 3; ++i) preview.update(*site, editor->appliedSettings(), records);
    ASSERT_TRUE(testing_support::runUntil([&] { return preview.idle(); }));
    testing_support::runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_NE(testing_support::readFile(preview.pageFile(1, editor->draft())).find("Newest"), std::string::npos);
}

TEST_F(SiteSettingsEditorTest, TheEffectTabShowsTheChosenEffectOnTheFirstPhoto) {
    editor->open(*site);
    // Sepia is row 10 of the effect list, as the assertion below requires.
    const int sepia = 10;
    ASSERT_EQ(editor->effectRows()[sepia], "Sepia");
    for (int row = 0; row < static_cast<int>(editor->effectRows().size()); ++row) {
        // Every row's icon must be a 40 by 40 PNG with an _2x file beside it.
        const fs::path icon = editor->effectIcon(row);
        EXPECT_TRUE(fs::is_regular_file(icon)) << icon;
        EXPECT_TRUE(fs::is_regular_file(icon.parent_path() / (icon.stem().string() + "_2x.png"))) << icon;
        EXPECT_EQ(TwPngDimensions(testing_support::readFile(icon)), std::make_pair(40, 40)) << icon;
    }
    EXPECT_EQ(editor->effectIcon(0).filename(), "thumbnail_none.png");
    EXPECT_EQ(editor->effectIcon(sepia).filename(), "thumbnail_sepia.png");

    // A site without photos: the list works, nothing is shown.
    editor->setEffectRow(sepia);
    // The effect is stored in the draft, but without a preview image there is nothing to render.
    EXPECT_EQ(editor->draft().imageEffect, "Sepia");
    EXPECT_FALSE(editor->effectPreview());

    const fs::path photo = data.path() / "photos" / "first.jpg";
    fs::create_directories(photo.parent_path());
    library_fixtures::writePhoto(photo, 400, 300, 3);
    // The preview request pairs the given photo with the current effect and follows each row
    // change; cancel and a new open both clear it.
    editor->setPreviewImage(photo);
    EXPECT_EQ(editor->effectPreview(), (TwEffectPreviewRequest{photo, "Sepia"}));
    editor->setEffectRow(0);
    EXPECT_EQ(editor->effectPreview(), (TwEffectPreviewRequest{photo, ""}));
    editor->cancel();
    EXPECT_FALSE(editor->effectPreview());
    editor->open(*site);  // a new opening forgets the last site's photo
    EXPECT_FALSE(editor->effectPreview());
}

TEST(EffectPreviewTest, RendersTheNewestRequestSmallOffTheMainThread) {
    ASSERT_TRUE(TwEnsureVips());
    testing_support::ScopedDataFolder data;
    TwEffectDictionary::initializeDictionary();
    TwEffectDictionary::loadFromMainBundle("defaulteffects.xml");
    const fs::path photo = data.path() / "first.jpg";
    library_fixtures::writePhoto(photo, 640, 480, 5);

    // Each finished render as it reached the handler: the request and the PNG bytes, which are
    // empty when the render failed.
    std::vector<std::pair<TwEffectPreviewRequest, TwPngData>> shown;
    {
        TwEffectPreview preview;
        preview.setFinishedHandler([&](const TwEffectPreviewRequest& request, const TwPngData& png) {
            shown.emplace_back(request, png);
        });
        const auto settle = [&] {  // bounded generously: thread checkers run renders slowly
            ASSERT_TRUE(testing_support::runUntil([&] { return preview.idle(); }, std::chrono::seconds(120)));
            testing_support::runUntil([] { return false; }, std::chrono::milliseconds(50));
        };
        // A single request without an effect; its result must be the first one shown.
        preview.request({photo, ""});
        settle();
        // Requests faster than renders: the newest is the one shown last.
        for (const char* effect : {"Pixelate", "Brighten", "Sepia"}) preview.request({photo, effect});
        settle();
        // A photo that does not exist still reaches the handler, with no picture.
        preview.request({data.path() / "missing.jpg", "Sepia"});
        settle();
        preview.request({photo, "Sepia"});  // destroyed at once: the render is dropped or waited for
    }
    // The 640 by 480 photo is shown at 320 by 240. The last two results must be the burst's Sepia
    // and the missing file, so the request made just before destruction never reaches the handler,
    // and Sepia's picture must differ from the plain one.
    ASSERT_GE(shown.size(), 3u);
    ASSERT_TRUE(shown.front().second);
    EXPECT_EQ(TwPngDimensions(*shown.front().second), std::make_pair(320, 240));
    const auto sepia = shown[shown.size() - 2];
    EXPECT_EQ(sepia.first.effect, "Sepia");
    ASSERT_TRUE(sepia.second);
    EXPECT_NE(*sepia.second, *shown.front().second);
    EXPECT_EQ(shown.back().first.photo.filename(), "missing.jpg");
    EXPECT_FALSE(shown.back().second);
    TwEffectDictionary::destroyDictionary();
}

}  // namespace
