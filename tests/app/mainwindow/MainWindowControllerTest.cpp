// The main window's controller on the real stores (a fresh data folder with
// the sample sites), driven as the window drives it, with scripted answers.
#include "LibraryFixtures.h"
#include "PhotoMetadataFixtures.h"
#include "ScriptedServices.h"
#include "TestSupport.h"
#include "TwAppDelegate.h"
#include "TwHostingAccountCollection.h"
#include "TwImageLibrary.h"
#include "TwMainWindowController.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwPastedPicture.h"
#include "TwPhotoFileTypes.h"
#include "TwPhotoDragPayload.h"
#include "TwPhotoLibraryTreeNode.h"
#include "TwPlist.h"
#include "TwSiteCollection.h"

#include <gtest/gtest.h>

#include <wx/filesys.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>

namespace fs = std::filesystem;
using testing_support::ScopedDataFolder;

namespace {

// Stands in for the window and keeps only the rows the controller asks it to start editing. The
// rename rows check that a refused name puts the row back into editing, with one entry for each
// alert.
struct RecordingView : TwMainWindowView {
    // Rows in the order they were asked for. The rename loop clears this before each row, so its
    // size counts the requests made for that row alone.
    std::vector<int> editedRows;
    void beginEditingSiteName(int row) override { editedRows.push_back(row); }
};

// Each test works on a fresh data folder and on scripted answers in place of dialogs, clipboard
// and browser. The tests rely on the sample sites "Morning Light", which shows five library
// photos, and "Night Sky", which shows three.
class MainWindowControllerTest : public ::testing::Test {
protected:
    // Singletons left over from an earlier test are released first, so launching builds the
    // library and sites again from this test's data folder.
    void SetUp() override {
        reset();
        // The startup report that launching returns is dropped here;
        // TheStartUpAlertNamesTheKeptCopies launches again and keeps it.
        TwAppDelegate().applicationDidFinishLaunching();
        // The controller is built on the same shared library and site collection that the tests
        // reach through sites() and sharedInstance(), so a change made directly to a site is seen
        // by the controller too.
        controller = std::make_unique<TwMainWindowController>(TwImageLibrary::sharedInstance(), sites(),
                                                              scripted.services());
        // The recording view is attached before anything is delivered, so any request to edit a
        // row reaches editedRows.
        controller->setView(&view);
        // Delivers what launching queued, so each test body starts with the controller's rows
        // already built.
        TwNotificationCenter::defaultCenter().deliverPending();
    }
    void TearDown() override {
        // Lets the library's worker finish its batch before teardown goes on.
        TwImageLibrary::sharedInstance().waitForWorker();
        // What the last batch still posts reaches this test's controller,
        // not the next test's.
        testing_support::runUntil([] { return false; }, std::chrono::milliseconds(50));
        // The controller was built on the singletons, so it goes before they are released.
        controller.reset();
        reset();
    }
    // Releases the image library, the site collection and the account collection, then delivers
    // whatever their release left queued, so nothing queued carries over to the next stage. SetUp
    // and TearDown both call this.
    static void reset() {
        TwImageLibrary::releaseSharedInstance();
        TwSiteCollection::releaseSingleton();
        TwHostingAccountCollection::releaseSingleton();
        TwNotificationCenter::defaultCenter().deliverPending();
    }
    static TwSiteCollection& sites() { return *TwSiteCollection::sharedSingleton(); }

    // Row 0 is the "SITES" header, so the search starts at row 1. It returns -1 when no site has
    // that exact name, and selectRow(-1) means no row at all. With rows SITES, apple Trip, Morning
    // Light and Night Sky, rowOf("Night Sky") is 3.
    int rowOf(const wxString& name) const {
        for (int row = 1; row < controller->rowCount(); ++row)
            if (controller->rowTitle(row) == name) return row;
        return -1;
    }
    // A new site holding present photos of other sites' (not in this library).
    TwSiteCollection::Object addSiteWith(const wxString& name, std::size_t present) {
        // The image names are not in this library, so the site counts them without showing them.
        // With present = 18 the site holds elsewhere-0.jpg to elsewhere-17.jpg and has room for
        // two more under the twenty-photo limit.
        auto site = std::make_shared<TwSite>(name);
        std::vector<wxString> names;
        for (std::size_t i = 0; i < present; ++i) names.push_back(wxString::Format("elsewhere-%zu.jpg", i));
        // Replaces the site's whole image list.
        site->setAllImages(names);
        sites().addObject(site);
        // Delivered at once, so the controller has a row for the new site before rowOf looks for
        // it.
        TwNotificationCenter::defaultCenter().deliverPending();
        return site;
    }
    // Photo files to add, made at test time.
    std::vector<fs::path> photoFiles(int count, const std::string& prefix = "photo") {
        // Writes count 48x32 JPEGs into data/incoming. photoFiles(3, "a") gives a0.jpg, a1.jpg and
        // a2.jpg. A second call with the same prefix writes over the same files, and
        // AddPhotosStarts... deletes this folder to make it disappear.
        std::vector<fs::path> files;
        for (int i = 0; i < count; ++i) {
            files.push_back(data.path() / "incoming" / (prefix + std::to_string(i) + ".jpg"));
            // create_directories does nothing when the folder already exists, so calling it for
            // each file costs nothing extra.
            fs::create_directories(files.back().parent_path());
            library_fixtures::writePhoto(files.back(), 48, 32, i);
        }
        return files;
    }
    // A photo-source album over the files, the first photo with a title.
    static TwPhotoSourceTree albumOf(const std::vector<fs::path>& files, const wxString& name = "Holidays") {
        // One store entry per file, and the list's positions are 0..n-1 in file order, so album
        // order is file order.
        auto store = std::make_shared<TwPhotoStore>(files.size());
        std::vector<std::uint32_t> positions;
        for (std::size_t i = 0; i < files.size(); ++i) {
            (*store)[i].fullSizePath = files[i].string();
            positions.push_back(static_cast<std::uint32_t>(i));
        }
        // Only the first photo gets a title. AnAlbumShows... expects it to come back as the
        // upper-case caption "BEACH AT NOON". An empty file list sets no title.
        if (!files.empty()) (*store)[0].title = "beach at noon";
        // The default name "Holidays" is the name typed when the whole album becomes a site.
        auto album = TwPhotoLibraryTreeNode::nodeDataWithName(name);
        album->dataPointer = TwPhotoList(store, positions);
        return album;
    }
    // What the photo-source list posts when the user selects an album row.
    static void selectAlbum(const TwPhotoSourceTree& album) {
        // Only its address is used, as the identity of the sender of the deselect notification.
        static const int sourceList = 0;
        TwNotification selected;
        selected.name = TW_SELECTED_IMAGES_NOTIFICATION;
        // The aliasing shared_ptr constructor shares ownership of the album node while pointing at
        // its photo list, so the list stays alive as long as the payload does.
        selected.payload = std::shared_ptr<const TwPhotoList>(album, &album->dataPointer);
        TwNotificationCenter::defaultCenter().post(std::move(selected), TwDelivery::Soon);
        TwNotificationCenter::defaultCenter().postObject(TW_DESELECT_ALL_TREE_ITEMS_NOTIFICATION, &sourceList,
                                                         TwDelivery::Soon);
        TwNotificationCenter::defaultCenter().deliverPending();
    }
    bool waitForImports() {
        // True once the controller reports no import running. False if runUntil's default wait
        // runs out first.
        return testing_support::runUntil([this] { return !controller->isImporting(); });
    }
    // Names stored in sites.xml for a site.
    std::vector<wxString> storedImages(const wxString& siteName) {
        std::vector<wxString> names;
        // A missing or broken file is not handled here: the result of the read is dereferenced as
        // it comes.
        const auto root = TwPlistReadFile(data.path() / "sites.xml");
        for (const TwPlistValue& site : root->items()) {
            if (site.get("galleryName").asWxString() != siteName) continue;
            for (const auto& entry : site.get("images").entries()) names.push_back(entry.second.asWxString());
        }
        return names;
    }

    // Declared first among the members, so it is destroyed last, after the controller and the
    // scripted services.
    ScopedDataFolder data;
    // Holds the queued answers: typed names, confirmations, chosen or clipboard files. It also
    // records alerts, opened addresses, start folders and offered extensions.
    ScriptedServices scripted;
    RecordingView view;
    // Rebuilt only by SetUp and by TheStartUpAlertNamesTheKeptCopies. TearDown resets it before
    // releasing the singletons.
    std::unique_ptr<TwMainWindowController> controller;
};

}  // namespace

TEST_F(MainWindowControllerTest, StartsWithTheHeaderAndTheSitesInNameOrder) {
    // A lower-case 'a' sorts after 'M' by byte value, so "apple Trip" coming first shows that the
    // order ignores letter case.
    sites().addObject(std::make_shared<TwSite>("apple Trip"));
    TwNotificationCenter::defaultCenter().deliverPending();
    // Four rows: the header and three sites.
    ASSERT_EQ(controller->rowCount(), 4);
    EXPECT_EQ(controller->rowTitle(0), "SITES");
    EXPECT_EQ(controller->rowTitle(1), "apple Trip");
    EXPECT_EQ(controller->rowTitle(2), "Morning Light");
    EXPECT_EQ(controller->rowTitle(3), "Night Sky");
    EXPECT_FALSE(controller->rowHasContextMenu(0));
    EXPECT_TRUE(controller->rowHasContextMenu(1));
    // "None" is the first effect, the one Night Sky's effect change later chooses with index 0.
    EXPECT_EQ(controller->effectNames().front(), "None");
    EXPECT_GT(controller->effectNames().size(), 1u);
}

TEST_F(MainWindowControllerTest, SelectionEventsGiveTheEnabledSets) {
    // Everything a selected site enables: edit, publish, effects and the site menu items. Making a
    // new site is off.
    TwMainWindowState siteState;
    siteState.makeSiteButton = siteState.makeNewSiteItem = false;
    siteState.editButton = siteState.publishButton = siteState.effectPopup = true;
    siteState.settingsItem = siteState.addImageItem = siteState.deleteSiteItem = siteState.editSiteItem =
        siteState.publishItem = siteState.changeThemeItem = true;
    // The default state is the one with no site selected.
    const TwMainWindowState noSite;  // make-site possible, nothing else

    struct Row { std::function<void()> act; TwMainWindowState expected; const char* why; };
    // The rows run in order on the same controller, so each row starts from the selection the row
    // before it left.
    const Row rows[] = {
        {[&] { controller->selectRow(1); }, siteState, "a site row"},
        {[&] { controller->selectRow(0); }, noSite, "the header"},
        {[&] { controller->selectRow(2); }, siteState, "another site row"},
        {[&] { controller->selectRow(-1); }, noSite, "no row"},
        {[&] {
             controller->selectRow(1);
             // The static int serves only as the sender's address. The photo source list is the
             // one taking the selection.
             static const int source = 0;  // the photo-source list takes the selection
             // Delivered Now, so the site selection is already cleared when the state is compared.
             TwNotificationCenter::defaultCenter().postObject(TW_DESELECT_ALL_TREE_ITEMS_NOTIFICATION, &source,
                                                              TwDelivery::Now);
         },
         noSite, "a photo-source selection"},
        {[&] {
             // The same row is deleted twice, and the second site moves up into row 1 after the
             // first delete. No confirmation answer is queued, and the row count of 1 afterwards
             // shows that both deletes went through.
             controller->selectRow(1);
             controller->deleteSelectedSite();
             controller->selectRow(1);
             controller->deleteSelectedSite();
         },
         noSite, "deleting the only site left"},
    };
    for (const Row& row : rows) {
        row.act();
        EXPECT_EQ(controller->state(), row.expected) << row.why;
    }
    // Only the header row is left.
    EXPECT_EQ(controller->rowCount(), 1);
    // A new site can still be made.
    scripted.typedNames = {wxString("Fresh Start")};
    controller->makeSiteClick();
    // With no site selected, the new site is empty, and it becomes the selection in row 1 because
    // it is the only site.
    EXPECT_EQ(controller->selectedSite()->name(), "Fresh Start");
    EXPECT_EQ(controller->selectedRow(), 1);

    // Photo selection enables removing photos.
    controller->selectRow(rowOf("Fresh Start"));
    // The new site has no photos, so no selection can exist and removing photos stays off.
    EXPECT_FALSE(controller->state().deleteImagesItem);

    // Checking the published site is for a site that goes to a server.
    std::vector<wxString> checked;
    // The handler receives the site; recording its name shows whether the click reached it and for
    // which site.
    controller->setCheckPublishedSiteHandler([&](TwSite& site) { checked.push_back(site.name()); });
    // The site has no publish address yet, so the click does nothing.
    controller->checkPublishedSiteClick();
    EXPECT_TRUE(checked.empty());
    // A server address is enough to enable the item; nothing is published here.
    controller->selectedSite()->setPublishTo("sftp://ann@example.org/www/");
    EXPECT_TRUE(controller->state().checkPublishedSiteItem);
    controller->checkPublishedSiteClick();
    EXPECT_EQ(checked, std::vector<wxString>{"Fresh Start"});
}

TEST_F(MainWindowControllerTest, TwentyPhotoRuleThroughEveryEntryPoint) {
    // Five photo files, written to disk at test time.
    const std::vector<fs::path> files = photoFiles(5);
    std::vector<fs::path> withText = files;
    // Offered with the photos by the file entries. It is refused for its type, so it never counts
    // as over the limit.
    withText.push_back(data.path() / "notes.txt");  // not a photo type: skipped, not counted
    testing_support::writeFile(withText.back(), "text");

    // Library photos to offer by name: the sample's five.
    const auto libraryNames = [] {
        std::vector<wxString> names;
        for (const auto& ref : TwImageLibrary::sharedInstance().getArrayOfAllImages()) names.push_back(ref.fileName);
        return names;
    }();
    ASSERT_EQ(libraryNames.size(), 5u);

    using Add = std::function<void(const TwSiteCollection::Object& target)>;
    // Wraps an action that works on the current selection: it selects the target's row first and
    // then runs it.
    const auto viaSelected = [&](std::function<void()> act) {
        // act is copied into the wrapper, so the wrapper can outlive the temporary the caller
        // passed in.
        return Add([this, act](const TwSiteCollection::Object& target) {
            controller->selectRow(rowOf(target->name()));
            act();
        });
    };
    // Selects all five photos shown on Morning Light, then runs the action against the target.
    // These entries add library photos by name, with no files.
    const auto byNameFromMorningLight = [&](std::function<void(const TwSiteCollection::Object&)> act) {
        return Add([this, act](const TwSiteCollection::Object& target) {
            controller->selectRow(rowOf("Morning Light"));
            controller->selectAllPhotos();
            act(target);
        });
    };
    // Nine ways of adding photos. Each is run against the three cases below, so 27 target sites
    // are made.
    const std::pair<const char*, Add> entries[] = {
        {"open dialog", viaSelected([&] {
             scripted.chosenFiles = withText;
             controller->addImagesClick();
         })},
        {"paste", viaSelected([&] {
             scripted.clipboardFiles = withText;
             controller->pasteClick();
         })},
        {"drop on the grid", viaSelected([&] { controller->dropFilesOnGrid(withText); })},
        {"files dropped on a site row",
         [&](const TwSiteCollection::Object& target) {
             TwDropData drop;
             drop.files = withText;
             EXPECT_TRUE(controller->dropOnRow(rowOf(target->name()), drop));
         }},
        {"photos dragged onto a site row", byNameFromMorningLight([&](const TwSiteCollection::Object& target) {
             TwDropData drop;
             drop.photoDrag = controller->dragPayloadForSelection();
             EXPECT_TRUE(controller->dropOnRow(rowOf(target->name()), drop));
         })},
        {"add-to-site submenu", byNameFromMorningLight([&](const TwSiteCollection::Object& target) {
             controller->addSelectionToSite(target->name());
         })},
        {"photo-source album dragged onto a site row",
         [&](const TwSiteCollection::Object& target) {
             TwDropData drop;
             // A new album over the same five files is built for each case.
             drop.photoDrag = controller->dragPayloadForAlbum(albumOf(files)->dataPointer);
             EXPECT_TRUE(controller->dropOnRow(rowOf(target->name()), drop));
         }},
        {"photo-source album dragged onto the grid",
         [&](const TwSiteCollection::Object& target) {
             TwDropData drop;
             drop.photoDrag = controller->dragPayloadForAlbum(albumOf(files)->dataPointer);
             controller->selectRow(rowOf(target->name()));
             EXPECT_TRUE(controller->dropOnGrid(drop));
         }},
        {"album photos through the add-to-site submenu",
         [&](const TwSiteCollection::Object& target) {
             // Shows the album instead of a site, selects its five photos, and adds them through
             // the submenu by the target's name.
             selectAlbum(albumOf(files));
             controller->selectAllPhotos();
             controller->addSelectionToSite(target->name());
         }},
    };
    // Every entry offers five photos; the file entries a text file too.
    struct Case { std::size_t present, added; };
    // Each case is {photos already present, photos expected added} under the limit of twenty: 0+5,
    // 18+2 and 20+0. The other 5 - added are refused as over the limit; with 18 present, 2 are
    // added and 3 refused.
    const Case cases[] = {{0, 5}, {18, 2}, {20, 0}};
    int n = 0;
    for (const auto& [entry, add] : entries) {
        for (const Case& c : cases) {
            // A new site for every entry and case ("Target 0" to "Target 26"), so no case inherits
            // photos from another.
            const auto target = addSiteWith(wxString::Format("Target %d", n++), c.present);
            // Alerts and reports are cleared for each case, so the counts below belong to this
            // batch alone.
            scripted.alerts.clear();
            controller->dismissImportReports();
            add(target);
            // ASSERT stops the whole test on a timeout, because everything after it assumes the
            // batch has ended.
            ASSERT_TRUE(waitForImports()) << entry;
            EXPECT_EQ(target->numImages(), c.present + c.added) << entry << " with " << c.present;
            EXPECT_TRUE(scripted.alerts.empty()) << entry << ": no dialog stops the user";
            const auto& reports = controller->importReports();
            // A batch with nothing to tell may leave no report, for example five library photos
            // added by name to an empty site. An absent report then counts as zero refused.
            const TwImportReport* report = reports.empty() ? nullptr : &reports.back();
            EXPECT_EQ(report ? report->countOf(TwRefusalReason::OverLimit) : 0u, 5 - c.added)
                << entry << " with " << c.present;
            if (report) {
                // Every refusal of one batch goes into a single report.
                EXPECT_EQ(reports.size(), 1u) << entry << ": one message per batch";
                EXPECT_EQ(report->added, c.added) << entry << " with " << c.present;
                EXPECT_EQ(report->siteName, target->name()) << entry;
            }
            // Checked only when something was added. The stored list matches present plus added
            // with no save called here, so adding saves on its own.
            if (c.added > 0) {
                EXPECT_EQ(storedImages(target->name()).size(), c.present + c.added) << entry << ": saved at once";
            }
        }
    }
}

// Photos of an album that are on the site already take no new place: the
// rest of the album fills the site up to its limit.
TEST_F(MainWindowControllerTest, AnAlbumPartlyOnTheSiteFillsItsFreePlaces) {
    const std::vector<fs::path> files = photoFiles(5, "album");
    const auto target = addSiteWith("Partly", 15);
    // The ASSERT inside the lambda returns only from the lambda, not from the test.
    const auto dropAlbum = [&](const std::vector<fs::path>& photos) {
        TwDropData drop;
        drop.photoDrag = controller->dragPayloadForAlbum(albumOf(photos)->dataPointer);
        EXPECT_TRUE(controller->dropOnRow(rowOf("Partly"), drop));
        ASSERT_TRUE(waitForImports());
    };
    // Two album photos into 15 present gives 17, leaving three free places.
    dropAlbum({files[0], files[1]});
    ASSERT_EQ(target->numImages(), 17u);
    // Cleared so the report check after the second drop sees only that drop.
    controller->dismissImportReports();
    // The two photos already on the site take no place, so the other three fill the three free
    // places exactly and nothing is refused.
    dropAlbum(files);
    EXPECT_EQ(target->numImages(), 20u);
    EXPECT_TRUE(controller->importReports().empty()) << "nothing refused: all five are on the site";
}

TEST_F(MainWindowControllerTest, NewSiteFromASelectionTakesAtMostTwenty) {
    // An empty site that will be given 25 library photos directly, past the limit the controller
    // keeps.
    auto big = std::make_shared<TwSite>("Big");
    sites().addObject(big);
    TwNotificationCenter::defaultCenter().deliverPending();
    controller->selectRow(rowOf("Big"));
    // 25 photos in the library, all shown on one site (older data may hold more than 20).
    TwDropData drop;
    drop.files = photoFiles(25);
    // Big starts with an empty list while its photos are imported.
    big->setAllImages({});
    // Imports the 25 files straight into the library, without the controller and so without the
    // limit. Each request pairs a file with an empty thumbnail path, and the names the library
    // saved are the ones given to Big.
    const auto imported = [&] {
        std::vector<TwThumbAndFullPaths> requests;
        for (const fs::path& file : drop.files) requests.emplace_back(file, fs::path());
        library_fixtures::NotificationLog log;
        TwImageLibrary::sharedInstance().addImages(std::move(requests));
        EXPECT_TRUE(library_fixtures::waitForBatch(log));
        return log.savedNames();
    }();
    ASSERT_EQ(imported.size(), 25u);
    // 25 names on one site, more than the controller would ever add.
    big->setAllImages(imported);
    // Selecting the header and then Big again makes the controller show the 25 names just set.
    controller->selectRow(0);
    controller->selectRow(rowOf("Big"));
    controller->selectAllPhotos();
    ASSERT_EQ(controller->photoSelection().size(), 25u);
    scripted.typedNames = {wxString("From Selection")};
    controller->makeSiteClick();
    const auto made = sites().getSiteByName("From Selection");
    ASSERT_TRUE(made);
    // The first 20 of the 25 selected photos are taken, in their order.
    EXPECT_EQ(made->numImages(), 20u);
    EXPECT_EQ(made->images().front(), imported.front());
    ASSERT_EQ(controller->importReports().size(), 1u);
    // The 5 left over are reported as over the limit.
    EXPECT_EQ(controller->importReports()[0].countOf(TwRefusalReason::OverLimit), 5u);
    EXPECT_EQ(storedImages("From Selection").size(), 20u);
}

TEST_F(MainWindowControllerTest, ImportsQueueAndADeletedSiteGetsNothing) {
    auto first = std::make_shared<TwSite>("First");
    auto second = std::make_shared<TwSite>("Second");
    sites().addObject(first);
    sites().addObject(second);
    TwNotificationCenter::defaultCenter().deliverPending();

    // Everything below happens before the main loop hears that the first
    // batch ended, so that import counts as running throughout.
    TwDropData a, b, c;
    // Three batches of files. c's 19 go to Second, which already waits for b's 2.
    a.files = photoFiles(3, "a");
    b.files = photoFiles(2, "b");
    c.files = photoFiles(19, "c");
    ASSERT_TRUE(controller->dropOnRow(rowOf("First"), a));
    // The first batch is still running, so this one waits in the queue rather than being dropped.
    ASSERT_TRUE(controller->dropOnRow(rowOf("Second"), b));  // queued, not dropped
    EXPECT_TRUE(controller->isImporting());
    // Only b waits at this point; c is queued after this check.
    EXPECT_EQ(controller->queuedImports(), 1u);
    // Second already waits for 2: of 19 more, 18 find a place.
    ASSERT_TRUE(controller->dropOnRow(rowOf("Second"), c));

    // The target of the running import goes away.
    controller->setRightClickRow(rowOf("First"));
    controller->deleteRightClickedSite();
    EXPECT_FALSE(sites().getSiteByName("First"));
    ASSERT_TRUE(waitForImports());
    // The test still holds First, so the object survives leaving the collection. It got none of
    // its running batch.
    EXPECT_EQ(first->numImages(), 0u);
    EXPECT_EQ(second->numImages(), 20u);
    EXPECT_EQ(storedImages("Second").size(), 20u);
    EXPECT_TRUE(storedImages("First").empty());
    // One report: the last batch's photo with no place (none for the deleted site).
    ASSERT_EQ(controller->importReports().size(), 1u);
    EXPECT_EQ(controller->importReports()[0].siteName, "Second");
    EXPECT_EQ(controller->importReports()[0].added, 18u);
    EXPECT_EQ(controller->importReports()[0].countOf(TwRefusalReason::OverLimit), 1u);
}

TEST_F(MainWindowControllerTest, QuitAsksBeforeStoppingAnImport) {
    controller->selectRow(rowOf("Night Sky"));
    // No main loop runs between the drop and the checks below, so the end of the batch cannot be
    // heard and the import still counts as running.
    controller->dropFilesOnGrid(photoFiles(2));
    // A "no" to the quit question keeps the application and the import running.
    scripted.confirmAnswers = {false};
    EXPECT_FALSE(controller->applicationShouldTerminate());
    EXPECT_TRUE(controller->isImporting());
    scripted.confirmAnswers = {true};
    EXPECT_TRUE(controller->applicationShouldTerminate());
    // Quitting after a "yes" leaves sites.xml in the data folder.
    EXPECT_TRUE(fs::exists(data.path() / "sites.xml"));
}

TEST_F(MainWindowControllerTest, SiteNamesForNewSitesAndRenames) {
    // New sites: the name prompt stays open (asked again) after a refusal.
    struct NewRow { wxString typed; wxString made; wxString alert; const char* why; };
    // Each row is {typed name, name made, alert shown, reason}. An empty "made" means the name is
    // refused and no site is made.
    const NewRow news[] = {
        {"  Trip/2024? ", "Trip2024", "", "cleaned"},
        {"   ", "", "You must enter a site name!", "empty after cleaning"},
        {"morning LIGHT", "", "A site with this name already exists, please choose a different name.",
         "a clash in another case"},
        {"..", "", "This name cannot be used for a site, please choose a different name.", "dot dot"},
        {".", "", "This name cannot be used for a site, please choose a different name.", "dot"},
    };
    for (const NewRow& row : news) {
        scripted.alerts.clear();
        // One name only: after a refusal the prompt asks again, finds no more names and is
        // cancelled, so exactly one alert is shown.
        scripted.typedNames = {row.typed};  // then Cancel
        const std::size_t before = sites().count();
        // The header is selected, so the new site is made without photos.
        controller->selectRow(0);
        controller->makeSiteClick();
        if (row.made.empty()) {
            EXPECT_EQ(sites().count(), before) << row.why;
            ASSERT_EQ(scripted.alerts.size(), 1u) << row.why;
            EXPECT_EQ(scripted.alerts[0].second, row.alert) << row.why;
        } else {
            EXPECT_TRUE(scripted.alerts.empty()) << row.why;
            ASSERT_TRUE(controller->selectedSite()) << row.why;
            EXPECT_EQ(controller->selectedSite()->name(), row.made) << row.why;
        }
    }

    // Renames in place.
    struct RenameRow { wxString typed; bool accepted; wxString name; bool alert; const char* why; };
    // The rows run in order on one site: Night Sky becomes "night sky" and finally "Stars".
    // Refused rows leave it as "night sky".
    const RenameRow renames[] = {
        {"Night Sky", true, "Night Sky", false, "its own name"},
        {"night sky", true, "night sky", false, "a change of its own letter case"},
        {"MORNING light", false, "night sky", true, "another site's name in another case"},
        {"..", false, "night sky", true, "dot dot"},
        {"", false, "night sky", false, "empty: ignored"},
        {"Stars/", true, "Stars", false, "cleaned"},
    };
    for (const RenameRow& row : renames) {
        scripted.alerts.clear();
        view.editedRows.clear();
        int at = -1;
        // Finds the site under whatever name the earlier rows left it with, "night sky" in any
        // case or "Stars".
        for (int r = 1; r < controller->rowCount(); ++r) {
            if (controller->siteAtRow(r)->name().CmpNoCase("night sky") == 0 ||
                controller->siteAtRow(r)->name() == "Stars")
                at = r;
        }
        ASSERT_GE(at, 1);
        EXPECT_EQ(controller->renameSiteAtRow(at, row.typed), row.accepted) << row.why;
        // Delivers what the rename posted before the collection is checked.
        TwNotificationCenter::defaultCenter().deliverPending();
        EXPECT_TRUE(sites().getSiteByName(row.name)) << row.why;
        EXPECT_EQ(scripted.alerts.size(), row.alert ? 1u : 0u) << row.why;
        // A refused name that raised an alert reopens editing on the row. The silent empty-name
        // refusal does not.
        EXPECT_EQ(view.editedRows.size(), row.alert ? 1u : 0u) << row.why << ": editing again";
    }
    // Renames are saved at once.
    EXPECT_TRUE(testing_support::readFile(data.path() / "sites.xml").find("<string>Stars</string>") != std::string::npos);
}

TEST_F(MainWindowControllerTest, DeletingSitesSelectsTheNeighbourOrNothing) {
    sites().addObject(std::make_shared<TwSite>("Zebra"));
    // Rows: 0 SITES, 1 Morning Light, 2 Night Sky, 3 Zebra.
    TwNotificationCenter::defaultCenter().deliverPending();  // rows: SITES, Morning Light, Night Sky, Zebra

    controller->selectRow(2);
    // This one "no" cancels the first delete. The deletes in the loop queue no answer, and they go
    // through.
    scripted.confirmAnswers = {false};
    controller->deleteSelectedSite();
    EXPECT_EQ(sites().count(), 3u) << "Cancel keeps the site";
    EXPECT_EQ(scripted.alerts.back().first, "Confirm Delete");
    EXPECT_EQ(scripted.alerts.back().second, "Are you sure you want to delete this site?");

    struct Row { int select; int expected; const char* why; };
    // Each row is {row selected, row selected afterwards, reason}. The rows run in sequence:
    // deleting Night Sky from row 2 selects Morning Light in row 1; then Zebra, now in row 2,
    // gives row 1 again; then deleting the last site leaves only the header, which counts as no
    // selection (-1).
    const Row rows[] = {
        {2, 1, "the middle of three: the row above"},
        {2, 1, "the last of two: the row above"},
        {1, -1, "the only one: the header, so nothing"},
    };
    for (const Row& row : rows) {
        controller->selectRow(row.select);
        // The site's folder is made first, so the check below shows that deleting a site also
        // removes its folder.
        const fs::path folder = controller->selectedSite()->siteFolder();
        fs::create_directories(folder);
        controller->deleteSelectedSite();
        TwNotificationCenter::defaultCenter().deliverPending();
        EXPECT_EQ(controller->selectedRow(), row.expected) << row.why;
        EXPECT_FALSE(fs::exists(folder)) << row.why;
    }
    EXPECT_EQ(sites().count(), 0u);
}

TEST_F(MainWindowControllerTest, ReorderAppliesToShownPhotosAndKeepsAMissingOne) {
    const auto site = sites().getSiteByName("Morning Light");
    std::vector<wxString> names = site->images();  // five library photos
    // The list becomes [n0, missing, n1, n2, n3, n4]. names[0] is n0, names[2] to names[4] are n1
    // to n3, and the last shown photo is n4.
    names.insert(names.begin() + 1, "not-in-library.jpg");
    site->setAllImages(names);
    controller->selectRow(rowOf("Morning Light"));
    // The name missing from the library is not shown: the controller shows 5 of the site's 6
    // names.
    ASSERT_EQ(controller->photos().size(), 5u);
    const wxString last = controller->photos()[4].fileName;

    // Moves shown photo 4 to shown place 0.
    ASSERT_TRUE(controller->moveItemsAtIndexes({4}, 0));
    EXPECT_EQ(controller->photos()[0].fileName, last);
    EXPECT_EQ(controller->photoSelection(), (std::set<std::size_t>{0})) << "the moved photo stays selected";
    // n4 goes to the front, and the missing name stays at index 1, where it was before.
    const std::vector<wxString> expected = {last, "not-in-library.jpg", names[0], names[2], names[3], names[4]};
    EXPECT_EQ(site->images(), expected);
    EXPECT_EQ(storedImages("Morning Light"), expected) << "saved at once";

    controller->selectRow(0);
    // With the header selected, no site's list can change.
    EXPECT_FALSE(controller->moveItemsAtIndexes({0}, 2)) << "without a site nothing moves";
}

TEST_F(MainWindowControllerTest, CaptionsAreUpperCaseShortAndSavedWhenEditingEnds) {
    controller->selectRow(rowOf("Night Sky"));
    // The label counts the site's photos.
    EXPECT_EQ(controller->label(), "3 images");
    // With one photo selected the caption field appears and the label counts the selection.
    controller->setPhotoSelection({1});
    EXPECT_TRUE(controller->captionFieldShown());
    EXPECT_EQ(controller->label(), "1 of 3 selected");
    const wxString name = controller->photos()[1].fileName;

    // The caption comes back in upper case with the caret kept at 6. It is stored on the site at
    // once but not yet in sites.xml.
    const TwCaptionEdit shown = controller->editCaption({"rocket launch", 6, 0, 6});
    EXPECT_EQ(shown.text, "ROCKET LAUNCH");
    EXPECT_EQ(shown.caret, 6);
    EXPECT_EQ(controller->photos()[1].title, "ROCKET LAUNCH");
    EXPECT_EQ(controller->selectedSite()->getCaptionForImageName(name), wxString("ROCKET LAUNCH"));
    EXPECT_EQ(testing_support::readFile(data.path() / "sites.xml").find("ROCKET LAUNCH"), std::string::npos);
    // The caption is written to sites.xml only when editing ends.
    controller->endCaptionEditing();
    EXPECT_NE(testing_support::readFile(data.path() / "sites.xml").find("ROCKET LAUNCH"), std::string::npos);

    // A 200-character caption is cut to 125.
    controller->editCaption({wxString(wxUniChar('q'), 200), 200, 200, 200});
    EXPECT_EQ(controller->captionText().length(), 125u);
    // Changing the selection ends the editing, which saves the 125 upper-case Q's. With two photos
    // selected the field is hidden but the panel stays.
    controller->setPhotoSelection({0, 1});  // changing the selection ends the editing
    EXPECT_FALSE(controller->captionFieldShown());
    EXPECT_TRUE(controller->captionPanelShown());
    EXPECT_NE(testing_support::readFile(data.path() / "sites.xml").find(std::string(125, 'Q')), std::string::npos);
    EXPECT_EQ(controller->label(), "2 of 3 selected");
    // With no selection the caption panel is hidden too.
    controller->setPhotoSelection({});
    EXPECT_FALSE(controller->captionPanelShown());
}

TEST_F(MainWindowControllerTest, ForeignDropsAreRefused) {
    controller->selectRow(rowOf("Morning Light"));
    controller->selectAllPhotos();
    TwDropData internal;
    // An internal drag of Morning Light's five library photos.
    internal.photoDrag = controller->dragPayloadForSelection();
    TwDropData text;
    text.plainTextOnly = true;
    TwDropData foreign;
    // A payload the controller did not make, however it is formed, is refused.
    foreign.photoDrag = wxString("/etc/passwd\n");
    // Row 0 is the header and -1 is no row; neither takes a drop.
    EXPECT_FALSE(controller->canDropOnRow(0, internal)) << "the header takes no drops";
    EXPECT_FALSE(controller->canDropOnRow(-1, internal));
    EXPECT_TRUE(controller->canDropOnRow(rowOf("Night Sky"), internal));
    // Plain text alone is not a drop of photos.
    EXPECT_FALSE(controller->dropOnRow(rowOf("Night Sky"), text));
    EXPECT_FALSE(controller->dropOnRow(rowOf("Night Sky"), foreign));
    EXPECT_EQ(sites().getSiteByName("Night Sky")->numImages(), 3u);
    // By name: no second library copy.
    const std::size_t before = TwImageLibrary::sharedInstance().count();
    // Night Sky's three photos are among the library's five, so adding Morning Light's five brings
    // only the two it lacks: 3 becomes 5.
    EXPECT_TRUE(controller->dropOnRow(rowOf("Night Sky"), internal));
    EXPECT_EQ(sites().getSiteByName("Night Sky")->numImages(), 5u);
    // Added by name: the library count does not change.
    EXPECT_EQ(TwImageLibrary::sharedInstance().count(), before);
    // With Morning Light selected, the submenu lists only the other site.
    EXPECT_EQ(controller->addToSiteNames(), std::vector<wxString>{"Night Sky"});
}

TEST_F(MainWindowControllerTest, RemovingPhotosAsksAndAFailedSaveIsShownOnce) {
    controller->selectRow(rowOf("Night Sky"));
    controller->setPhotoSelection({0});
    // "No" keeps all three photos; this is the first confirmation recorded.
    scripted.confirmAnswers = {false};
    controller->deleteSelectedImages();
    EXPECT_EQ(controller->photos().size(), 3u);
    EXPECT_EQ(scripted.alerts.back().second, "Are you sure you want to remove this image from your site?");

    // sites.xml cannot be written: below a plain file.
    testing_support::writeFile(data.path() / "blocker", "x");
    // The save folder is a plain file, so no sites.xml can be written below it.
    sites().setSaveDir(TwPathToString(data.path() / "blocker"));
    scripted.alerts.clear();
    // The queued "no" is used up, so this removal is confirmed and goes ahead; its save fails.
    controller->deleteSelectedImages();
    EXPECT_EQ(controller->photos().size(), 2u);
    controller->setPhotoSelection({0});
    // Another confirmed removal whose save fails again. The failure is shown only once, so alerts
    // holds two confirmations and one save alert, in the order confirm, save alert, confirm.
    controller->deleteSelectedImages();
    ASSERT_EQ(scripted.alerts.size(), 3u) << "two confirmations and one save alert";
    EXPECT_EQ(scripted.alerts[1].first, "Oh no!");
    // A publish stops on it: that is always told.
    EXPECT_FALSE(controller->saveSitesBeforePublishing());
    ASSERT_EQ(scripted.alerts.size(), 4u);
    EXPECT_NE(scripted.alerts[3].second.find("not published"), wxString::npos);
    // With the folder back, saving works again.
    sites().setSaveDir(TwPathToString(data.path()));
    EXPECT_TRUE(controller->saveSites());
}

TEST_F(MainWindowControllerTest, HelpOpensTheShippedPage) {
    controller->helpClick();
    ASSERT_EQ(scripted.opened.size(), 1u);
    // One address is opened, and it points at the shipped help page.
    EXPECT_NE(scripted.opened[0].find("help/index.html"), std::string::npos);
}

TEST_F(MainWindowControllerTest, AnAlbumShowsItsPhotosAndBecomesASiteWithCaptions) {
    controller->selectRow(rowOf("Morning Light"));
    const TwPhotoSourceTree album = albumOf(photoFiles(25, "album"));
    // Showing the album clears the site selection, so no row is selected and only making a site is
    // possible.
    selectAlbum(album);
    ASSERT_TRUE(controller->shownAlbum());
    EXPECT_FALSE(controller->selectedSite());
    EXPECT_EQ(controller->selectedRow(), -1);
    EXPECT_EQ(controller->state(), TwMainWindowState()) << "make-site possible, nothing else";
    EXPECT_EQ(controller->label(), "25 images");
    controller->setPhotoSelection({0, 3});
    EXPECT_EQ(controller->label(), "2 of 25 selected");
    // Each selected album photo gives one file for dragging.
    EXPECT_EQ(controller->dragFilesForSelection().size(), 2u);
    EXPECT_FALSE(controller->moveItemsAtIndexes({0}, 3)) << "an album is never reordered";

    // A new site from the two selected album photos.
    scripted.typedNames = {wxString("Two Of Them")};
    // The new site is made from the two selected album photos. Their import runs in the
    // background, hence the wait.
    controller->makeSiteClick();
    ASSERT_TRUE(waitForImports());
    const auto two = sites().getSiteByName("Two Of Them");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->numImages(), 2u);
    EXPECT_EQ(controller->selectedSite(), two);
    // Afterwards the new site is selected in place of the album.
    EXPECT_FALSE(controller->shownAlbum());

    // The whole album: its first 20 photos, one alert, the title as caption.
    scripted.alerts.clear();
    // "two of them" clashes with "Two Of Them" when case is ignored, so one alert is shown, the
    // prompt asks again and takes "Holidays".
    scripted.typedNames = {wxString("two of them"), wxString("Holidays")};  // a clash first, then the album's name
    controller->makeSiteWithAlbumClick(*album);
    ASSERT_TRUE(waitForImports());
    const auto made = sites().getSiteByName("Holidays");
    ASSERT_TRUE(made);
    EXPECT_EQ(controller->selectedSite(), made);
    // Twenty of the album's 25 photos, in album order, and 5 are reported over the limit.
    EXPECT_EQ(made->numImages(), 20u);
    ASSERT_FALSE(controller->importReports().empty());
    EXPECT_EQ(controller->importReports().back().countOf(TwRefusalReason::OverLimit), 5u);
    EXPECT_EQ(scripted.alerts.front().first, "Oh no!") << "the clash is shown, the sheet asked again";
    // The first photo's title becomes its caption, in upper case.
    EXPECT_EQ(made->getCaptionForImageName(made->images().front()).value_or(""), "BEACH AT NOON");
    EXPECT_EQ(storedImages("Holidays").size(), 20u);

    // Foreign or stale source drags are refused.
    TwDropData stale;
    stale.photoDrag = controller->dragPayloadForAlbum(album->dataPointer);
    // Making a newer payload for the same album makes the earlier one stale, so it is refused.
    controller->dragPayloadForAlbum(album->dataPointer);  // a newer drag replaces it
    EXPECT_FALSE(controller->canDropOnRow(rowOf("Morning Light"), stale));
}

TEST_F(MainWindowControllerTest, KeyboardReorderMovesTheSelectionAndSavesAtOnce) {
    const auto site = sites().getSiteByName("Morning Light");
    const std::vector<wxString> names = site->images();
    ASSERT_EQ(names.size(), 5u);
    // Each row is {selection, step, expected order given as indexes into the original names,
    // selection afterwards, reason}.
    struct Row { std::set<std::size_t> selected; TwPhotoStep step; std::vector<int> order; std::set<std::size_t> after; const char* why; };
    const Row rows[] = {
        {{1}, TwPhotoStep::Later, {0, 2, 1, 3, 4}, {2}, "one place later"},
        {{1}, TwPhotoStep::Earlier, {1, 0, 2, 3, 4}, {0}, "one place earlier"},
        {{0}, TwPhotoStep::Earlier, {0, 1, 2, 3, 4}, {0}, "the first goes no further"},
        {{4}, TwPhotoStep::Later, {0, 1, 2, 3, 4}, {4}, "the last goes no further"},
        {{1, 3}, TwPhotoStep::Later, {0, 2, 4, 1, 3}, {3, 4}, "two apart move as one block"},
        {{1, 3}, TwPhotoStep::Earlier, {1, 3, 0, 2, 4}, {0, 1}, "the block, earlier"},
        {{2}, TwPhotoStep::ToStart, {2, 0, 1, 3, 4}, {0}, "to the start"},
        {{2}, TwPhotoStep::ToEnd, {0, 1, 3, 4, 2}, {4}, "to the end"},
    };
    for (const Row& row : rows) {
        // Each row starts from the original order, saved to disk. Reselecting the site makes the
        // controller show that order.
        site->setAllImages(names);
        ASSERT_TRUE(controller->saveSites());
        controller->selectRow(0);
        controller->selectRow(rowOf("Morning Light"));
        controller->setPhotoSelection(row.selected);
        std::vector<wxString> expected;
        for (int i : row.order) expected.push_back(names[static_cast<std::size_t>(i)]);
        // The move reports true exactly when the order changed.
        EXPECT_EQ(controller->moveSelectedPhotos(row.step), expected != names) << row.why;
        EXPECT_EQ(site->images(), expected) << row.why;
        // sites.xml has the new order with no save called here.
        EXPECT_EQ(storedImages("Morning Light"), expected) << row.why;
        EXPECT_EQ(controller->photoSelection(), row.after) << row.why;
    }
    controller->selectRow(0);
    EXPECT_FALSE(controller->moveSelectedPhotos(TwPhotoStep::ToEnd)) << "no site, nothing moves";
}

TEST_F(MainWindowControllerTest, UndoTakesBackRemovalsReordersCaptionsAndEffects) {
    const auto site = sites().getSiteByName("Morning Light");
    const std::vector<wxString> names = site->images();
    controller->selectRow(rowOf("Morning Light"));
    EXPECT_FALSE(controller->canUndo());
    EXPECT_FALSE(controller->canRedo());

    controller->setPhotoSelection({0});
    // Removing the first photo leaves four.
    controller->deleteSelectedImages();
    ASSERT_EQ(site->images().size(), 4u);
    controller->setPhotoSelection({0});
    // The new first photo goes to the end; moved is the order after this step.
    ASSERT_TRUE(controller->moveSelectedPhotos(TwPhotoStep::ToEnd));
    const std::vector<wxString> moved = site->images();
    controller->setPhotoSelection({1});
    const wxString captioned = controller->photos()[1].fileName;
    const std::optional<wxString> caption = site->getCaptionForImageName(captioned);
    controller->editCaption({"harbour", 7, 7, 7});
    // Two caption edits before editing ends count as one undo step.
    controller->editCaption({"harbour at dusk", 15, 15, 15});  // one edit, however many keys
    // An effect no site has yet, so sites.xml shows whether it is stored.
    const auto storedText = [this] { return testing_support::readFile(data.path() / "sites.xml"); };
    int effectRow = 1;
    // Starts at 1, past "None", and takes the first effect whose name appears nowhere in
    // sites.xml. Its later presence or absence there then shows whether it was stored.
    while (storedText().find(std::string(controller->effectNames()[effectRow].utf8_str())) != std::string::npos)
        ++effectRow;
    const wxString effect = controller->effectNames()[effectRow];
    const wxString original = site->settings().imageEffect;
    controller->endCaptionEditing();
    // Choosing the effect saves it at once and records the step.
    controller->chooseEffect(effectRow);
    EXPECT_EQ(site->settings().imageEffect, effect);
    EXPECT_EQ(controller->effectSelection(), effectRow) << "the pop-up keeps the choice";
    EXPECT_NE(storedText().find(std::string(effect.utf8_str())), std::string::npos) << "saved at once";

    EXPECT_EQ(controller->undoName(), "Effect Change");
    // Undo runs in reverse: effect, caption, move, removal. Each undo is saved, so after undoing
    // the move, sites.xml holds the four photos left by the removal.
    controller->undoClick();
    EXPECT_EQ(site->settings().imageEffect, original);
    EXPECT_NE(controller->effectSelection(), effectRow);
    EXPECT_EQ(storedText().find(std::string(effect.utf8_str())), std::string::npos);
    EXPECT_EQ(controller->undoName(), "Caption Change");
    controller->undoClick();
    EXPECT_EQ(site->getCaptionForImageName(captioned), caption);
    EXPECT_EQ(controller->undoName(), "Move Photo");
    controller->undoClick();
    EXPECT_EQ(storedImages("Morning Light"), std::vector<wxString>(names.begin() + 1, names.end()));
    EXPECT_EQ(controller->undoName(), "Remove Photo");
    controller->undoClick();
    EXPECT_EQ(site->images(), names);
    // Undoing the removal puts the photo back at the front and in sites.xml.
    EXPECT_EQ(storedImages("Morning Light"), names) << "the removed photo is back in sites.xml";
    EXPECT_EQ(controller->photos().size(), 5u);
    EXPECT_FALSE(controller->canUndo());

    // Redo does them again, in order.
    EXPECT_EQ(controller->redoName(), "Remove Photo");
    // Two redos apply the removal and the move again, leaving the caption and the effect to redo.
    controller->redoClick();
    controller->redoClick();
    EXPECT_EQ(storedImages("Morning Light"), moved);
    EXPECT_TRUE(controller->canRedo());

    // A photo added since (not a step of its own): the older steps would
    // drop it, so they are left out.
    site->addImage(names[0]);
    EXPECT_FALSE(controller->canUndo());
    EXPECT_EQ(controller->redoName(), "Caption Change") << "captions are another part";
    // There is nothing to undo, so the five photos stay.
    controller->undoClick();
    EXPECT_EQ(site->images().size(), 5u);

    // Steps of another site: Undo shows that site again.
    controller->selectRow(rowOf("Night Sky"));
    // Effect 0 is "None", stored as an empty string.
    controller->chooseEffect(0);
    EXPECT_EQ(controller->selectedSite()->settings().imageEffect, "") << "None";
    controller->selectRow(rowOf("Morning Light"));
    EXPECT_TRUE(controller->canUndo());
    // The undo belongs to Night Sky, so Night Sky is selected again and its effect goes back to
    // the sample's "Lomography".
    controller->undoClick();
    EXPECT_EQ(controller->selectedSite()->name(), "Night Sky");
    EXPECT_EQ(controller->selectedSite()->settings().imageEffect, "Lomography");
}

TEST_F(MainWindowControllerTest, DroppedPhotosArriveCaptionedAndSortByDateNameOrTitle) {
    using metadata_fixtures::writeJpegWithMetadata;
    const auto site = addSiteWith("Dated", 0);
    controller->selectRow(rowOf("Dated"));
    const fs::path in = data.path() / "dated";
    fs::create_directories(in);
    // c-undated has only an IPTC name, a-late a date and an XMP title, d-undated nothing, b-early
    // a date with an offset, and e-mid only an XMP date with an offset.
    writeJpegWithMetadata(in / "c-undated.jpg", {{"Iptc.Application2.ObjectName", "Zebra crossing"}});
    writeJpegWithMetadata(in / "a-late.jpg", {{"Exif.Photo.DateTimeOriginal", "2024:05:02 10:00:00"},
                                              {"Xmp.dc.title", "lang=x-default Afternoon"}});
    writeJpegWithMetadata(in / "d-undated.jpg", {});
    writeJpegWithMetadata(in / "b-early.jpg", {{"Exif.Photo.DateTimeOriginal", "2024:05:01 08:00:00"},
                                               {"Exif.Photo.OffsetTimeOriginal", "+02:00"}});
    writeJpegWithMetadata(in / "e-mid.jpg", {{"Xmp.photoshop.DateCreated", "2024-05-01T09:00:00-05:00"}});
    const std::vector<wxString> dropped = {"c-undated.jpg", "a-late.jpg", "d-undated.jpg", "b-early.jpg", "e-mid.jpg"};
    std::vector<fs::path> files;
    for (const wxString& name : dropped) files.push_back(in / name.utf8_string());
    ASSERT_TRUE(controller->dropFilesOnGrid(files));
    ASSERT_TRUE(waitForImports());
    // The photos arrive in the order they were dropped.
    ASSERT_EQ(site->images(), dropped);
    // Titles become upper-case captions; photos without a title get none.
    EXPECT_EQ(site->imageCaptions(), (std::map<wxString, wxString>{{"c-undated.jpg", "ZEBRA CROSSING"},
                                                                   {"a-late.jpg", "AFTERNOON"}}));

    controller->setPhotoSelection({1});
    EXPECT_TRUE(controller->canSortPhotos());
    // b-early's 08:00 at +02:00 is 06:00 UTC, and e-mid's 09:00 at -05:00 is 14:00 UTC on the same
    // day; a-late falls on the next day. Undated photos follow in their earlier order, c before d.
    ASSERT_TRUE(controller->sortPhotos(TwPhotoSortKey::DateTaken));
    const std::vector<wxString> byDate = {"b-early.jpg", "e-mid.jpg", "a-late.jpg", "c-undated.jpg", "d-undated.jpg"};
    EXPECT_EQ(site->images(), byDate) << "undated photos keep their order after the dated ones";
    EXPECT_EQ(storedImages("Dated"), byDate);
    // a-late was selected at index 1 and is at index 2 after the sort, so the selection followed
    // it.
    EXPECT_EQ(controller->photoSelection(), (std::set<std::size_t>{2})) << "the selection stays on its photo";
    // Sorting again changes nothing and returns false.
    EXPECT_FALSE(controller->sortPhotos(TwPhotoSortKey::DateTaken)) << "already in that order";
    EXPECT_EQ(controller->undoName(), "Sort by Date Taken");
    controller->undoClick();
    EXPECT_EQ(site->images(), dropped);

    // After the undo the order is c, a, d, b, e. Titled photos come first by title ("Afternoon",
    // then "Zebra crossing"), and the untitled keep their order: d, b, e.
    ASSERT_TRUE(controller->sortPhotos(TwPhotoSortKey::Title));
    EXPECT_EQ(site->images(),
              (std::vector<wxString>{"a-late.jpg", "c-undated.jpg", "d-undated.jpg", "b-early.jpg", "e-mid.jpg"}));
    ASSERT_TRUE(controller->sortPhotos(TwPhotoSortKey::Name));
    EXPECT_EQ(site->images(),
              (std::vector<wxString>{"a-late.jpg", "b-early.jpg", "c-undated.jpg", "d-undated.jpg", "e-mid.jpg"}));

    // The file's title waits in the emptied caption field; the tooltip
    // tells when and with what the photo was taken.
    controller->setPhotoSelection({0});
    controller->editCaption({"", 0, 0, 0});
    controller->endCaptionEditing();
    EXPECT_EQ(controller->captionText(), "");
    EXPECT_EQ(controller->captionPlaceholder(), "Afternoon");
    // d-undated has no title, so the standard prompt shows.
    controller->setPhotoSelection({3});
    EXPECT_EQ(controller->captionPlaceholder(), "Type a caption for this photo");
    // b-early's tooltip shows its local time as recorded, with no shift for the +02:00 offset.
    // d-undated, with no date, has an empty tooltip.
    EXPECT_EQ(TwPhotoToolTip(controller->photos()[1]), "1 May 2024, 08:00");
    EXPECT_EQ(TwPhotoToolTip(controller->photos()[3]), "");
}

TEST_F(MainWindowControllerTest, PasteActsOnlyWithASiteAndPhotosOnTheClipboard) {
    scripted.clipboardFiles = photoFiles(1);
    // There is no site yet, so pasting stays off even with a photo on the clipboard.
    controller->checkClipboard();
    EXPECT_FALSE(controller->canPastePhotos()) << "no site";
    scripted.clipboardFiles.clear();
    controller->selectRow(rowOf("Night Sky"));
    controller->checkClipboard();
    EXPECT_FALSE(controller->canPastePhotos()) << "nothing on the clipboard";
    scripted.clipboardFiles = photoFiles(1);
    // The clipboard has changed but has not been looked at again, so the earlier answer stands.
    EXPECT_FALSE(controller->canPastePhotos()) << "not looked at yet";
    controller->checkClipboard();
    EXPECT_TRUE(controller->canPastePhotos());
    // Leaving the site turns pasting off again.
    controller->selectRow(0);
    EXPECT_FALSE(controller->canPastePhotos());
}

TEST_F(MainWindowControllerTest, AddPhotosStartsInPicturesThenWhereTheUserLastAddedFrom) {
    const fs::path home = data.path() / "home";
    fs::create_directories(home / "Pictures");
    // HOME and XDG_CONFIG_HOME point into the data folder, so "Pictures" and the stored last
    // folder come from here.
    testing_support::ScopedEnv homeEnv("HOME", home.string());
    testing_support::ScopedEnv config("XDG_CONFIG_HOME", (home / ".config").string());
    controller->selectRow(rowOf("Night Sky"));

    // Nothing is chosen, so this dialog is cancelled and stores no folder.
    controller->addImagesClick();  // cancelled
    scripted.chosenFiles = photoFiles(1, "first");
    // Adding first0.jpg from data/incoming makes that folder the next starting place.
    controller->addImagesClick();
    ASSERT_TRUE(waitForImports());
    scripted.chosenFiles.clear();
    controller->addImagesClick();
    // With the last folder removed, the next dialog starts in Pictures again.
    fs::remove_all(data.path() / "incoming");
    controller->addImagesClick();
    const std::vector<fs::path> expected = {home / "Pictures", home / "Pictures", data.path() / "incoming",
                                            home / "Pictures"};
    EXPECT_EQ(scripted.startFolders, expected) << "a folder that is gone is not offered";

    // The filter lists every type the library takes.
    for (const std::string& type : TwPhotoFileExtensions()) {
        const wxString ext = wxString::FromUTF8(type);
        EXPECT_NE(std::find(scripted.offeredExtensions.begin(), scripted.offeredExtensions.end(), ext),
                  scripted.offeredExtensions.end()) << type;
        EXPECT_NE(std::find(scripted.offeredExtensions.begin(), scripted.offeredExtensions.end(), ext.Upper()),
                  scripted.offeredExtensions.end()) << type;
    }
}

// Damaged files (one cut off mid-file) take no place on the site: 20 good
// and 2 damaged give 20 photos; what is refused is named with its reason.
TEST_F(MainWindowControllerTest, ABatchReportsWhatItCouldNotAddAndWhy) {
    const fs::path in = data.path() / "incoming";
    const auto good = [&](const std::string& name) {
        // Good photos get the length of their name as writePhoto's last argument.
        library_fixtures::writePhoto(in / name, 48, 32, static_cast<int>(name.size()));
        return in / name;
    };
    const auto damaged = [&](const std::string& name) {
        // A file with a .jpg name whose contents are not a photo.
        testing_support::writeFile(in / name, "\xff\xd8\xff\xe0 these are not the bytes of a photo");
        return in / name;
    };
    const auto cutOff = [&](const std::string& name) {
        // A real 400x300 photo cut to its first half.
        library_fixtures::writePhoto(in / name, 400, 300, 7);
        const std::string bytes = testing_support::readFile(in / name);
        testing_support::writeFile(in / name, bytes.substr(0, bytes.size() / 2));
        return in / name;
    };
    fs::create_directories(in);
    const auto text = in / "notes.txt";
    testing_support::writeFile(text, "notes");

    struct Refused { std::string file; TwRefusalReason reason; };
    struct Row {
        const char* why;
        std::size_t present;
        std::function<std::vector<fs::path>()> files;
        std::size_t added;
        // Refusals named with their reason. Those over the limit are only counted.
        std::vector<Refused> refused;  // besides those over the limit
        std::size_t overLimit;
    };
    const Row rows[] = {
        {"a damaged file and a text file", 0, [&] { return std::vector<fs::path>{good("a.jpg"), damaged("bad.jpg"), text}; },
         1, {{"bad.jpg", TwRefusalReason::Damaged}, {"notes.txt", TwRefusalReason::NotPhotoType}}, 0},
        {"20 good and 2 damaged, one cut off",
         0,
         [&] {
             std::vector<fs::path> files;
             for (int i = 0; i < 20; ++i) {
                 // The damaged files go in before good3 and good11, so 22 files are offered.
                 // Damaged files take no place, and all 20 good ones fit.
                 if (i == 3) files.push_back(damaged("broken.jpg"));
                 if (i == 11) files.push_back(cutOff("cut.jpg"));
                 files.push_back(good("good" + std::to_string(i) + ".jpg"));
             }
             return files;
         },
         20, {{"broken.jpg", TwRefusalReason::Damaged}, {"cut.jpg", TwRefusalReason::Damaged}}, 0},
        {"over the limit, with how many were added", 17,
         [&] {
             std::vector<fs::path> files;
             for (int i = 0; i < 5; ++i) files.push_back(good("more" + std::to_string(i) + ".jpg"));
             return files;
         },
         3, {}, 2},
    };
    int n = 0;
    for (const Row& row : rows) {
        // A fresh target for each row, named "Batch 0" to "Batch 2".
        const auto target = addSiteWith(wxString::Format("Batch %d", n++), row.present);
        controller->selectRow(rowOf(target->name()));
        controller->dismissImportReports();
        const std::vector<fs::path> files = row.files();
        scripted.chosenFiles = files;
        controller->addImagesClick();
        ASSERT_TRUE(waitForImports()) << row.why;
        EXPECT_EQ(target->numImages(), row.present + row.added) << row.why;
        // The site's own elsewhere names are not in the library, so only the photos added are
        // shown.
        EXPECT_EQ(controller->photos().size(), row.added) << row.why;
        ASSERT_EQ(controller->importReports().size(), 1u) << row.why;
        const TwImportReport& report = controller->importReports()[0];
        // offered counts every file given, the text file included.
        EXPECT_EQ(report.offered, files.size()) << row.why;
        EXPECT_EQ(report.added, row.added) << row.why;
        EXPECT_EQ(report.countOf(TwRefusalReason::OverLimit), row.overLimit) << row.why;
        for (const Refused& refused : row.refused) {
            const auto it = std::find_if(report.refused.begin(), report.refused.end(), [&](const TwRefusedPhoto& p) {
                return p.file.filename() == refused.file;
            });
            ASSERT_NE(it, report.refused.end()) << row.why << ": " << refused.file;
            EXPECT_EQ(it->reason, refused.reason) << row.why << ": " << refused.file;
        }
        // The refused list holds the named refusals plus one entry for each photo over the limit.
        EXPECT_EQ(report.refused.size(), row.refused.size() + row.overLimit) << row.why;
        // The text counts against everything offered: "1 of 3", "20 of 22" and "3 of 5 photos were
        // added".
        EXPECT_NE(report.text().find(wxString::Format("%zu of %zu photos were added", row.added, files.size())),
                  wxString::npos)
            << report.text();
    }
    // Reports replace dialogs: no alert at all across the three batches.
    EXPECT_TRUE(scripted.alerts.empty()) << "no dialog stops the user";
    controller->dismissImportReports();
    EXPECT_TRUE(controller->importReports().empty());
}

// A dropped folder adds the photos inside it and its subfolders (hidden
// ones left out), each folder's photos in name order; its other files are
// not photos the user offered.
TEST_F(MainWindowControllerTest, ADroppedFolderAddsThePhotosInsideIt) {
    const fs::path folder = data.path() / "Pictures";
    fs::create_directories(folder / "2024" / "07 Summer");
    // A hidden folder whose photo must be left out.
    fs::create_directories(folder / ".thumbnails");
    library_fixtures::writePhoto(folder / "2024" / "07 Summer" / "beach.jpg", 48, 32, 1);
    library_fixtures::writePhoto(folder / "2024" / "07 Summer" / "arrival.png", 48, 32, 2);
    library_fixtures::writePhoto(folder / "2024" / "top.jpg", 48, 32, 3);
    library_fixtures::writePhoto(folder / ".thumbnails" / "small.jpg", 48, 32, 4);
    // Not a photo. It is not reported, since the user offered the folder and not this file.
    testing_support::writeFile(folder / "2024" / "notes.txt", "notes");
    // A link back to 2024 inside the dropped folder. Each photo still appears once in the expected
    // list.
    fs::create_directory_symlink(folder / "2024", folder / "loop");

    auto target = std::make_shared<TwSite>("Dropped");
    sites().addObject(target);
    TwNotificationCenter::defaultCenter().deliverPending();
    controller->selectRow(rowOf("Dropped"));
    ASSERT_TRUE(controller->dropFilesOnGrid({folder}));
    ASSERT_TRUE(waitForImports());
    std::vector<wxString> titles;
    for (const auto& photo : controller->photos()) titles.push_back(photo.title);
    // The titles here equal the file names. 2024's own photo comes before those of its subfolder,
    // which are in name order.
    EXPECT_EQ(titles, (std::vector<wxString>{"top.jpg", "arrival.png", "beach.jpg"}));
    EXPECT_TRUE(controller->importReports().empty()) << "nothing refused: nothing to tell";
}

// Image data copied in an image editor or a browser: written to the data
// folder's temp folder, imported, and the temporary file goes.
TEST_F(MainWindowControllerTest, PastedImageDataBecomesAPhoto) {
    const fs::path source = data.path() / "copied.png";
    library_fixtures::writePhoto(source, 64, 48, 5);
    controller->selectRow(rowOf("Night Sky"));
    const auto pasted = [&](std::string bytes) {
        scripted.clipboardFiles.clear();
        // Clipboard files are cleared, so the paste takes the picture data.
        scripted.clipboardPicture = TwClipboardPicture{std::move(bytes), "png"};
        controller->pasteClick();
        return waitForImports();
    };
    const auto scratchLeft = [&] {
        // Looks for scratch files beginning with "pasted-" left in data/temp.
        for (const auto& entry : fs::directory_iterator(data.path() / "temp"))
            if (entry.path().filename().string().starts_with("pasted-")) return true;
        return false;
    };
    ASSERT_TRUE(pasted(testing_support::readFile(source)));
    // Night Sky's three photos plus the pasted one.
    ASSERT_EQ(controller->photos().size(), 4u);
    EXPECT_TRUE(controller->photos().back().fileName.StartsWith(kTwPastedPictureName));
    EXPECT_TRUE(controller->importReports().empty());
    // The scratch file is gone after a successful import.
    EXPECT_FALSE(scratchLeft());

    // Bytes that are not a whole picture: nothing is added, the report names one damaged photo,
    // and the scratch file still goes.
    ASSERT_TRUE(pasted("\x89PNG\r\n\x1a\n but then nothing of a picture"));
    EXPECT_EQ(controller->photos().size(), 4u);
    ASSERT_EQ(controller->importReports().size(), 1u);
    EXPECT_EQ(controller->importReports()[0].countOf(TwRefusalReason::Damaged), 1u);
    EXPECT_FALSE(scratchLeft());
}

// sites.xml and library.xml that cannot be read are set aside; the alert
// after the window appears says so and names the kept copies.
TEST_F(MainWindowControllerTest, TheStartUpAlertNamesTheKeptCopies) {
    // The controller and the singletons are dropped, so the next launch reads the broken files
    // below.
    controller.reset();
    reset();
    testing_support::writeFile(data.path() / "sites.xml", "<plist><array><dict>");
    testing_support::writeFile(data.path() / "Photo Library" / "library.xml", "<plist><dict>");
    // This launch's report is kept and passed to the new controller.
    const TwStartupReport report = TwAppDelegate().applicationDidFinishLaunching();
    controller = std::make_unique<TwMainWindowController>(TwImageLibrary::sharedInstance(), sites(), scripted.services());
    // Only the alert from showStartupProblems should be counted.
    scripted.alerts.clear();
    controller->showStartupProblems(report);
    ASSERT_EQ(scripted.alerts.size(), 1u);
    const wxString message = scripted.alerts[0].second;
    // Each broken file is kept beside the original with ".unreadable" added, and the alert names
    // both full paths.
    for (const fs::path& kept : {data.path() / "sites.xml.unreadable", data.path() / "Photo Library" / "library.xml.unreadable"}) {
        EXPECT_TRUE(fs::exists(kept)) << kept;
        EXPECT_NE(message.find(TwPathToString(kept)), wxString::npos) << message;
    }

    // A start without problems shows nothing.
    scripted.alerts.clear();
    controller->showStartupProblems(TwStartupReport());
    EXPECT_TRUE(scripted.alerts.empty());
}

// Preview in Browser: the site generated into the data folder's temp
// folder, its home page handed to the browser as a file address; no
// account, no server. Starting again replaces the run under way.
TEST_F(MainWindowControllerTest, PreviewInBrowserOpensTheGeneratedHomePage) {
    controller->selectRow(rowOf("Night Sky"));
    controller->previewInBrowserClick();
    // The second click replaces the run the first one started.
    controller->previewInBrowserClick();
    EXPECT_TRUE(controller->previewRunning());
    EXPECT_FALSE(controller->previewStatus().empty());
    // Up to 60 seconds for generation. One opened address shows that the replaced run opened
    // nothing.
    ASSERT_TRUE(testing_support::runUntil([this] { return !controller->previewRunning(); }, std::chrono::seconds(60)));
    ASSERT_EQ(scripted.opened.size(), 1u) << "the first run was replaced";
    const wxString address = wxString::FromUTF8(scripted.opened[0]);
    EXPECT_TRUE(address.StartsWith("file://")) << address;
    const fs::path page = TwStringToPath(wxFileSystem::URLToFileName(address).GetFullPath());
    EXPECT_EQ(page, data.path() / "temp" / "browser-preview" / "index.html");
    EXPECT_TRUE(fs::is_regular_file(page));
    EXPECT_TRUE(fs::is_directory(data.path() / "temp" / "browser-preview" / "thumbnails"));
    // The preview writes only into the temp folder, never into the site's own folder.
    EXPECT_FALSE(fs::exists(sites().getSiteByName("Night Sky")->siteFolder() / "index.html"))
        << "the site's own folder is not written";
    EXPECT_TRUE(scripted.alerts.empty());
}
