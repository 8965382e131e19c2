// Publishing a site folder to the test run's Ceph gateway, checked with
// s3cmd, curl and the gateway's own request log.
#include "../../transfer/TraceCapture.h"
#include "S3Gateway.h"

#include "TwDataFolder.h"
#include "TwMd5.h"
#include "TwObjectStorePublish.h"
#include "TwText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <thread>

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// A fixed seed gives the same bytes on every run. Using different seeds makes the later rewrites
// differ from the files already uploaded.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// A small generated site: pages, a style sheet, a script, photos and thumbnails.
void writeSite(const fs::path& folder, const std::string& version = "1") {
    writeFile(folder / "index.html", "<html><body>index " + version + "</body></html>");
    writeFile(folder / "photos.html", "<html><body>photos " + version + "</body></html>");
    writeFile(folder / "style.css", "body { color: black; }");
    writeFile(folder / "scripts" / "pager.js", "var pages = 2;");
    // Three photos and three thumbnails plus four pages and scripts make the 10 files that a first
    // publish uploads.
    for (unsigned i = 1; i <= 3; ++i) {
        const std::string name = "photo" + std::to_string(i) + ".jpg";
        writeFile(folder / "images" / name, randomBytes(2000 + i, i));
        writeFile(folder / "thumbs" / name, randomBytes(300 + i, 10 + i));
    }
}

// Holds the run's result together with every progress line, in the order received.
struct Published {
    TwObjectStorePublish::Result result;
    std::vector<wxString> lines;
};

// Runs one publish to completion on the calling thread. onLine receives the run itself, so a test
// can cancel it from inside a progress line.
Published publish(const TwObjectStoreLogin& login, const fs::path& folder,
                  const std::function<void(TwObjectStorePublish&, const wxString&)>& onLine = {},
                  bool overwrite = false) {
    TwObjectStorePublish::Options options;
    options.connections = 4;
    options.overwrite = overwrite;
    TwObjectStorePublish run(login, TwPathToString(folder), options);
    Published published;
    published.result = run.run([&](const wxString& line) {
        published.lines.push_back(line);
        if (onLine) onLine(run, line);
    });
    return published;
}

// The digest is compared with the ETags from S3Gateway::objects(). That works for single-part
// uploads; the large-file test downloads the file instead.
std::string md5Of(const fs::path& file) {
    std::string digest;
    TwMd5OfFile(file, digest);
    return digest;
}

// Every file of the folder is an object under `prefix` with the file's bytes.
void expectSiteInBucket(const std::map<std::string, std::string>& objects, const fs::path& folder,
                        const std::string& prefix) {
    // Only files of the folder are checked, so extra objects such as the manifest or foreign
    // objects are allowed. ASSERT_NE returns from this helper only, not from the calling test.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string key = prefix + fs::relative(entry.path(), folder).generic_string();
        const auto found = objects.find(key);
        ASSERT_NE(found, objects.end()) << key;
        EXPECT_EQ(found->second, md5Of(entry.path())) << key;
    }
}

// SetUp skips the test when the gateway fixture is absent. TearDown then checks that the secret
// never reached the captured trace.
class ObjectStorePublish : public ::testing::Test {
protected:
    void SetUp() override {
        gateway = S3Gateway::fromFixture();
        if (!gateway) GTEST_SKIP() << "no S3 gateway (the s3_gateway fixture did not start)";
    }
    void TearDown() override {
        if (gateway) {
            EXPECT_FALSE(trace.Contains(gateway->secret)) << "the secret went into the trace";
        }
    }
    TraceCapture trace{false};
    std::optional<S3Gateway> gateway;
    // Files written under `site / ".."` lie outside the published folder, so they can be uploaded
    // by s3cmd without becoming part of the site.
    TempDir site{"folioset-s3-site"};
};

TEST_F(ObjectStorePublish, FirstThenIncrementalPublishTouchesOnlyWhatChanged) {
    // newBucket makes a fresh, uniquely named bucket, so tests never see each other's objects.
    const std::string bucket = gateway->newBucket("incremental");
    writeSite(site.path());
    // An object Folioset did not write, under the same prefix.
    writeFile(site / ".." / "foreign.txt", "not ours");
    // Placed under the same prefix the publish will use; it must survive both the upload and the
    // later delete.
    gateway->s3cmd("put '" + (site / ".." / "foreign.txt").string() + "' s3://" + bucket + "/gallery/notes.txt");
    const TwObjectStoreLogin login = gateway->login(bucket, "gallery/");

    const Published first = publish(login, site.path());
    ASSERT_TRUE(first.result.ok) << first.result.error;
    EXPECT_EQ(first.lines.front(), "Uploading to s3://" + bucket + "/gallery/");
    // The count covers the 10 site files; the manifest is uploaded too but is not counted here.
    EXPECT_EQ(first.result.uploaded, 10u);
    auto objects = gateway->objects(bucket);
    expectSiteInBucket(objects, site.path(), "gallery/");
    EXPECT_TRUE(objects.count("gallery/.folioset-manifest.json"));
    struct Expected {
        const char* key;
        const char* type;
        const char* cache;
    };
    // Pages, the style sheet, the script and the manifest must be revalidated on each fetch, while
    // photos may be cached for 86400 seconds, which is one day.
    for (const Expected& expected : {Expected{"index.html", "text/html; charset=utf-8", "no-cache"},
                                     Expected{"style.css", "text/css; charset=utf-8", "no-cache"},
                                     Expected{"scripts/pager.js", "text/javascript; charset=utf-8", "no-cache"},
                                     Expected{"images/photo1.jpg", "image/jpeg", "public, max-age=86400"},
                                     Expected{".folioset-manifest.json", "application/json", "no-cache"}}) {
        const auto headers = gateway->headersOf(bucket, std::string("gallery/") + expected.key);
        EXPECT_EQ(headers.count("content-type") ? headers.at("content-type") : "", expected.type) << expected.key;
        EXPECT_EQ(headers.count("cache-control") ? headers.at("cache-control") : "", expected.cache) << expected.key;
    }
    // Pages go after every other file.
    const auto requests = gateway->requestsTo(bucket);
    // Finds the first PUT of a page and, searching backwards, the last PUT of a photo.
    const auto firstPage = std::find_if(requests.begin(), requests.end(), [](const std::string& r) {
        return r.rfind("PUT", 0) == 0 && r.find(".html") != std::string::npos;
    });
    const auto lastPhoto = std::find_if(requests.rbegin(), requests.rend(), [](const std::string& r) {
        return r.rfind("PUT", 0) == 0 && r.find(".jpg") != std::string::npos;
    });
    ASSERT_NE(firstPage, requests.end());
    ASSERT_NE(lastPhoto, requests.rend());
    // base() is one past the last photo PUT, so its offset is that request's index plus one. For a
    // photo at index 7 and a page at index 9, 8 < 10 holds, which means the last photo went up
    // before the first page.
    EXPECT_LT(lastPhoto.base() - requests.begin(), firstPage - requests.begin() + 1);

    // Unchanged: the manifest is read, nothing else.
    std::size_t before = gateway->requestsTo(bucket).size();
    const Published unchanged = publish(login, site.path());
    ASSERT_TRUE(unchanged.result.ok) << unchanged.result.error;
    auto sent = gateway->requestsTo(bucket);
    // With nothing changed, only the manifest GET is sent: no listing, no PUT and no delete.
    EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()),
              std::vector<std::string>{"GET /" + bucket + "/gallery/.folioset-manifest.json"});

    // One photo changed, one removed: one PUT of a file, one delete, the manifest.
    writeFile(site / "images" / "photo1.jpg", randomBytes(2500, 99));
    fs::remove(site / "images" / "photo2.jpg");
    before = gateway->requestsTo(bucket).size();
    const Published changed = publish(login, site.path());
    ASSERT_TRUE(changed.result.ok) << changed.result.error;
    sent = gateway->requestsTo(bucket);
    // Exact order: read the manifest, upload the changed file, delete in one batch POST, and write
    // the manifest last.
    const std::vector<std::string> expected = {"GET /" + bucket + "/gallery/.folioset-manifest.json",
                                               "PUT /" + bucket + "/gallery/images/photo1.jpg",
                                               "POST /" + bucket + "/?delete=",
                                               "PUT /" + bucket + "/gallery/.folioset-manifest.json"};
    EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()), expected);
    EXPECT_NE(std::find(changed.lines.begin(), changed.lines.end(), "Removed file: photo2.jpg"), changed.lines.end());
    objects = gateway->objects(bucket);
    expectSiteInBucket(objects, site.path(), "gallery/");
    EXPECT_FALSE(objects.count("gallery/images/photo2.jpg"));
    // Deletes come only from the manifest, so an object the publisher did not write stays.
    EXPECT_TRUE(objects.count("gallery/notes.txt")) << "an object Folioset did not write was touched";
}

// An object already sits at a key the site would write, and the publisher has no manifest entry
// for it.
TEST_F(ObjectStorePublish, AFirstPublishStopsAtObjectsOfTheSameNamesUntilToldToReplaceThem) {
    const std::string bucket = gateway->newBucket("in-the-way");
    writeSite(site.path());
    writeFile(site / ".." / "theirs.html", "their own page");
    gateway->s3cmd("put '" + (site / ".." / "theirs.html").string() + "' s3://" + bucket + "/web/index.html");
    const std::string theirs = gateway->objects(bucket).at("web/index.html");
    const TwObjectStoreLogin login = gateway->login(bucket, "web/");

    const Published stopped = publish(login, site.path());
    EXPECT_FALSE(stopped.result.ok);
    EXPECT_EQ(stopped.result.filesInTheWay, std::vector<wxString>{"index.html"});
    EXPECT_NE(stopped.result.error.find("index.html"), wxString::npos) << stopped.result.error;
    auto objects = gateway->objects(bucket);
    // The publish stops before any upload, so the bucket still holds only the foreign object with
    // its original ETag.
    EXPECT_EQ(objects.size(), 1u) << "nothing is sent before the user says so";
    EXPECT_EQ(objects["web/index.html"], theirs);

    // The last argument sets overwrite, which lets the publish replace the object in the way.
    const Published replaced = publish(login, site.path(), {}, true);
    ASSERT_TRUE(replaced.result.ok) << replaced.result.error;
    expectSiteInBucket(gateway->objects(bucket), site.path(), "web/");
}

TEST_F(ObjectStorePublish, DamagedManifestMeansFullUploadAndNoDelete) {
    const std::string bucket = gateway->newBucket("damaged");
    writeSite(site.path());
    const TwObjectStoreLogin login = gateway->login(bucket, "");
    ASSERT_TRUE(publish(login, site.path()).result.ok);
    writeFile(site / ".." / "damaged.json", "{\"files\": [ not json");
    // Replaces the manifest with text that is not valid JSON.
    gateway->s3cmd("put '" + (site / ".." / "damaged.json").string() + "' s3://" + bucket + "/.folioset-manifest.json");
    fs::remove(site / "thumbs" / "photo3.jpg");

    const Published again = publish(login, site.path());
    ASSERT_TRUE(again.result.ok) << again.result.error;
    // The manifest cannot be read, so all 9 remaining files are uploaded (10 minus the removed
    // thumbnail). Nothing is deleted and a warning is raised instead.
    EXPECT_EQ(again.result.uploaded, 9u);
    EXPECT_EQ(again.result.removed, 0u);
    EXPECT_FALSE(again.result.warnings.empty());
    const auto objects = gateway->objects(bucket);
    EXPECT_TRUE(objects.count("thumbs/photo3.jpg")) << "a damaged manifest must not lead to deletes";
    // The manifest is whole again: the next publish deletes what left.
    ASSERT_TRUE(publish(login, site.path()).result.ok);
    // The manifest now matches the folder, so a further publish uploads nothing.
    const Published third = publish(login, site.path());
    EXPECT_EQ(third.result.uploaded, 0u);
}

TEST_F(ObjectStorePublish, LargeFileGoesUpInParts) {
    const std::string bucket = gateway->newBucket("multipart");
    writeSite(site.path());
    // A 40 MiB file, which must go up in parts: the log shows five part uploads after the
    // initiating POST with ?uploads=.
    writeFile(site / "images" / "panorama.jpg", randomBytes(40u * 1024 * 1024, 7));
    const TwObjectStoreLogin login = gateway->login(bucket, "site/");

    const Published published = publish(login, site.path());
    ASSERT_TRUE(published.result.ok) << published.result.error;
    const auto requests = gateway->requestsTo(bucket);
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const std::string& r) { return r.find("panorama.jpg?partNumber=") != std::string::npos; }),
              5);
    EXPECT_NE(std::find(requests.begin(), requests.end(), "POST /" + bucket + "/site/images/panorama.jpg?uploads="),
              requests.end());
    // Read back whole by s3cmd: the same bytes.
    TempDir back("folioset-s3-back");
    bool ok = false;
    // The file is read back whole because a multipart ETag is not the file's MD5, so objects()
    // cannot be used for it.
    gateway->s3cmd("get s3://" + bucket + "/site/images/panorama.jpg '" + (back / "p.jpg").string() + "'", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(md5Of(back / "p.jpg"), md5Of(site / "images" / "panorama.jpg"));
    EXPECT_EQ(gateway->headersOf(bucket, "site/images/panorama.jpg")["content-type"], "image/jpeg");
}

TEST_F(ObjectStorePublish, StoppedPublishLeavesOldSiteAndNextCompletes) {
    const std::string bucket = gateway->newBucket("stopped");
    writeSite(site.path(), "old");
    writeFile(site / "images" / "panorama.jpg", randomBytes(20u * 1024 * 1024, 8));
    const TwObjectStoreLogin login = gateway->login(bucket, "");
    ASSERT_TRUE(publish(login, site.path()).result.ok);
    const auto oldObjects = gateway->objects(bucket);
    const std::string oldIndex = md5Of(site / "index.html");

    // Every page and photo changes and one thumbnail is removed, so the next publish has uploads
    // and a delete to do.
    writeSite(site.path(), "new");
    writeFile(site / "images" / "panorama.jpg", randomBytes(20u * 1024 * 1024, 9));
    for (unsigned i = 1; i <= 3; ++i)
        writeFile(site / "images" / ("photo" + std::to_string(i) + ".jpg"), randomBytes(4000, 50 + i));
    fs::remove(site / "thumbs" / "photo1.jpg");
    // Cancels as soon as the first file is reported as uploaded, which is well before the pages.
    const Published stopped = publish(login, site.path(), [](TwObjectStorePublish& run, const wxString& line) {
        if (line.StartsWith("Uploaded file:")) run.cancel();
    });
    EXPECT_FALSE(stopped.result.ok);
    EXPECT_FALSE(stopped.result.error.empty());
    auto objects = gateway->objects(bucket);
    // Pages go up last, so a run stopped early still serves the old index. No old object may have
    // been deleted either.
    EXPECT_EQ(objects["index.html"], oldIndex) << "the old index must stay until everything else is up";
    for (const auto& [key, etag] : oldObjects) EXPECT_TRUE(objects.count(key)) << key;

    // The next run completes the work: the removed thumbnail is deleted and the new photos are in
    // place.
    const Published next = publish(login, site.path());
    ASSERT_TRUE(next.result.ok) << next.result.error;
    objects = gateway->objects(bucket);
    EXPECT_EQ(objects["index.html"], md5Of(site / "index.html"));
    EXPECT_FALSE(objects.count("thumbs/photo1.jpg"));
    EXPECT_EQ(objects["images/photo2.jpg"], md5Of(site / "images" / "photo2.jpg"));

    // Stopped while the parts of a large file go up: the upload is aborted,
    // no parts stay behind, the published file is the old one (or, when the
    // stop came after the last part was taken, the whole new one).
    const std::string published = gateway->s3cmd("ls --list-md5 s3://" + bucket + "/images/panorama.jpg");
    writeFile(site / "images" / "panorama.jpg", randomBytes(40u * 1024 * 1024, 10));
    TwObjectStorePublish run(login, TwPathToString(site.path()), {});
    std::atomic<bool> over{false};
    // The log length before this run is used as a starting offset, so only this upload's part
    // requests can trigger the cancel.
    const std::size_t logged = testing_support::readFile(gateway->logFile).size();
    // The watcher polls the log every 5 ms. `over` ends it if the run finishes before any part was
    // logged.
    std::thread watcher([&] {
        // Cancels once the gateway logged the first part of this upload.
        while (!over) {
            const std::string log = testing_support::readFile(gateway->logFile);
            if (log.find("/" + bucket + "/images/panorama.jpg?partNumber=", logged) != std::string::npos) {
                run.cancel();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const TwObjectStorePublish::Result partly = run.run([](const wxString&) {});
    // Set before join so the watcher loop ends even if it never found a part.
    over = true;
    watcher.join();
    EXPECT_FALSE(partly.ok);
    // s3cmd multipart lists the uploads still open in the bucket; the panorama must not be among
    // them.
    EXPECT_EQ(gateway->s3cmd("multipart s3://" + bucket).find("panorama"), std::string::npos)
        << "a stopped publish leaves no multipart upload behind";
    const std::string after = gateway->s3cmd("ls --list-md5 s3://" + bucket + "/images/panorama.jpg");
    // If the listing changed, the new file must be there whole: 40×1024×1024 = 41943040 bytes
    // appears as the size field.
    if (after != published) {
        EXPECT_NE(after.find(" 41943040 "), std::string::npos) << after;
    }
}

TEST_F(ObjectStorePublish, PublicSiteIsServedByTheWebsiteEndpoint) {
    const std::string bucket = gateway->newBucket("website");
    writeSite(site.path());
    TwObjectStoreLogin login = gateway->login(bucket, "");
    // makePublic asks the publish to make the site readable anonymously and servable as a website.
    login.makePublic = true;
    const Published published = publish(login, site.path());
    ASSERT_TRUE(published.result.ok) << published.result.error;
    EXPECT_TRUE(published.result.warnings.empty());
    TempDir back("folioset-s3-web");
    int status = 0;
    // The Host header names the bucket on the gateway's website host, so the request is served as
    // a website. With -f, an HTTP error status makes curl exit non-zero.
    runCommand("curl -sf -o '" + (back / "index.html").string() + "' -H 'Host: " + bucket +
                   ".s3-website.localhost:" + std::to_string(gateway->port) + "' http://127.0.0.1:" +
                   std::to_string(gateway->port) + "/",
               &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(testing_support::readFile(back / "index.html"), testing_support::readFile(site / "index.html"));
    // Anonymous reads of a photo work too; a private publish makes nothing public.
    runCommand("curl -sf -o /dev/null " + gateway->endpoint + "/" + bucket + "/images/photo1.jpg", &status);
    EXPECT_EQ(status, 0);
    const std::string privateBucket = gateway->newBucket("private");
    ASSERT_TRUE(publish(gateway->login(privateBucket, ""), site.path()).result.ok);
    // The bucket published without makePublic must refuse the anonymous read.
    runCommand("curl -sf -o /dev/null " + gateway->endpoint + "/" + privateBucket + "/index.html", &status);
    EXPECT_NE(status, 0);
}

TEST_F(ObjectStorePublish, FailuresAreSentencesAndChangeNothing) {
    const std::string bucket = gateway->newBucket("errors");
    writeSite(site.path());
    struct Case {
        const char* why;
        std::function<void(TwObjectStoreLogin&)> change;
        const char* sentence;
    };
    // Each case spoils one field of a valid login and expects the matching sentence in the error.
    const Case cases[] = {
        {"wrong secret", [](TwObjectStoreLogin& l) { l.secret = "not-the-secret"; }, "secret access key does not belong"},
        {"unknown key", [](TwObjectStoreLogin& l) { l.accessKeyId = "AKIDUNKNOWN"; }, "does not know the access key ID"},
        {"missing bucket", [](TwObjectStoreLogin& l) { l.address.bucket = "no-such-bucket-here"; }, "There is no bucket"},
        {"nothing listening", [](TwObjectStoreLogin& l) { l.address.endpoint = "http://127.0.0.1:9"; }, "cannot be reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TwObjectStoreLogin login = gateway->login(bucket, "");
        c.change(login);
        const Published published = publish(login, site.path());
        EXPECT_FALSE(published.result.ok);
        EXPECT_NE(TwUtf8(published.result.error).find(c.sentence), std::string::npos) << published.result.error;
    }
    // None of the failing publishes may have written an object.
    EXPECT_TRUE(gateway->objects(bucket).empty());
}

}  // namespace
