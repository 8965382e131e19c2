// Whole generator runs: placeholders, pages, gallery pagination, photos,
// skip on unchanged, removal, cancel, failures and bad input.
#include "GeneratorFixture.h"

#include "PhotoTags.h"
#include "TwNotifications.h"
#include "TwRtf.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace fs = std::filesystem;
using Status = TwSiteGenerationResult::Status;

namespace {

// Reads the array stored under key in the site's saveInfo as strings. A missing key gives an empty
// list.
std::vector<std::string> savedList(const TwSite& site, const char* key) {
    std::vector<std::string> paths;
    const TwPlistValue* list = site.settings().saveInfo.find(key);
    if (list)
        for (const TwPlistValue& item : list->items()) paths.push_back(item.asString());
    return paths;
}

// Each search starts one past the last hit, so overlapping occurrences are counted too.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Counts regular files directly in folder without descending into subfolders. A missing folder
// yields 0, because the error code ends the loop instead of an exception.
std::size_t filesIn(const fs::path& folder) {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); ++it)
        if (it->is_regular_file()) ++n;
    return n;
}

}  // namespace

// probed reads back the value placed for each placeholder on a page. The values mix escaped ones
// such as the author with verbatim ones such as the tag line, signature, contact and footer. Page
// 3 is switched on so the contact page is written too.
TEST_F(GeneratorFixture, EveryPlaceholderGetsItsValue) {
    makeProbeTheme();
    TwSite site("Probe Site");
    TwSiteSettings& s = site.settings();
    s.themeName = "Probe";
    s.title = "My Site";
    s.author = "Ann \"A\" & Co";
    s.copyright = "(c) Ann";
    s.signature = "Ann's signature";
    s.contactinfo = "Street 1";
    s.tagLine = "Light & <b>shade</b>";
    s.footer = "Footer text";
    s.logoText = "Logo";
    s.logoTextAlignment = "left";
    s.showPage3 = true;
    s.page1Block1 = TwPlainTextToRtf("Left <i>text</i>");
    s.page1Block2 = TwPlainTextToRtf("Right text");
    s.page3Block1 = TwPlainTextToRtf("Write to me");
    s.favIcon = pngOf(16, 16, 200);
    // Two photos make the gallery non-empty, so the home page gets thumbnails and the viewer
    // files.
    ASSERT_EQ(generate(site, photos(2)).status, Status::Done);

    const std::string home = page(site, "index.html");
    // AUTHOR is escaped, while TAGLINE keeps its <b> tag. The rich-text blocks come out as their
    // text inside the two-column layout, and STYLES is empty here.
    const std::pair<const char*, std::string> table[] = {
        {"FAVICON", "<link href=\"favicon.ico\" rel=\"shortcut icon\">"},
        {"PAGETITLE", "My Site - Home"},
        {"DESCRIPTION", "Home"},
        {"AUTHOR", "Ann &quot;A&quot; &amp; Co"},
        {"COPYRIGHT", "(c) Ann"},
        {"SIGNATURE", "Ann's signature"},
        {"CONTACT", "Street 1"},
        {"TAGLINE", "Light & <b>shade</b>"},
        {"FOOTER", "Footer text"},
        {"LOGOTEXT", "<p style=\"text-align:left;\">Logo</p>"},
        {"STYLES", ""},
        {"CONTENT", "<div id=\"twocolumn\">\n\t<div id=\"columnleft\">\n\t\tLeft <i>text</i>\n\t</div>\n\t<div "
                    "id=\"columnright\">\n\t\tRight text\n\t</div>\n</div>\n"},
    };
    for (const auto& [name, value] : table) EXPECT_EQ(probed(home, name), value) << name;
    EXPECT_NE(home.find("<meta name=\"author\" content=\"Ann &quot;A&quot; &amp; Co\">"), std::string::npos);
    EXPECT_EQ(probed(home, "NAVBAR").substr(0, 5), "<ul>\n");
    EXPECT_NE(probed(home, "COLORBOX").find("colorbox/jquery.min.js"), std::string::npos);
    EXPECT_NE(probed(home, "COLORBOX").find("colorbox/viewer.js"), std::string::npos);
    // The viewer script is written with a 75% width and height setting.
    EXPECT_NE(page(site, "colorbox/viewer.js").find("width: '75%', height: '75%'"), std::string::npos);
    // No pair of adjacent percent signs is left anywhere in the page.
    EXPECT_EQ(home.find("%%"), std::string::npos);
    EXPECT_NE(probed(home, "THUMBNAILS").find("<li><a class=\"group1\" href=\"fullsize/photo0.jpg\""), std::string::npos);

    // The contact page has no photos, so COLORBOX is empty. With no page 3 image set, its left
    // column shows the theme's placeholder, copied to images/contact_1.png.
    const std::string contact = page(site, "contact.html");
    EXPECT_EQ(probed(contact, "PAGETITLE"), "My Site - Contact");
    EXPECT_EQ(probed(contact, "COLORBOX"), "");
    EXPECT_EQ(probed(contact, "CONTENT"), "<div id=\"twocolumn\">\n\t<div id=\"columnleft\">\n\t\t<img "
                                          "src=\"images/contact_1.png\" alt=\"\"/>\n\t</div>\n\t<div "
                                          "id=\"columnright\">\n\t\tWrite to me\n\t</div>\n</div>\n");
    EXPECT_TRUE(exists(site, "images/contact_1.png"));
    EXPECT_TRUE(exists(site, "favicon.ico"));
    EXPECT_TRUE(exists(site, "stylesheets/extra.css"));
    for (const char* file : {"colorbox/jquery.colorbox.js", "colorbox/jquery.min.js", "colorbox/LICENSE.jquery.txt",
                             "colorbox/LICENSE.colorbox.txt"})
        EXPECT_TRUE(exists(site, file)) << file;
    // The theme's colours became the site's.
    EXPECT_EQ(page(site, "stylesheets/default.css"), "\nbody {\n\tcolor:#405060; /* default font color */\n}\n");
    // The run also fills bodyBackgroundColor in the settings, and outputDir ends with a slash.
    EXPECT_TRUE(s.bodyBackgroundColor.has_value());
    EXPECT_EQ(s.outputDir, wxString::FromUTF8(folderOf(site).string()) + "/");
}

// Each gallery page holds rows times columns entries. 20 photos at 2 by 3 give 6, 6, 6 and 2,
// because 20 is three full pages of 6 plus 2, while 7 by 7 holds 49 and fits all 20. With no
// photos, gallery.html is still written, without a thumbnails block.
TEST_F(GeneratorFixture, GalleryPagination) {
    struct Case {
        int photos, rows, columns;
        std::vector<int> perPage;  // entries on gallery.html, gallery_2.html, ...
    };
    const Case cases[] = {{0, 7, 7, {0}}, {1, 7, 7, {1}}, {6, 2, 3, {6}}, {20, 2, 3, {6, 6, 6, 2}}, {20, 7, 7, {20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.photos << " photos, " << c.rows << "x" << c.columns);
        TwSite site("Pages " + std::to_string(c.photos) + "-" + std::to_string(c.rows));
        site.settings().numberOfTableRows = c.rows;
        site.settings().numberOfTableColumns = c.columns;
        ASSERT_EQ(generate(site, photos(c.photos, 40, 30)).status, Status::Done);
        for (std::size_t k = 1; k <= c.perPage.size(); ++k) {
            const std::string name = k == 1 ? "gallery.html" : "gallery_" + std::to_string(k) + ".html";
            const std::string html = page(site, name);
            EXPECT_EQ(count(html, "<li><a class=\"group1\""), c.perPage[k - 1]) << name;
            const bool last = k == c.perPage.size();
            EXPECT_EQ(html.find("<a href=\"gallery_" + std::to_string(k + 1) + ".html\">Next</a>") != std::string::npos,
                      !last)
                << name;
            // Page 2's Previous link goes to gallery.html, not gallery_1.html.
            const std::string previous = k == 2 ? "gallery.html" : "gallery_" + std::to_string(k - 1) + ".html";
            EXPECT_EQ(html.find("<a href=\"" + previous + "\">Previous</a>") != std::string::npos, k > 1) << name;
            // A single page with photos has no links, only the clearing paragraph.
            if (c.photos > 0 && c.perPage.size() == 1) {
                EXPECT_NE(html.find("<p style=\"clear:both\"></p>"), std::string::npos);
            }
            if (c.photos == 0) {
                EXPECT_EQ(html.find("class=\"thumbnails\""), std::string::npos);
            }
        }
        EXPECT_FALSE(exists(site, "gallery_" + std::to_string(c.perPage.size() + 1) + ".html"));
        EXPECT_EQ(savedList(site, "savedHTMLFiles").size(), c.perPage.size() + 1);  // and index.html
        // Page 1 shows one row and links on to the gallery when there are more photos.
        const std::string home = page(site, "index.html");
        // The home page shows one row, at most columns thumbnails, and has a Next link only when
        // the photos outnumber that row.
        EXPECT_EQ(count(home, "<li><a class=\"group1\""), std::min(c.photos, c.columns));
        EXPECT_EQ(home.find(">Next</a>") != std::string::npos, c.photos > c.columns);
    }
}

// Details are left out by default, so the first run's gallery has none. Only the first photo has
// metadata. The shown text gives the date as day, month name and year with hours and minutes,
// recases the camera maker, and joins the parts with middle dots.
TEST_F(GeneratorFixture, PhotoDetailsOnlyWhenTheSiteAsks) {
    TwSite site("Details");
    std::vector<TwSitePhotoRef> records = photos(2, 40, 30);
    records[0].metadata.dateTaken = "2024-03-14T09:30:05+02:00";
    records[0].metadata.cameraMake = "FUJIFILM";
    records[0].metadata.cameraModel = "X-T3";
    records[0].metadata.iso = 400;
    ASSERT_EQ(generate(site, records).status, Status::Done);
    EXPECT_EQ(page(site, "gallery.html").find("details"), std::string::npos);

    site.settings().showPhotoDetails = true;
    ASSERT_EQ(generate(site, records).status, Status::Done);
    const std::string gallery = page(site, "gallery.html");
    EXPECT_EQ(count(gallery, "data-details=\"14 March 2024, 09:30 \u00b7 Fujifilm X-T3 \u00b7 ISO 400\""), 1) << gallery;
    EXPECT_EQ(count(gallery, "aria-describedby=\"photo-details-1\""), 1);
    EXPECT_EQ(count(gallery, "aria-describedby"), 1) << "a photo without details has no description";
}

// Thumbnails come out at exactly 120 by 90 for landscape and portrait photos alike. Full-size
// photos fit within 1024 by 768: 1600 by 1200 scales by 0.64 to 1024 by 768, and 600 by 900 scales
// by 768/900 to 512 by 768. The page 3 picture goes from 2000 by 1000 to 1024 by 512, while the
// 800 by 600 page 4 picture is kept.
TEST_F(GeneratorFixture, PhotosThumbnailGeometryAndPageImages) {
    TwSite site("Geometry");
    TwSiteSettings& s = site.settings();
    s.thumbnailWidth = 120;
    s.thumbnailHeight = 90;
    s.numberOfTableColumns = 4;
    s.showPage3 = s.showPage4 = true;
    s.pageThreeImageOption = s.pageFourImageOption = 2;
    s.page3Image = pngOf(2000, 1000, 100);
    s.page4Image = pngOf(800, 600, 100);
    s.headerImage = pngOf(300, 100, 50);
    s.bkImage = pngOf(90, 60, 30);
    s.page1showThumbnails = false;
    s.pageOneImageOption = 1;
    std::vector<TwSitePhotoRef> records = photos(2, 1600, 1200);
    // The space in this name becomes an underscore in every published file name.
    records.push_back({"Portrait Shot.jpg", photo("Portrait Shot.jpg", 600, 900), {}});
    ASSERT_EQ(generate(site, records).status, Status::Done);

    const fs::path folder = folderOf(site);
    for (const char* name : {"photo0.jpg", "photo1.jpg", "Portrait_Shot.jpg"})
        EXPECT_EQ(sizeOf(folder / "thumbnails" / name), std::make_pair(120, 90)) << name;
    EXPECT_EQ(sizeOf(folder / "fullsize/photo0.jpg"), std::make_pair(1024, 768));
    EXPECT_EQ(sizeOf(folder / "fullsize/Portrait_Shot.jpg"), std::make_pair(512, 768));
    EXPECT_EQ(sizeOf(folder / "images/page3image.png"), std::make_pair(1024, 512));
    EXPECT_EQ(sizeOf(folder / "images/page4image.png"), std::make_pair(800, 600));
    EXPECT_EQ(sizeOf(folder / "images/page1image_1.png"), std::make_pair(1024, 768));
    // The 300 by 100 header keeps its size and sets the header height to 100px in default.css.
    EXPECT_EQ(sizeOf(folder / "images/logo.png"), std::make_pair(300, 100));
    EXPECT_EQ(sizeOf(folder / "images/background.jpg"), std::make_pair(90, 60));  // a tile keeps its size
    const std::string css = page(site, "stylesheets/default.css");
    EXPECT_NE(css.find("\theight:100px; /* header height */"), std::string::npos);
    // Four columns of 120-pixel thumbnails give 520, which is 4 times 130.
    EXPECT_NE(page(site, "stylesheets/thumbnails.css").find("width: 520px;"), std::string::npos);
    // The page-1 picture links to the gallery and is named after it.
    const std::string pictureLink = "<a href=\"gallery.html\"><img src=\"images/page1image_1.png\" alt=\"";
    const std::string home = page(site, "index.html");
    const auto linkAt = home.find(pictureLink);
    ASSERT_NE(linkAt, std::string::npos);
    // The character after alt=" is not the closing quote, so the alt text is not empty.
    EXPECT_NE(home[linkAt + pictureLink.size()], '"');
    EXPECT_NE(page(site, "gallery.html").find("href=\"fullsize/Portrait_Shot.jpg\""), std::string::npos);
    // All three photos are recorded, and the full-size export record keeps doNotRenameFile at 1.
    EXPECT_EQ(savedList(site, "savedThumbnailImages").size(), 3u);
    EXPECT_EQ(site.settings().saveInfo.get("savedFullSizeExportSettings").get("doNotRenameFile").asString(), "1");
}

TEST_F(GeneratorFixture, UnchangedRunRendersNothingAndRemovedPhotosLoseTheirFiles) {
    TwSite site("Again");
    std::vector<TwSitePhotoRef> records = photos(4);
    ASSERT_EQ(generate(site, records).status, Status::Done);
    const fs::path folder = folderOf(site);
    // Every published photo is backdated by 48 hours. An unchanged write time after the next run
    // therefore shows the file was left alone.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    for (const char* sub : {"fullsize", "thumbnails"})
        for (const auto& entry : fs::directory_iterator(folder / sub)) fs::last_write_time(entry.path(), old);

    // Dropping photo1 removes its full-size and thumbnail files, leaving 3 in each folder, and its
    // gallery entry.
    records.erase(records.begin() + 1);
    ASSERT_EQ(generate(site, records).status, Status::Done);
    for (const char* sub : {"fullsize", "thumbnails"}) {
        EXPECT_EQ(filesIn(folder / sub), 3u) << sub;
        EXPECT_FALSE(fs::exists(folder / sub / "photo1.jpg")) << sub;
        for (const auto& entry : fs::directory_iterator(folder / sub))
            if (entry.is_regular_file()) {
                EXPECT_EQ(fs::last_write_time(entry.path()), old) << entry.path();  // not rendered again
            }
    }
    EXPECT_EQ(page(site, "gallery.html").find("photo1"), std::string::npos);

    // A new effect renders everything again.
    site.settings().imageEffect = "Sepia";
    ASSERT_EQ(generate(site, records).status, Status::Done);
    for (const auto& entry : fs::directory_iterator(folder / "thumbnails")) EXPECT_NE(fs::last_write_time(entry.path()), old);
}

// The site's photo settings reach every pass, and changing one writes the
// photos again although nothing else changed.
TEST_F(GeneratorFixture, PhotoFileSettingsReachEveryPublishedPhoto) {
    TwSite site("Credits");
    TwSiteSettings& s = site.settings();
    s.author = "Ann Author";
    const std::vector<TwSitePhotoRef> records = photos(1);
    const fs::path folder = folderOf(site);
    const char* passes[] = {"fullsize/photo0.jpg", "fullsize/small/photo0.jpg", "thumbnails/photo0.jpg",
                            "thumbnails/large/photo0.jpg"};
    ASSERT_EQ(generate(site, records).status, Status::Done);
    for (const char* file : passes) {
        const std::string tags = testing_support::readPhotoTags(folder / file);
        EXPECT_NE(tags.find("YCbCr4:2:0"), std::string::npos) << file << "\n" << tags;
        EXPECT_EQ(tags.find("Ann Author"), std::string::npos) << file << "\n" << tags;
    }

    s.bestQualityPhotos = true;
    s.authorCopyrightInPhotos = true;
    ASSERT_EQ(generate(site, records).status, Status::Done);
    for (const char* file : passes) {
        const std::string tags = testing_support::readPhotoTags(folder / file);
        EXPECT_NE(tags.find("YCbCr4:4:4"), std::string::npos) << file << "\n" << tags;
        EXPECT_NE(tags.find("Copyright                       : \u00a9 Ann Author"), std::string::npos) << file;
    }
}

TEST_F(GeneratorFixture, CancelDuringThumbnailsLeavesNoPhotoPagesAndKeepsTheRecord) {
    TwSite site("Cancelled");
    site.settings().showPage3 = true;
    // Three photos at four files each make filesToDo 12. filesBegun must never go down and must
    // run from 0 to 12.
    std::vector<TwSitePhotoRef> records = photos(3);
    // A progress bar fed by the run climbs to its end: 4 files per photo.
    std::vector<unsigned> begun;
    ASSERT_EQ(generate(site, records,
                       [&begun](TwSiteGenerator&, const TwSiteGenerator::Progress& progress) {
                           EXPECT_EQ(progress.filesToDo, 12u);
                           begun.push_back(progress.filesBegun);
                       }).status,
              Status::Done);
    EXPECT_TRUE(std::is_sorted(begun.begin(), begun.end()));
    ASSERT_FALSE(begun.empty());
    EXPECT_EQ(begun.front(), 0u);
    EXPECT_EQ(begun.back(), 12u);
    const fs::path folder = folderOf(site);

    // Cancelled as the full-size photos start: the thumbnail pass never runs,
    // so its record of the last run must survive for the next run.
    records.pop_back();
    // Builds a progress callback that cancels the run as soon as a report names the given phase.
    const auto cancelAt = [](TwSiteGenerator::Phase when) {
        return [when](TwSiteGenerator& exporter, const TwSiteGenerator::Progress& progress) {
            if (progress.pass == when) exporter.cancel();
        };
    };
    // The contact page is written before the photo passes, so it alone exists and is the only
    // saved HTML file. The thumbnail record still lists the three photos of the first run.
    EXPECT_EQ(generate(site, records, cancelAt(TwSiteGenerator::Phase::FullSize)).status, Status::Cancelled);
    EXPECT_FALSE(exists(site, "index.html"));
    EXPECT_FALSE(exists(site, "gallery.html"));
    EXPECT_TRUE(exists(site, "contact.html"));
    EXPECT_EQ(savedList(site, "savedHTMLFiles"), std::vector<std::string>{(folder / "contact.html").string()});
    EXPECT_EQ(savedList(site, "savedThumbnailImages").size(), 3u);

    // Cancelling in the thumbnail pass likewise leaves no home or gallery page.
    EXPECT_EQ(generate(site, records, cancelAt(TwSiteGenerator::Phase::Thumbnails)).status, Status::Cancelled);
    EXPECT_FALSE(exists(site, "index.html"));
    EXPECT_FALSE(exists(site, "gallery.html"));

    // The completed run removes photo2.jpg, published in the first run and now dropped, leaving
    // two files in each folder.
    ASSERT_EQ(generate(site, records).status, Status::Done);
    EXPECT_EQ(filesIn(folder / "thumbnails"), 2u);
    EXPECT_EQ(filesIn(folder / "fullsize"), 2u);
    EXPECT_FALSE(exists(site, "thumbnails/photo2.jpg"));
}

// The run is stopped only through notifications. The observer records every saved-file status and,
// on each Processing image message, posts a cancel request. The generator runs on a worker thread
// while this thread waits in runUntil. It then waits up to 2 seconds for pending notifications to
// drain before removing the observer, which captures this test's locals.
TEST_F(GeneratorFixture, CancelNotificationStopsARunOnItsThread) {
    TwSite site("Stopped");
    const std::vector<TwSitePhotoRef> records = photos(12, 1200, 900);
    TwSiteGenerator exporter(site, records);
    std::vector<wxString> statuses;
    const int owner = 0;
    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
    center.addObserver(&owner, TW_SAVED_FILE_NOTIFICATION, [&](const TwNotification& n) {
        statuses.push_back(n.text);
        if (n.text.StartsWith("Processing image")) center.post(TW_CANCEL_SAVE, "cancel", TwDelivery::SoonModal);
    });
    std::atomic<bool> finished{false};
    TwSiteGenerationResult result;
    // result and finished are written by the worker, and join ensures result is complete before it
    // is read.
    std::thread worker([&] {
        result = exporter.generate();
        finished = true;
    });
    testing_support::runUntil([&] { return finished.load(); });
    worker.join();
    testing_support::runUntil([&] { return center.pendingCount() == 0; }, std::chrono::seconds(2));
    center.removeObserver(&owner);
    EXPECT_EQ(result.status, Status::Cancelled);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), "Saving html files...");
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Canceling..."), statuses.end());
    EXPECT_FALSE(exists(site, "gallery.html"));
    // Fewer thumbnails than photos shows the run stopped partway.
    EXPECT_LT(filesIn(folderOf(site) / "thumbnails"), records.size());
}

// A regular file at the site folder's path makes folder creation fail. The run ends Failed with
// that reason and keeps the saved HTML record set just before it.
TEST_F(GeneratorFixture, FailuresEndTheRunWithAReason) {
    TwSite blocked("Blocked");
    testing_support::writeFile(sitesFolder() / "Blocked", "a file where the folder goes");
    blocked.settings().saveInfo.set("savedHTMLFiles", TwPlistValue::array());
    TwSiteGenerationResult result = generate(blocked, photos(1));
    EXPECT_EQ(result.status, Status::Failed);
    EXPECT_NE(result.reason.find("Cannot create the site folder"), std::string::npos) << result.reason;
    EXPECT_NE(blocked.settings().saveInfo.find("savedHTMLFiles"), nullptr);  // the old record stays

    // A theme that does not exist fails, with the theme name in quotes in the reason.
    TwSite themeless("Themeless");
    themeless.settings().themeName = "Gone";
    result = generate(themeless, photos(1));
    EXPECT_EQ(result.status, Status::Failed);
    EXPECT_NE(result.reason.find("\"Gone\""), std::string::npos);

    // A site named .. also fails.
    TwSite dots("..");
    EXPECT_EQ(generate(dots, {}).status, Status::Failed);
}

// The probe theme lacks the contact template and default.css, and the page 4 image and site icon
// are not images. One record names a file that does not exist, and a caption holds markup
// characters. The run still ends Done, but it marks itself incomplete and lists each gap in
// warnings.
TEST_F(GeneratorFixture, BadInputStillGivesASiteFromWhatExists) {
    makeProbeTheme({"html/contact.html", "html/stylesheets/default.css"});
    TwSite site(wxString::FromUTF8("Été à Paris 2"));
    TwSiteSettings& s = site.settings();
    s.themeName = "Probe";
    s.showPage3 = s.showPage4 = true;
    s.pageFourImageOption = 2;
    s.page4Image = std::string("this is not an image");
    s.favIcon = std::string("nor is this");
    std::vector<TwSitePhotoRef> records = photos(3);
    // lost.jpg is inserted second, so the missing file sits between readable ones.
    records.insert(records.begin() + 1, {"lost.jpg", m_photos.path() / "lost.jpg", {}});
    site.setCaptionForImageName("photo2.jpg", wxString("a < b & \"c\""));
    const TwSiteGenerationResult result = generate(site, records);
    ASSERT_EQ(result.status, Status::Done);
    // Every gap is returned to the caller, not only traced.
    EXPECT_TRUE(result.incomplete);
    for (const char* gap : {"\"lost.jpg\"", "template contact.html", "default.css", "site icon", "About page"})
        EXPECT_TRUE(std::any_of(result.warnings.begin(), result.warnings.end(),
                                [gap](const std::string& w) { return w.find(gap) != std::string::npos; }))
            << gap;

    EXPECT_FALSE(exists(site, "contact.html"));  // its template is missing
    for (const std::string& written : savedList(site, "savedHTMLFiles")) EXPECT_EQ(written.find("contact"), std::string::npos);
    EXPECT_FALSE(exists(site, "stylesheets/default.css"));
    EXPECT_FALSE(exists(site, "favicon.ico"));
    // The about page's content is empty because its image could not be read.
    EXPECT_EQ(probed(page(site, "about.html"), "CONTENT"), "");
    const std::string gallery = page(site, "gallery.html");
    // The missing file is left out, so three entries remain, and the caption is escaped in the
    // title.
    EXPECT_EQ(count(gallery, "<li><a class=\"group1\""), 3);
    EXPECT_NE(gallery.find("<li><a class=\"group1\" href=\"fullsize/photo2.jpg\" title=\"a &lt; b &amp; &quot;c&quot;\""),
              std::string::npos);
    EXPECT_EQ(gallery.find("lost"), std::string::npos);
    EXPECT_EQ(probed(gallery, "FAVICON"), "");
}

// A downloaded theme whose files are links to the user's own files: none of
// them reaches the generated site.
TEST_F(GeneratorFixture, ThemeLinksToFilesOutsideTheThemeBringNothingIntoTheSite) {
    // The probe theme is made without these files, and links to files outside the theme, each
    // holding the SECRET marker, take their places below. The theme's images folder itself becomes
    // a link to an outside folder.
    makeProbeTheme({"html/contact.html", "html/stylesheets/default.css", "html/placeholders/contact_1.png",
                    "html/images/logo.png"});
    const std::filesystem::path theme = m_data.path() / "themes" / "probe" / "html";
    const std::filesystem::path mine = m_photos.path() / "mine";
    testing_support::writeFile(mine / "letter.html", "SECRET letter\n");
    testing_support::writeFile(mine / "notes.css", "/* SECRET notes */\n");
    testing_support::writeFile(mine / "portrait.png", pngOf(30, 20, 10) + "SECRET");
    testing_support::writeFile(mine / "folder" / "key.txt", "SECRET key\n");
    std::filesystem::create_symlink(mine / "letter.html", theme / "contact.html");
    std::filesystem::create_symlink(mine / "notes.css", theme / "stylesheets" / "default.css");
    std::filesystem::create_directories(theme / "placeholders");
    std::filesystem::create_symlink(mine / "portrait.png", theme / "placeholders" / "contact_1.png");
    std::filesystem::create_symlink(mine / "folder" / "key.txt", theme / "stylesheets" / "key.txt");
    std::filesystem::remove_all(theme / "images");
    std::filesystem::create_symlink(mine / "folder", theme / "images");

    TwSite site("Linked");
    TwSiteSettings& s = site.settings();
    s.themeName = "Probe";
    s.showPage3 = true;
    s.page3ImageorWidget = true;
    s.pageThreeImageOption = 1;
    ASSERT_EQ(generate(site, photos(1)).status, Status::Done);
    EXPECT_FALSE(exists(site, "contact.html"));
    EXPECT_FALSE(exists(site, "images/key.txt"));
    EXPECT_FALSE(exists(site, "images/contact_1.png"));
    std::error_code ec;
    // Every regular file in the site folder is read, and none may contain the marker.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folderOf(site), ec)) {
        if (!entry.is_regular_file()) continue;
        EXPECT_EQ(testing_support::readFile(entry.path()).find("SECRET"), std::string::npos) << entry.path();
    }
}

// Page 1's "Next" leads to the gallery page only when this run writes it.
TEST_F(GeneratorFixture, FirstPageLinksOnlyToAWrittenGalleryPage) {
    // Page 1 shows one row of 2 out of 3 photos, so more photos remain than it shows. Next appears
    // only when the gallery page is written in the same run.
    for (const bool galleryShown : {true, false}) {
        TwSite site(galleryShown ? "With Gallery" : "Without Gallery");
        TwSiteSettings& s = site.settings();
        s.showPage2 = galleryShown;
        s.Page1thumbRows = 1;
        s.numberOfTableColumns = 2;
        ASSERT_EQ(generate(site, photos(3)).status, Status::Done);
        const std::string home = page(site, "index.html");
        EXPECT_EQ(count(home, "<li><a class=\"group1\""), 2) << galleryShown;
        EXPECT_EQ(home.find(">Next</a>") != std::string::npos, galleryShown) << home;
        EXPECT_EQ(exists(site, "gallery.html"), galleryShown);
    }
}

// With page 1 off, the gallery takes index.html and no gallery.html is written. With popUpImages
// off, no colorbox folder or markup appears, entries are bare images, and the about page links to
// the gallery as index.html.
TEST_F(GeneratorFixture, HomePageOffMakesTheGalleryTheHomePage) {
    TwSite site("No Home");
    TwSiteSettings& s = site.settings();
    s.showPage1 = false;
    s.showPage4 = true;
    s.popUpImages = false;
    ASSERT_EQ(generate(site, photos(2)).status, Status::Done);
    EXPECT_TRUE(exists(site, "index.html"));
    EXPECT_FALSE(exists(site, "gallery.html"));
    EXPECT_FALSE(exists(site, "colorbox"));
    const std::string home = page(site, "index.html");
    EXPECT_NE(home.find("<li><a class=\"selected\" href=\"index.html\">Gallery</a></li>"), std::string::npos);
    EXPECT_NE(home.find("<li><img alt=\"Photo 1 of 2\" src=\"thumbnails/photo0.jpg\""), std::string::npos);
    EXPECT_EQ(home.find("colorbox"), std::string::npos);
    EXPECT_NE(page(site, "about.html").find("<li><a href=\"index.html\">Gallery</a></li>"), std::string::npos);

    // Switching the gallery back on removes the pages of the last run that are not written again.
    s.showPage1 = true;
    s.showPage4 = false;
    // The second run writes gallery.html again and removes about.html, which is left from the
    // first run.
    ASSERT_EQ(generate(site, photos(2)).status, Status::Done);
    EXPECT_FALSE(exists(site, "about.html"));
    EXPECT_TRUE(exists(site, "gallery.html"));
}
