// Publishing a small site to real servers on loopback (sshd, vsftpd with
// explicit TLS, pyftpdlib with faults): only changes go up, pages last,
// only files of the last publish are removed, a failed publish leaves the
// site whole, host keys are asked for and key files log in.
#include "TwDataFolder.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwServerUpload.h"
#include "TwSiteManifest.h"
#include "TwSkybinUploadWindow.h"
#include "TwUploadPlan.h"

#include "FileServers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

namespace fs = std::filesystem;
using testing_support::FaultFtpServer;
using testing_support::FileServer;
using testing_support::FtpSecurity;
using testing_support::readFile;
using testing_support::SftpServer;
using testing_support::TempDir;
using testing_support::VsftpdServer;
using testing_support::writeFile;

namespace {

// Seeding the generator makes the content a pure function of count and seed, so each run builds
// the same site. Each byte is the low eight bits of one draw. A new seed or size changes the
// file's digest: fullsize/p2.jpg rewritten later as 50 KiB from seed 77 differs from its 60 KiB
// seed-2 original.
std::string randomBytes(size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xff);
    return bytes;
}

// A small site as the generator lays it out.
class Site {
public:
    // Writes 13 files in all: two pages, one stylesheet, four full-size and four thumbnail photos
    // from distinct seeds, and the two odd names below. The tests take the count from manifest()
    // instead of fixing it, and expect the two .html files to be the only pages.
    Site() {
        write("index.html", "<a href=\"gallery.html\"><img src=\"thumbnails/p1.jpg\"></a>");
        write("gallery.html", "<img src=\"fullsize/p1.jpg\">");
        write("stylesheets/site.css", "body { margin: 0 }");
        for (int i = 1; i <= 4; ++i) {
            write("fullsize/p" + std::to_string(i) + ".jpg", randomBytes(60 * 1024, i));
            write("thumbnails/p" + std::to_string(i) + ".jpg", randomBytes(3 * 1024, 100 + i));
        }
        // Names that URLs, listings and commands must carry as they are.
        write("fullsize/p #5 100%.jpg", randomBytes(2 * 1024, 5));
        // A folder name with '#' and a space, holding a file with '%'. A later step removes it to
        // check that removals carry such names too.
        write("extra #2/odd 100%.txt", "odd");
    }
    void write(const std::string& path, const std::string& bytes) const { writeFile(root() / path, bytes); }
    // std::filesystem::remove returns false for a missing path instead of throwing, so removing a
    // file twice does no harm.
    void remove(const std::string& path) const { fs::remove(root() / path); }
    // The site sits one level below the temporary folder, so a test can delete and recreate it
    // without touching the temporary folder itself.
    fs::path root() const { return m_dir / "site"; }
    wxString folder() const { return TwPathToString(root()); }
    // Any failure of ofFolder gives an empty manifest and drops the error text. A count taken from
    // it is then 0, not an exception.
    TwSiteManifest manifest() const {
        wxString error;
        return TwSiteManifest::ofFolder(folder(), &error).value_or(TwSiteManifest{});
    }

private:
    TempDir m_dir{"server-site"};
};

// One server with the address of the site's folder on it and the login.
struct Target {
    std::unique_ptr<FileServer> server;
    // Tests read and write the server's copy through this path directly on disk, next to the
    // server's own view of it.
    fs::path folder;  // the site's folder on the server, as a local path
    TwServerAddress address;
    TwServerLogin login;
    // makeTarget fills in the CA file and the known_hosts path; tests copy it and change fields
    // such as verify or connectionsLowered.
    TwServerUpload::Options options;
};

// Sftp and Ftps are the two parameters of ServerPublish. Ftp is the server whose faults tests
// switch on. FtpTwoPerAddress is a plain FTP server that allows two sessions per client address.
enum class Kind { Sftp, Ftps, Ftp, FtpTwoPerAddress };

Target makeTarget(Kind kind, const fs::path& local, const std::string& below = "www/site") {
    Target target;
    std::string url;
    if (kind == Kind::Sftp) {
        auto sftp = std::make_unique<SftpServer>(true);
        writeFile(local / "known_hosts", sftp->KnownHostsLine() + "\n");
        url = "sftp://" + sftp->user() + "@127.0.0.1:" + std::to_string(sftp->port()) + sftp->root().string() + "/" +
              below + "/";
        target.server = std::move(sftp);
    } else {
        if (kind == Kind::Ftps) {
            target.server = std::make_unique<VsftpdServer>(FtpSecurity::ExplicitTls);
        } else if (kind == Kind::FtpTwoPerAddress) {
            target.server = std::make_unique<VsftpdServer>(FtpSecurity::Plain, "max_per_ip=2\n");
        } else {
            target.server = std::make_unique<FaultFtpServer>();
        }
        url = std::string(kind == Kind::Ftps ? "ftps://" : "ftp://") + target.server->user() + "@127.0.0.1:" +
              std::to_string(target.server->port()) + "/" + below + "/";
    }
    target.folder = target.server->root() / below;
    wxString error;
    const auto address = TwServerAddress::parse(wxString::FromUTF8(url), &error);
    // EXPECT, not ASSERT, because gtest's ASSERT macros can only be used in functions returning
    // void. On a parse failure the address stays default-constructed and the test fails later.
    EXPECT_TRUE(address) << error;
    if (address) target.address = *address;
    target.login.address = target.address;
    target.login.password = wxString::FromUTF8(target.server->password());
    // Set for every kind, so an FTPS login can check the server certificate against the shared
    // test CA.
    target.options.caFile = wxString::FromUTF8(testing_support::SharedCertificates().ca());
    target.options.knownHostsFile = TwPathToString(local / "known_hosts");
    return target;
}

// Runs one attempt to its end; the notifications of the upload are kept.
struct Attempt {
    // True only when the upload reports done without an error; a refused or failed attempt leaves
    // it false.
    bool finished = false;
    std::vector<wxString> lines;
    TwServerUpload::Counts counts;
    std::vector<TwUploadedFile> uploaded;  // as the notifications told
};

// The observer is keyed on the Attempt and keeps only notifications whose object is this upload,
// so files from other uploads are not counted. The attempt may take up to 60 s. Afterwards the
// queue is drained for up to 5 s, because uploaded-file notifications posted just before the end
// may not have been delivered yet, and uploaded would come out short. The observer is removed
// before returning because its lambda holds references to locals.
Attempt run(TwServerUpload& upload) {
    Attempt attempt;
    auto& center = TwNotificationCenter::defaultCenter();
    center.addObserver(&attempt, TW_UPLOADED_FILE, [&](const TwNotification& n) {
        if (n.object == &upload) attempt.uploaded.push_back(*n.payloadAs<TwUploadedFile>());
    });
    upload.start();
    EXPECT_TRUE(testing_support::runUntil([&] { return upload.isAttemptOver(); }, std::chrono::seconds(60)));
    // What was posted before the end is delivered.
    testing_support::runUntil([&] { return center.pendingCount() == 0; }, std::chrono::seconds(5));
    center.removeObserver(&attempt);
    attempt.finished = upload.isDone() && !upload.errorOccurred();
    attempt.lines = upload.statusLines();
    attempt.counts = upload.counts();
    return attempt;
}

// Each call builds a new upload, so only what lies on the server links one publish to the next.
// Tests that retry instead run the same upload object again.
Attempt publish(const Target& target, const Site& site) {
    TwServerUpload upload(target.login, target.address, site.folder(), target.options);
    return run(upload);
}

// Used only for failure messages: status lines as UTF-8, one per line.
std::string joined(const std::vector<wxString>& lines) {
    std::string text;
    for (const wxString& line : lines) text += std::string(line.utf8_str()) + "\n";
    return text;
}

// Every file of the site is on the server as it is here, with the manifest
// saying so, and no temporary file is left.
void expectPublished(const Target& target, const Site& site) {
    // Checks three things in order: each locally listed file matches the server byte for byte, the
    // server's manifest lists exactly the local files, and no name anywhere below the folder
    // starts with ".#tw". That prefix covers names such as ".#tw#p3.jpg" and ".#tw-old#p3.jpg",
    // but not a file of the user's named ".#mine".
    const TwSiteManifest local = site.manifest();
    for (const auto& [path, file] : local.files) {
        const std::string name(path.utf8_str());
        EXPECT_EQ(readFile(target.folder / name), readFile(site.root() / name)) << name;
    }
    const auto onServer = TwSiteManifest::parse(readFile(target.folder / TwSiteManifest::kFileName));
    ASSERT_TRUE(onServer);
    EXPECT_EQ(onServer->files, local.files);
    for (const auto& entry : fs::recursive_directory_iterator(target.folder))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".#tw")) << entry.path();
}

// StartsWith yields a bool, which is added as 0 or 1.
size_t countLines(const std::vector<wxString>& lines, const char* start) {
    size_t count = 0;
    for (const wxString& line : lines) count += line.StartsWith(start);
    return count;
}

// Members are built in declaration order, so data and the temporary folder exist before the Site
// writes its files.
class ServerPublish : public ::testing::TestWithParam<Kind> {
protected:
    testing_support::ScopedDataFolder data;
    TempDir local{"server-publish"};
    Site site;
};

TEST_P(ServerPublish, SendsOnlyWhatChangedAndTouchesNothingElse) {
    Target target = makeTarget(GetParam(), local.path());
    ASSERT_TRUE(target.server->Started()) << target.server->Log();
    // Files Folioset did not put there, in the site's folder and below.
    target.server->Put("www/site/notes.txt", "mine");
    target.server->Put("www/site/fullsize/private.jpg", "mine too");

    // First publish: everything, pages only after every other file.
    const Attempt first = publish(target, site);
    ASSERT_TRUE(first.finished) << joined(first.lines) << target.server->Log();
    const size_t files = site.manifest().files.size();
    EXPECT_EQ(first.counts.uploaded, files);
    EXPECT_EQ(first.lines.front(), "Uploading to " + target.address.url());
    EXPECT_EQ(countLines(first.lines, "Uploaded file: "), files);
    ASSERT_EQ(first.uploaded.size(), files);
    // With 13 files, indices 11 and 12 must be the two pages and every earlier upload a non-page.
    for (size_t i = 0; i < files; ++i) {
        const bool page = TwUploadPlan::isPage(first.uploaded[i].path);
        EXPECT_EQ(page, i >= files - 2) << first.uploaded[i].path;
    }
    // The reported byte count of the last upload must equal the local file's size.
    EXPECT_EQ(first.uploaded.back().bytes, fs::file_size(site.root() / first.uploaded.back().path.ToStdString()));
    expectPublished(target, site);

    // Unchanged: nothing goes up, nothing is removed.
    const Attempt same = publish(target, site);
    ASSERT_TRUE(same.finished) << joined(same.lines);
    EXPECT_EQ(same.counts.uploaded, 0u);
    EXPECT_EQ(same.counts.removed, 0u);
    // A second publish with nothing changed counts all 13 files as unchanged.
    EXPECT_EQ(same.counts.unchanged, files);
    EXPECT_EQ(countLines(same.lines, "Uploaded file: "), 0u);

    // One changed photo, one removed photo.
    site.write("fullsize/p2.jpg", randomBytes(50 * 1024, 77));
    site.remove("fullsize/p3.jpg");
    const Attempt change = publish(target, site);
    ASSERT_TRUE(change.finished) << joined(change.lines);
    EXPECT_EQ(change.counts.uploaded, 1u);
    EXPECT_EQ(change.counts.removed, 1u);
    // Status lines name the file as "p2.jpg", without its folder, which is why the prefix matches.
    EXPECT_EQ(countLines(change.lines, "Uploaded file: p2.jpg"), 1u);
    EXPECT_EQ(countLines(change.lines, "Removed file: p3.jpg"), 1u);
    EXPECT_FALSE(fs::exists(target.folder / "fullsize/p3.jpg"));
    expectPublished(target, site);

    site.remove("extra #2/odd 100%.txt");
    const Attempt odd = publish(target, site);
    ASSERT_TRUE(odd.finished) << joined(odd.lines);
    EXPECT_EQ(odd.counts.removed, 1u);
    EXPECT_FALSE(fs::exists(target.folder / "extra #2/odd 100%.txt"));
    expectPublished(target, site);

    // A listed file that is gone already (a publish removed it and stopped
    // before its manifest) does not stop the next one.
    fs::remove(target.folder / "thumbnails/p1.jpg");
    site.remove("thumbnails/p1.jpg");
    const Attempt gone = publish(target, site);
    ASSERT_TRUE(gone.finished) << joined(gone.lines);
    EXPECT_EQ(gone.counts.removed, 1u);
    EXPECT_EQ(countLines(gone.lines, "Removed file: "), 0u);
    expectPublished(target, site);

    // A damaged manifest (here one that points outside the folder) is no
    // manifest: everything goes up again and nothing is removed.
    target.server->Put("www/keep.txt", "outside");
    target.server->Put("www/site/.folioset-manifest.json",
                       "{\"format\":1,\"files\":[{\"path\":\"../keep.txt\",\"size\":7,"
                       "\"md5\":\"00000000000000000000000000000000\"}]}");
    site.remove("fullsize/p4.jpg");
    const Attempt damaged = publish(target, site);
    ASSERT_TRUE(damaged.finished) << joined(damaged.lines);
    EXPECT_EQ(damaged.counts.uploaded, files - 4);
    EXPECT_EQ(damaged.counts.removed, 0u);
    EXPECT_EQ(readFile(target.server->root() / "www/keep.txt"), "outside");
    EXPECT_TRUE(fs::exists(target.folder / "fullsize/p4.jpg"));
    expectPublished(target, site);

    // A folder emptied by mistake removes nothing.
    fs::remove_all(site.root());
    fs::create_directories(site.root());
    const Attempt empty = publish(target, site);
    EXPECT_FALSE(empty.finished);
    EXPECT_TRUE(fs::exists(target.folder / "index.html"));

    EXPECT_EQ(readFile(target.folder / "notes.txt"), "mine");
    EXPECT_EQ(readFile(target.folder / "fullsize/private.jpg"), "mine too");
}

TEST_P(ServerPublish, AFirstPublishStopsAtFilesOfTheSameNamesUntilToldToReplaceThem) {
    Target target = makeTarget(GetParam(), local.path());
    ASSERT_TRUE(target.server->Started()) << target.server->Log();
    target.server->Put("www/site/index.html", "their page");
    target.server->Put("www/site/stylesheets/site.css", "their style");
    target.server->Put("www/site/theirs.html", "not in the way");

    TwServerUpload upload(target.login, target.address, site.folder(), target.options);
    const Attempt refused = run(upload);
    EXPECT_FALSE(refused.finished);
    // Only paths the site also has count as in the way; theirs.html does not.
    EXPECT_EQ(upload.filesInTheWay(), (std::vector<wxString>{"index.html", "stylesheets/site.css"}));
    const std::string error = std::string(refused.lines.back().utf8_str());
    // The error line ends with a colon and then the colliding paths, one per line.
    EXPECT_NE(error.find(":\nindex.html\nstylesheets/site.css\n"), std::string::npos) << error;
    // Nothing was sent.
    EXPECT_EQ(readFile(target.folder / "index.html"), "their page");
    EXPECT_FALSE(fs::exists(target.folder / "gallery.html"));
    EXPECT_FALSE(fs::exists(target.folder / TwSiteManifest::kFileName));

    // Consent is given on the same upload object, which is then run again.
    upload.replaceFilesInTheWay();
    const Attempt replaced = run(upload);
    ASSERT_TRUE(replaced.finished) << joined(replaced.lines);
    expectPublished(target, site);
    EXPECT_EQ(readFile(target.folder / "theirs.html"), "not in the way");
}

TEST_P(ServerPublish, ACheckSendsAgainWhatDiffersOnTheServerAndCleansLeftovers) {
    Target target = makeTarget(GetParam(), local.path());
    ASSERT_TRUE(target.server->Started()) << target.server->Log();
    ASSERT_TRUE(publish(target, site).finished);
    // Changed by hand, and left by a publish stopped in the middle of a
    // replace: the old photo set aside, its new version under its
    // temporary name.
    fs::remove(target.folder / "fullsize/p2.jpg");
    // The overwritten thumbnail keeps its name but not its content, so only a check of what is on
    // the server finds it.
    writeFile(target.folder / "thumbnails/p1.jpg", "cut");
    fs::rename(target.folder / "fullsize/p3.jpg", target.folder / "fullsize/.#tw-old#p3.jpg");
    writeFile(target.folder / "fullsize/.#tw#p3.jpg", "partial");
    writeFile(target.folder / "fullsize/.#mine", "kept");

    TwServerUpload::Options options = target.options;
    options.verify = true;
    TwServerUpload upload(target.login, target.address, site.folder(), options);
    const Attempt checked = run(upload);
    ASSERT_TRUE(checked.finished) << joined(checked.lines);
    // The photo set aside takes its name back and is not sent again.
    EXPECT_EQ(checked.counts.uploaded, 2u);
    EXPECT_EQ(countLines(checked.lines, "Missing on the server: fullsize/p2.jpg"), 1u) << joined(checked.lines);
    EXPECT_EQ(countLines(checked.lines, "Changed on the server: thumbnails/p1.jpg"), 1u);
    expectPublished(target, site);
    EXPECT_EQ(readFile(target.folder / "fullsize/.#mine"), "kept");
}

// The name lambda turns the parameter into the test-name suffix "Sftp" or "Ftps".
INSTANTIATE_TEST_SUITE_P(Servers, ServerPublish, ::testing::Values(Kind::Sftp, Kind::Ftps),
                         [](const auto& info) { return info.param == Kind::Sftp ? "Sftp" : "Ftps"; });

TEST(ServerPublishSessions, AServerTakingTwoSessionsGetsTheSiteThroughTwoAndKeepsThatNumber) {
    TempDir local("server-sessions");
    Site site;
    // Adds p5 to p12, for 21 files in all, so the upload has enough work to open more sessions
    // than the server allows.
    for (int i = 5; i <= 12; ++i) site.write("fullsize/p" + std::to_string(i) + ".jpg", randomBytes(60 * 1024, i));
    Target target = makeTarget(Kind::FtpTwoPerAddress, local.path());
    ASSERT_TRUE(target.server->Started()) << target.server->Log();
    std::vector<int> remembered;
    target.options.connectionsLowered = [&](int connections) { remembered.push_back(connections); };
    auto upload = std::make_unique<TwServerUpload>(target.login, target.address, site.folder(), target.options);

    const Attempt first = run(*upload);
    // Destroying the upload closes its sessions, so they no longer count against the
    // two-per-address limit on the next publish.
    upload.reset();  // its connections close
    ASSERT_TRUE(first.finished) << joined(first.lines) << target.server->Log();
    expectPublished(target, site);
    // The callback fired exactly once, with the number the server took.
    EXPECT_EQ(remembered, std::vector<int>{2});
    EXPECT_NE(joined(first.lines).find("accepts only 2 connections"), std::string::npos) << joined(first.lines);

    // The login now asks for two: nothing is refused.
    target.login.connections = remembered.back();
    site.write("index.html", "<p>changed</p>");
    for (int i = 1; i <= 12; ++i) site.write("fullsize/p" + std::to_string(i) + ".jpg", randomBytes(50 * 1024, 50 + i));
    const Attempt second = publish(target, site);
    ASSERT_TRUE(second.finished) << joined(second.lines);
    expectPublished(target, site);
    EXPECT_EQ(remembered.size(), 1u);
}

// A site published once to an FTP server whose faults the tests switch on.
class ServerPublishFaults : public ::testing::Test {
protected:
    // Each test starts from a completed publish; oldIndex is the page that publish left on the
    // server.
    void SetUp() override {
        ASSERT_TRUE(target.server->Started()) << target.server->Log();
        ASSERT_TRUE(publish(target, site).finished);
        oldIndex = readFile(target.folder / "index.html");
    }

    testing_support::ScopedDataFolder data;
    TempDir local{"server-faults"};
    Site site;
    // Declared after local, because makeTarget needs local's path. ftp below is declared after
    // target and binds to its server, which Kind::Ftp makes a FaultFtpServer.
    Target target = makeTarget(Kind::Ftp, local.path());
    FaultFtpServer& ftp = static_cast<FaultFtpServer&>(*target.server);
    std::string oldIndex;
};

TEST_F(ServerPublishFaults, ADroppedConnectionLeavesTheSiteWholeAndARetryGoesOn) {
    const std::string oldManifest = readFile(target.folder / TwSiteManifest::kFileName);

    // An unchanged republish sends nothing at all, not even the manifest.
    const size_t before = ftp.Commands().size();
    ASSERT_TRUE(publish(target, site).finished);
    for (size_t i = before; i < ftp.Commands().size(); ++i) EXPECT_FALSE(ftp.Commands()[i].starts_with("STOR"));

    // Four changed photos, a changed page and one removal give five uploads and one removal.
    for (int i = 1; i <= 4; ++i) site.write("fullsize/p" + std::to_string(i) + ".jpg", randomBytes(40 * 1024, 50 + i));
    site.write("index.html", "<p>new</p>");
    site.remove("thumbnails/p4.jpg");
    ftp.SetFaults({"drop-stor-after-3"});
    TwServerUpload upload(target.login, target.address, site.folder(), target.options);
    const Attempt failed = run(upload);
    EXPECT_FALSE(failed.finished);
    EXPECT_TRUE(upload.errorOccurred());
    EXPECT_FALSE(upload.isDone());
    const size_t sent = countLines(failed.lines, "Uploaded file: ");
    // Fewer than the four photos went up, so the page, which is sent last, was never reached.
    EXPECT_LT(sent, 4u) << joined(failed.lines);
    // The old site is whole: its page, every file it lists, its manifest.
    EXPECT_EQ(readFile(target.folder / "index.html"), oldIndex);
    EXPECT_EQ(readFile(target.folder / TwSiteManifest::kFileName), oldManifest);
    const auto listed = TwSiteManifest::parse(oldManifest);
    ASSERT_TRUE(listed);
    // Every file the old manifest lists is still there, so the planned removal of
    // thumbnails/p4.jpg did not happen before the failure.
    for (const auto& [path, file] : listed->files)
        EXPECT_TRUE(fs::exists(target.folder / std::string(path.utf8_str()))) << path;

    // Retry goes on from where the attempt stopped.
    ftp.SetFaults({});
    const Attempt retry = run(upload);
    ASSERT_TRUE(retry.finished) << joined(retry.lines);
    // The retry runs the same upload. It sends only what the failed attempt did not, so the two
    // counts add up to five.
    EXPECT_EQ(retry.counts.uploaded + sent, 5u);
    EXPECT_EQ(retry.counts.removed, 1u);
    expectPublished(target, site);
}

TEST_F(ServerPublishFaults, APublishKilledBeforeThePageTakesItsPlaceLeavesTheOldPageWhole) {
    site.write("index.html", "<p>the new page</p>");
    site.write("fullsize/p1.jpg", randomBytes(30 * 1024, 9));
    ftp.SetFaults({"drop-before-index-rename"});
    const Attempt killed = publish(target, site);
    EXPECT_FALSE(killed.finished);
    EXPECT_EQ(readFile(target.folder / "index.html"), oldIndex);
    // The new page waits under its temporary name while the old index.html stays in place.
    EXPECT_EQ(readFile(target.folder / ".#tw#index.html"), "<p>the new page</p>");

    ftp.SetFaults({});
    // Another leftover temporary file, one this site never had; the next publish must leave no
    // ".#tw" name behind.
    target.server->Put("www/site/fullsize/.#tw#p9.jpg", "left by another stopped publish");
    const Attempt next = publish(target, site);
    ASSERT_TRUE(next.finished) << joined(next.lines);
    expectPublished(target, site);
}

TEST(ServerPublishSftp, AnUnknownHostKeyIsRefusedUntilAccepted) {
    testing_support::ScopedDataFolder data;
    TempDir local("server-hostkey");
    Site site;
    Target target = makeTarget(Kind::Sftp, local.path());
    ASSERT_TRUE(target.server->Started()) << target.server->Log();
    const auto& sftp = static_cast<const SftpServer&>(*target.server);
    // Emptying known_hosts makes the server's key unknown, so the first attempt must stop before
    // creating anything.
    writeFile(local / "known_hosts", "");

    TwServerUpload upload(target.login, target.address, site.folder(), target.options);
    const Attempt refused = run(upload);
    EXPECT_FALSE(refused.finished);
    EXPECT_FALSE(fs::exists(target.folder));
    // The fingerprint OpenSSH shows for the server's key.
    writeFile(local / "key.pub", sftp.KnownHostsLine() + "\n");
    std::string shown;
    // ssh-keygen -lf prints the key size, a space, the fingerprint, a space, then the rest of the
    // line.
    if (FILE* pipe = popen(("ssh-keygen -lf '" + (local / "key.pub").string() + "'").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) shown += buffer;
        pclose(pipe);
    }
    // Takes the text between the first and second spaces. The ASSERT on the "SHA256:" prefix
    // catches output of any other shape.
    const std::string fingerprint = shown.substr(shown.find(' ') + 1, shown.find(' ', shown.find(' ') + 1) -
                                                                          shown.find(' ') - 1);
    ASSERT_TRUE(fingerprint.starts_with("SHA256:")) << shown;
    EXPECT_EQ(upload.offeredHostKeyFingerprint(), wxString::FromUTF8(fingerprint));
    EXPECT_TRUE(joined(refused.lines).find(fingerprint) != std::string::npos) << joined(refused.lines);

    wxString error;
    // Accepting the offered key clears it, and the same upload then runs through.
    ASSERT_TRUE(upload.acceptOfferedHostKey(&error)) << error;
    EXPECT_TRUE(upload.offeredHostKeyFingerprint().empty());
    const Attempt accepted = run(upload);
    ASSERT_TRUE(accepted.finished) << joined(accepted.lines);
    expectPublished(target, site);
}

TEST(ServerPublishSftp, LogsInWithAKeyFileAndMakesTheWholeFolder) {
    testing_support::ScopedDataFolder data;
    TempDir local("server-key");
    Site site;
    // Three folders that do not exist yet, so the publish has to create each level of the path.
    Target target = makeTarget(Kind::Sftp, local.path(), "deep/er/site");
    ASSERT_TRUE(target.server->Started()) << target.server->Log();
    target.login.password.clear();
    target.login.keyFile = TwPathToString(static_cast<const SftpServer&>(*target.server).clientKey());
    const Attempt attempt = publish(target, site);
    ASSERT_TRUE(attempt.finished) << joined(attempt.lines) << target.server->Log();
    expectPublished(target, site);
    // The server's log line shows the login used the key, not the password.
    EXPECT_TRUE(target.server->Log().find("Accepted publickey") != std::string::npos);

    // Cancelled at once: over for good, nothing more written.
    site.write("index.html", "cancelled");
    {
        TwServerUpload upload(target.login, target.address, site.folder(), target.options);
        upload.start();
        // Cancelling right after start ends the upload at once: both flags are true and
        // "Canceled." is the last status line.
        upload.cancel();
        EXPECT_TRUE(upload.isDone());
        EXPECT_TRUE(upload.isAttemptOver());
        EXPECT_EQ(upload.statusLines().back(), "Canceled.");
        // The predicate never holds, so this only pumps events for 300 ms, giving any queued work
        // time to run.
        testing_support::runUntil([] { return false; }, std::chrono::milliseconds(300));
        upload.start();  // no retry after a cancel
        EXPECT_EQ(upload.statusLines().back(), "Canceled.");
    }
    EXPECT_NE(readFile(target.folder / "index.html"), "cancelled");

    // Without the key the password (empty here) does not get in.
    target.login.keyFile.clear();
    site.write("index.html", "changed");
    EXPECT_FALSE(publish(target, site).finished);
}

}  // namespace
