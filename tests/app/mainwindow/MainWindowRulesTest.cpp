// The main window's rules that need no stores: the photo limit, captions,
// the drag payload, the reorder block rule, addresses opened in a browser
// where windows go on a screen and the words of an import's report.
#include "TestSupport.h"
#include "TwCaptionRules.h"
#include "TwImportReport.h"
#include "TwLruCache.h"
#include "TwPhotoDragPayload.h"
#include "TwPhotoLimit.h"
#include "TwPhotoReorder.h"
#include "TwPlatformServices.h"
#include "TwScreenFit.h"
#include "TwWindowState.h"

#include <gtest/gtest.h>

#include <wx/utils.h>

// Checks helpers that need no stores, mostly through tables: each test builds rows of inputs,
// expected outputs and a short reason, loops over them and streams that reason into every
// expectation so a failing row names itself. Only the cache and window-state tests carry state
// from step to step. The cache is driven through an insert, find and replace sequence whose order
// decides what gets evicted, and the window state is saved to files in a temporary directory and
// loaded back. The drag payload test builds both its accepted and its refused texts from the
// running process id.
TEST(PhotoLimit, KeepsWhatFitsAndAlertsOnce) {
    struct Row { std::size_t present, incoming, keep; bool alert; const char* why; };
    // The rows show a limit of 20 per site: with 18 present, 20 - 18 = 2 of the 5 are kept and the
    // alert is raised because 3 are dropped. With 23 present, the result is 0 rather than a
    // wrapped-around unsigned count.
    const Row rows[] = {
        {0, 5, 5, false, "room for all"},
        {15, 5, 5, false, "exactly full"},
        {18, 5, 2, true, "cut to the free places"},
        {20, 1, 0, true, "full: nothing"},
        {23, 1, 0, true, "over full (older data): nothing"},
        {0, 25, 20, true, "a new site from 25 photos"},
        {20, 0, 0, false, "nothing offered"},
    };
    for (const Row& row : rows) {
        const TwPhotoLimitResult result = TwApplyPhotoLimit(row.present, row.incoming);
        EXPECT_EQ(result.keep, row.keep) << row.why;
        EXPECT_EQ(result.alert, row.alert) << row.why;
    }
}

TEST(CaptionRules, UpperCaseAtMost125WithCaretAndSelectionKept) {
    struct Row { wxString typed; long caret, from, to; wxString text; long eCaret, eFrom, eTo; const char* why; };
    // 200 letters exceed the 125 cap. Caret 200 and the selection 190..200 all lie past the cut,
    // so all three end at 125.
    const wxString longText(wxUniChar('a'), 200);
    // In the last row, caret 9 and "to" 9 are clamped to the text length 1, and "from" -3 is
    // clamped to 0.
    const Row rows[] = {
        {"sunset at sea", 6, 2, 5, "SUNSET AT SEA", 6, 2, 5, "upper case, caret and selection stay"},
        {L"caf\u00e9 cr\u00e8me", 4, 4, 4, L"CAF\u00c9 CR\u00c8ME", 4, 4, 4, "accented letters"},
        {longText, 200, 190, 200, wxString(wxUniChar('A'), 125), 125, 125, 125, "pasted 200: first 125, caret at end"},
        {"", 0, 0, 0, "", 0, 0, 0, "empty stays empty"},
        {"x", 9, -3, 9, "X", 1, 0, 1, "out-of-range positions are clamped"},
    };
    for (const Row& row : rows) {
        const TwCaptionEdit out = TwApplyCaptionRules({row.typed, row.caret, row.from, row.to});
        EXPECT_EQ(out.text, row.text) << row.why;
        EXPECT_EQ(out.caret, row.eCaret) << row.why;
        EXPECT_EQ(out.selectionFrom, row.eFrom) << row.why;
        EXPECT_EQ(out.selectionTo, row.eTo) << row.why;
    }
}

TEST(PhotoDragPayload, RoundTripAndForeignDataRefused) {
    const TwPhotoDragPayload payload{{"coffee.jpg", L"n\u00e4me with space.png"}, std::nullopt};
    const auto back = TwDecodePhotoDrag(TwEncodePhotoDrag(payload));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->names, payload.names);
    EXPECT_FALSE(back->sourceDrag);
    const auto source = TwDecodePhotoDrag(TwEncodePhotoDrag(TwPhotoDragPayload{{}, 42ul}));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->sourceDrag, 42ul);
    EXPECT_TRUE(source->names.empty());

    // Payloads name the process that made them, and the decoder only accepts its own. otherPid is
    // pid + 1, so it can never match.
    const wxString pid = wxString::Format("pid %lu", static_cast<unsigned long>(wxGetProcessId()));
    const wxString otherPid = wxString::Format("pid %lu", static_cast<unsigned long>(wxGetProcessId()) + 1);
    // As these texts show, a payload is a tag line with version 1, a "pid N" line, then one bare
    // file name per line, each ending in a newline. The source form carries exactly one unsigned
    // number. Every row breaks exactly one of these rules.
    const std::pair<wxString, const char*> foreign[] = {
        {"/etc/passwd\n/home/user/photo.jpg\n", "file paths as plain text"},
        {"", "empty"},
        {"folioset-photos 1\n" + otherPid + "\ncoffee.jpg\n", "another process"},
        {"folioset-photos 2\n" + pid + "\ncoffee.jpg\n", "another format version"},
        {"folioset-photos 1\n" + pid + "\n", "no names"},
        {"folioset-photos 1\n" + pid + "\n../sites.xml\n", "a path, not a name"},
        {"folioset-photos 1\n" + pid + "\n..\n", "dot dot"},
        {"folioset-photos 1\n" + pid + "\ncoffee.jpg", "cut short"},
        {"folioset-source-photos 1\n" + otherPid + "\n7\n", "photo-source drag of another process"},
        {"folioset-source-photos 1\n" + pid + "\n-7\n", "not a number"},
        {"folioset-source-photos 1\n" + pid + "\n7\n/etc/passwd\n", "a path after the number"},
    };
    for (const auto& [text, why] : foreign) EXPECT_FALSE(TwDecodePhotoDrag(text)) << why;
}

TEST(PhotoReorder, BlockRuleAndMissingPhotosKeepTheirSlots) {
    const std::vector<wxString> shown = {"a", "b", "c", "d"};
    struct Row { std::set<std::size_t> moved; std::size_t to; std::vector<wxString> expected; const char* why; };
    // "to" is a gap index in the shown list, from 0 before "a" to 4 after "d". The moved items
    // leave as one block in their order. For {0, 2} to 4, taking out a and c leaves b, d, and the
    // block goes after them, giving b, d, a, c. For {1} to 2, gap 2 sits just after b, so nothing
    // changes.
    const Row rows[] = {
        {{3}, 0, {"d", "a", "b", "c"}, "last to first"},
        {{0}, 4, {"b", "c", "d", "a"}, "first to the end"},
        {{0, 2}, 4, {"b", "d", "a", "c"}, "two, to the end, as one block"},
        {{1, 3}, 1, {"a", "b", "d", "c"}, "a block onto its own first place"},
        {{1}, 2, {"a", "b", "c", "d"}, "just after itself: no change"},
        {{9}, 0, {"a", "b", "c", "d"}, "out of range: ignored"},
    };
    for (const Row& row : rows) EXPECT_EQ(TwMoveBlock(shown, row.moved, row.to), row.expected) << row.why;

    // The site names a photo the library lacks; it keeps its slot.
    const std::vector<wxString> site = {"a", "gone.jpg", "b", "c", "d"};
    // The shown order d, a, b, c refills the slots 0, 2, 3 and 4 that held shown names, one after
    // another. gone.jpg, which is not shown, stays in slot 1.
    EXPECT_EQ(TwWriteBackShownOrder(site, {"d", "a", "b", "c"}),
              (std::vector<wxString>{"d", "gone.jpg", "a", "b", "c"}));
}

TEST(WebAddress, OnlyHttpAndHttpsOpenInTheBrowser) {
    EXPECT_TRUE(TwIsWebAddress("https://example.com/sites/x/"));
    EXPECT_TRUE(TwIsWebAddress("http://127.0.0.1:8787/sites/a/"));
    // Besides other schemes, these refuse an https address with no host, the empty string and a
    // host containing a space.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://host/x", "https://", "", "mailto:a@b",
                            "https://exa mple.com/"})
        EXPECT_FALSE(TwIsWebAddress(bad)) << bad;
}

TEST(LruCache, StaysWithinItsBoundAndDropsTheLeastRecentlyUsed) {
    TwLruCache<int, int> cache(100);
    // Each entry costs 30 against a bound of 100, so at most 3 fit. After ten inserts only 7, 8
    // and 9 remain.
    for (int i = 0; i < 10; ++i) cache.insert(i, i, 30);
    EXPECT_LE(cache.cost(), 100u);
    EXPECT_EQ(cache.size(), 3u);
    ASSERT_TRUE(cache.find(7));  // 7 becomes the most recent
    // Because find made 7 the most recent, inserting 10 evicts 8, now the least recently used, and
    // not 7.
    cache.insert(10, 10, 30);
    EXPECT_TRUE(cache.contains(7));
    EXPECT_FALSE(cache.contains(8));
    // The new cost of 60 takes the place of the old 30 instead of adding to it, and eviction keeps
    // the total within 100.
    cache.insert(7, 70, 60);  // replacing an entry keeps one copy
    EXPECT_EQ(*cache.find(7), 70);
    EXPECT_LE(cache.cost(), 100u);
}

TEST(WindowState, RemembersAndRefusesSillyValues) {
    testing_support::TempDir dir;
    TwWindowState state;
    state.x = 40;
    state.width = 900;
    state.zoom = 0.6;
    state.lastSite = "Night Sky";
    // A folder name with accented letters checks that a non-ASCII path survives the save and load.
    state.addPhotosFolder = dir.path() / "Fotos \u00e9t\u00e9";
    ASSERT_TRUE(state.save(dir / "window.xml"));
    const TwWindowState back = TwWindowState::load(dir / "window.xml");
    EXPECT_EQ(back.x, 40);
    // y was never set, so it must read back empty or false and not as a value.
    EXPECT_FALSE(back.y);
    EXPECT_EQ(back.width, 900);
    EXPECT_DOUBLE_EQ(back.zoom, 0.6);
    EXPECT_EQ(back.lastSite, "Night Sky");
    EXPECT_EQ(back.addPhotosFolder, state.addPhotosFolder);

    testing_support::writeFile(dir / "bad.xml", "not a plist");
    // A file that cannot be parsed gives the defaults, whose width is 1080.
    EXPECT_EQ(TwWindowState::load(dir / "bad.xml").width, 1080);
    TwWindowState huge;
    // These values are out of range: on load, width is raised to at least 200 and zoom is lowered
    // to at most 1.0.
    huge.width = 5;
    huge.zoom = 7;
    ASSERT_TRUE(huge.save(dir / "huge.xml"));
    const TwWindowState clamped = TwWindowState::load(dir / "huge.xml");
    EXPECT_GE(clamped.width, 200);
    EXPECT_LE(clamped.zoom, 1.0);
}

TEST(ScreenFit, WindowsStayWithinTheWorkArea) {
    // Rectangles are x, y, width, height. On the laptop area, the first-start row cuts the height
    // 800 to 741 and centres x at (1366 - 1080) / 2 = 143, with y at 27. For 1200, 600, 600, 400,
    // the right edge 1800 passes 1366, so x = 1366 - 600 = 766, and the bottom 1000 passes 27 +
    // 741 = 768, so y = 768 - 400 = 368. On the second monitor, centring gives 1366 + (1920 - 700)
    // / 2 = 1976 and y = (1080 - 500) / 2 = 290.
    struct Row { TwScreenRect wanted; TwScreenRect area; bool keepPlace; TwScreenRect fitted; const char* why; };
    const TwScreenRect laptop{0, 27, 1366, 741};  // a top bar of 27
    const TwScreenRect small{0, 0, 800, 600};
    const TwScreenRect right{1366, 0, 1920, 1080};  // a second monitor right of the first
    const Row rows[] = {
        {{100, 100, 800, 500}, laptop, true, {100, 100, 800, 500}, "fits: left as it is"},
        {{0, 0, 1080, 800}, laptop, false, {143, 27, 1080, 741}, "first start: shorter, centred below the bar"},
        {{0, 0, 1080, 800}, small, false, {0, 0, 800, 600}, "800x600: the whole screen"},
        {{500, 400, 1080, 800}, small, true, {0, 0, 800, 600}, "remembered larger than the screen"},
        {{1200, 600, 600, 400}, laptop, true, {766, 368, 600, 400}, "partly off the bottom right: moved back"},
        {{-300, -50, 600, 400}, laptop, true, {0, 27, 600, 400}, "off the top left, under the bar"},
        {{3000, 200, 900, 700}, laptop, true, {466, 68, 900, 700}, "on a monitor that is gone"},
        {{1500, 100, 900, 700}, right, true, {1500, 100, 900, 700}, "on the second monitor: stays"},
        {{0, 0, 700, 500}, right, false, {1976, 290, 700, 500}, "centred on the second monitor"},
        {{10, 10, 0, -5}, small, true, {10, 10, 1, 1}, "no size at all: at least a pixel"},
    };
    for (const Row& row : rows) EXPECT_EQ(TwFitToWorkArea(row.wanted, row.area, row.keepPlace), row.fitted) << row.why;
}

TEST(ImportReport, EachKindOfRefusalHasItsGroup) {
    struct Row { TwImportProblemKind kind; TwRefusalReason reason; };
    const Row rows[] = {
        {TwImportProblemKind::NotPhotoType, TwRefusalReason::NotPhotoType},
        {TwImportProblemKind::Damaged, TwRefusalReason::Damaged},
        {TwImportProblemKind::TooLarge, TwRefusalReason::TooLarge},
        {TwImportProblemKind::OverLimit, TwRefusalReason::OverLimit},
        // No decoder for this kind of file is not "damaged": the library's words say so.
        {TwImportProblemKind::CannotDecodeType, TwRefusalReason::Other},
        {TwImportProblemKind::Unreadable, TwRefusalReason::Other},
        {TwImportProblemKind::NotStored, TwRefusalReason::Other},
    };
    // Kinds without a group of their own map to Other. In that case the report shows the given
    // text rather than a group heading.
    for (const Row& row : rows) EXPECT_EQ(TwRefusalReasonOf(row.kind), row.reason) << int(row.kind);
}

TEST(ImportReport, SaysHowManyWereAddedAndNamesEachRefusedFileWithItsReason) {
    TwImportReport report;
    report.siteName = "Summer";
    report.offered = 12;
    report.added = 2;
    report.refuse("/in/broken.jpg", TwRefusalReason::Damaged);
    report.refuse("/in/huge.tif", TwRefusalReason::TooLarge);
    report.refuse("/in/notes.txt", TwRefusalReason::NotPhotoType);
    // Seven over-limit refusals: the group line lists the first five names and ends with "and 2
    // more".
    for (int i = 0; i < 7; ++i) report.refuse("/in/more" + std::to_string(i) + ".jpg", TwRefusalReason::OverLimit);
    // An Other refusal carries its own words. Its line puts the quoted file name first, then those
    // words.
    report.refuse("/in/gone.jpg", TwRefusalReason::Other, "the file does not exist");
    EXPECT_FALSE(report.quiet());
    EXPECT_EQ(report.headline(), wxString::FromUTF8("2 of 12 photos were added to \u201CSummer\u201D."));
    const std::vector<wxString> expected = {
        wxString::FromUTF8("Damaged: \u201Cbroken.jpg\u201D"),
        wxString::FromUTF8("Too large: \u201Chuge.tif\u201D"),
        wxString::FromUTF8("Not a photo type: \u201Cnotes.txt\u201D"),
        wxString::FromUTF8("Over the limit of 20 photos per site: \u201Cmore0.jpg\u201D, \u201Cmore1.jpg\u201D, "
                           "\u201Cmore2.jpg\u201D, \u201Cmore3.jpg\u201D, \u201Cmore4.jpg\u201D and 2 more"),
        wxString::FromUTF8("\u201Cgone.jpg\u201D: the file does not exist"),
    };
    // Paths are reduced to file names in curly quotes, and each reason has one line.
    EXPECT_EQ(report.reasonLines(), expected);

    TwImportReport none;
    none.siteName = "Summer";
    none.offered = 1;
    none.refuse("/in/broken.jpg", TwRefusalReason::Damaged);
    // With nothing added, the headline wording depends on the count offered: singular for 1, "None
    // of the 3" for 3.
    EXPECT_EQ(none.headline(), wxString::FromUTF8("The photo could not be added to \u201CSummer\u201D."));
    none.offered = 3;
    EXPECT_EQ(none.headline(), wxString::FromUTF8("None of the 3 photos could be added to \u201CSummer\u201D."));

    TwImportReport allIn;
    // The report is quiet only when every offered photo was added and no library save failed. A
    // non-empty libraryNotSaved ends the quiet.
    allIn.offered = allIn.added = 4;
    EXPECT_TRUE(allIn.quiet()) << "nothing to tell";
    allIn.libraryNotSaved = "disk full";
    EXPECT_FALSE(allIn.quiet()) << "a failed save of library.xml is told";
}
