// A new user's path from a terminal: start-up on a fresh data folder, photos
// imported into a new site, the site generated, an account added and the
// site published to the local stand-in, whose pages must equal the
// generated folder file by file.
#include "SkybinLocalHarness.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace fs = std::filesystem;
using testing_support::lastLine;
using testing_support::TempDir;

namespace {

// One run's exit code, with standard output and standard error merged into output.
struct CliRun {
    int exitCode = -1;
    std::string output;
};

// Same single-quote escaping as the runner's quote: each ' becomes '\''.
std::string quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs folioset-cli with the arguments; stdin from `input`; stdout and stderr together.
CliRun cli(const fs::path& data, const std::vector<std::string>& args, const std::string& input = "") {
    // printf %s passes the input unchanged, adding no newline and interpreting no % or backslash,
    // so callers supply the newline a prompt reads.
    std::string command = "printf %s " + quote(input) + " | timeout 120 " + quote(FOLIOSET_CLI_PATH) + " --data-dir " +
                          quote(data.string());
    for (const auto& a : args) command += " " + quote(a);
    command += " 2>&1";
    CliRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    // If popen fails, the run keeps exit code -1 and empty output.
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // The status is that of the pipeline's last command, the timeout-wrapped tool; anything but a
    // normal exit becomes -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

TEST(EndToEnd, ImportGenerateAndPublishToTheStandIn) {
    TempDir data, root, photos;
    // init on an empty temporary folder is the start-up a new user performs.
    ASSERT_EQ(cli(data.path(), {"init"}).exitCode, 0);
    std::vector<std::string> importArgs{"import", "--site", "Trip \xC3\xA9t\xC3\xA9"};
    for (int i = 0; i < 3; ++i) {
        const fs::path photo = photos / ("photo " + std::to_string(i) + ".jpg");
        // vips gaussnoise writes noise images 640 wide and 400, 440 and 480 tall, so the three
        // photos differ; a missing or failing vips stops the test here.
        ASSERT_EQ(std::system(("vips gaussnoise " + quote(photo.string()) + " 640 " + std::to_string(400 + 40 * i) +
                               " >/dev/null 2>&1").c_str()), 0);
        importArgs.push_back(photo.string());
    }
    ASSERT_EQ(cli(data.path(), {"site", "new", "Trip \xC3\xA9t\xC3\xA9"}).exitCode, 0);
    const CliRun imported = cli(data.path(), importArgs);
    ASSERT_EQ(imported.exitCode, 0) << imported.output;
    ASSERT_EQ(cli(data.path(), {"site", "set", "Trip \xC3\xA9t\xC3\xA9", "tagLine", "Summer & sea"}).exitCode, 0);
    const CliRun generated = cli(data.path(), {"generate", "Trip \xC3\xA9t\xC3\xA9"});
    ASSERT_EQ(generated.exitCode, 0) << generated.output;
    // generate prints the generated folder's path as its last line.
    const fs::path site = fs::path(lastLine(generated.output));
    ASSERT_TRUE(fs::is_directory(site)) << generated.output;

    skybin_test::SkybinLocal server({"--root", root.path().string(), "--user", "e2e@example.com:s3cret pass"});
    ASSERT_TRUE(server.Started());
    // Port 1 on localhost is expected to refuse connections, producing the unreachable-service
    // message before the real server is configured.
    ASSERT_EQ(cli(data.path(), {"settings", "serviceAccountHostURL", "http://127.0.0.1:1"}).exitCode, 0);
    const CliRun unreachable = cli(data.path(), {"account", "add", "e2e@example.com"}, "s3cret pass\n");
    EXPECT_EQ(unreachable.exitCode, 1);
    EXPECT_NE(unreachable.output.find("cannot reach the service at http://127.0.0.1:1"), std::string::npos)
        << unreachable.output;
    ASSERT_EQ(cli(data.path(), {"settings", "serviceAccountHostURL", server.BaseUrl()}).exitCode, 0);
    ASSERT_EQ(cli(data.path(), {"settings", "serviceAPIBaseURL", server.BaseUrl() + "/api/skybin/"}).exitCode, 0);
    // The server rejects a wrong password and exit code 1 is expected; the right password is then
    // accepted.
    const CliRun wrong = cli(data.path(), {"account", "add", "e2e@example.com"}, "wrong\n");
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.output.find("wrong e-mail or password"), std::string::npos) << wrong.output;
    const CliRun added = cli(data.path(), {"account", "add", "e2e@example.com"}, "s3cret pass\n");
    ASSERT_EQ(added.exitCode, 0) << added.output;
    // The plain password must not appear anywhere in accounts.xml.
    EXPECT_EQ(testing_support::readFile(data / "accounts.xml").find("s3cret"), std::string::npos);

    const CliRun published = cli(data.path(), {"publish", "Trip \xC3\xA9t\xC3\xA9", "--account", "e2e@example.com"});
    ASSERT_EQ(published.exitCode, 0) << published.output;
    EXPECT_NE(published.output.find("Uploading to Skybin account for: e2e@example.com"), std::string::npos);
    EXPECT_NE(published.output.find("Uploaded file: index.html"), std::string::npos);
    std::string address = lastLine(published.output);
    // rfind from position 0 succeeds only if the printed address starts with the server's base
    // URL.
    ASSERT_EQ(address.rfind(server.BaseUrl(), 0), 0u) << published.output;
    // Ensures a trailing slash so relative file paths can be appended directly.
    if (address.back() != '/') address += '/';

    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(site)) {
        if (!entry.is_regular_file()) continue;
        // generic_string uses forward slashes, as URL paths do.
        const std::string rel = fs::relative(entry.path(), site).generic_string();
        std::string encoded;
        for (unsigned char c : rel) {
            // Percent-encodes every byte except letters, digits and /-._~, one byte at a time, so
            // a space becomes %20 and a multi-byte character becomes one %XX group per byte.
            if (std::isalnum(c) || std::string("/-._~").find(static_cast<char>(c)) != std::string::npos) {
                encoded += static_cast<char>(c);
            } else {
                char hex[4];
                // hex holds the percent sign, two hex digits and the terminator; byte 32 yields
                // "%20".
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                encoded += hex;
            }
        }
        const auto reply = skybin_test::Get(address + encoded);
        EXPECT_EQ(reply.status, 200) << rel;
        // Each served file must equal the generated file byte for byte.
        EXPECT_TRUE(reply.body == testing_support::readFile(entry.path())) << rel;
        ++compared;
    }
    // More than 8 files must have been compared, so a nearly empty site can't pass.
    EXPECT_GT(compared, 8);

    // Unchanged: a second publish uploads nothing and still ends well.
    const CliRun again = cli(data.path(), {"publish", "Trip \xC3\xA9t\xC3\xA9"});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(again.output.find("Uploaded file:"), std::string::npos) << again.output;

    // A site that does not exist, and a service that is gone: clear errors.
    EXPECT_EQ(cli(data.path(), {"publish", "No Such Site"}).exitCode, 1);
    // After Stop nothing answers at the old base URL, and the next publish must name that exact
    // address.
    server.Stop();
    const CliRun offline = cli(data.path(), {"publish", "Trip \xC3\xA9t\xC3\xA9"});
    EXPECT_EQ(offline.exitCode, 1);
    EXPECT_NE(offline.output.find("Cannot reach the service at " + server.BaseUrl()), std::string::npos)
        << offline.output;
    // A service that can't be reached must not be reported as a login problem.
    EXPECT_EQ(offline.output.find("username and password"), std::string::npos) << offline.output;
}

namespace {

// A site of `count` photos, an account for it on `server`; false on a failed step.
bool prepareSite(const fs::path& data, const fs::path& photos, const skybin_test::SkybinLocal& server,
                 const std::string& user, const std::string& password, int count) {
    if (cli(data, {"init"}).exitCode != 0 || cli(data, {"site", "new", "Trip"}).exitCode != 0) return false;
    std::vector<std::string> importArgs{"import", "--site", "Trip"};
    for (int i = 0; i < count; ++i) {
        const fs::path photo = photos / ("photo" + std::to_string(i) + ".jpg");
        // Photos are 400 wide and 300 + 10*i tall; for count 4 the heights are 300, 310, 320 and
        // 330.
        if (std::system(("vips gaussnoise " + quote(photo.string()) + " 400 " + std::to_string(300 + 10 * i) +
                         " >/dev/null 2>&1").c_str()) != 0)
            return false;
        importArgs.push_back(photo.string());
    }
    // && short-circuits, so the first failing step returns false and the later steps don't run.
    return cli(data, importArgs).exitCode == 0 &&
           cli(data, {"settings", "serviceAccountHostURL", server.BaseUrl()}).exitCode == 0 &&
           cli(data, {"settings", "serviceAPIBaseURL", server.BaseUrl() + "/api/skybin/"}).exitCode == 0 &&
           cli(data, {"account", "add", user}, password + "\n").exitCode == 0;
}

// Whether any published page lies under the stand-in's sites.
bool anythingPublished(const fs::path& root) {
    std::error_code ec;
    // The error_code overload keeps a missing sites folder from throwing; the loop then runs zero
    // times and the result is false.
    for (const auto& entry : fs::recursive_directory_iterator(root / "sites", ec))
        if (entry.path().filename() == "index.html") return true;
    return false;
}

}  // namespace

TEST(EndToEnd, AnInterruptedPublishCancelsAtTheServiceAndTheNextOneCompletes) {
    TempDir data, root, photos;
    // Every request takes a while, so the interrupt meets a running upload.
    skybin_test::SkybinLocal server({"--root", root.path().string(), "--user", "int@example.com:pw", "--fault", "stall:300"});
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(prepareSite(data.path(), photos.path(), server, "int@example.com", "pw", 4));

    // SIGINT once the first file was confirmed.
    const fs::path out = data / "publish.out";
    // The script starts publish in the background, then a watchdog that kills it after 120
    // seconds. It polls the output file up to 600 times, every 0.05 seconds (about 30 seconds),
    // for the first "Uploaded file" line, then sends SIGINT. Its exit status is publish's own.
    const std::string script =
        quote(FOLIOSET_CLI_PATH) + " --data-dir " + quote(data.path().string()) +
        " publish Trip --account int@example.com > " + quote(out.string()) + " 2>&1 & pid=$!; " +
        "(sleep 120; kill -KILL $pid) 2>/dev/null & watchdog=$!; " +
        "for i in $(seq 600); do grep -q 'Uploaded file' " + quote(out.string()) +
        " && break; sleep 0.05; done; kill -INT $pid; wait $pid; rc=$?; kill $watchdog 2>/dev/null; exit $rc";
    const int status = std::system(("sh -c " + quote(script)).c_str());
    const std::string output = testing_support::readFile(out);
    // The interrupted publish must exit 1 after at least one file was confirmed and report that
    // nothing was published.
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("Uploaded file:"), std::string::npos) << output;
    EXPECT_NE(output.find("the upload was cancelled and nothing of it was published"), std::string::npos) << output;
    // No index.html may exist under the server's sites folder after the cancel.
    EXPECT_FALSE(anythingPublished(root.path()));
    const std::string log = server.Stop();
    // Stop returns the server's log, which must record a sync/close request.
    EXPECT_NE(log.find("sync/close"), std::string::npos) << log;

    // The new server reuses the same root folder and port, so the address stored by the first
    // attempt still reaches it.
    skybin_test::SkybinLocal again({"--root", root.path().string(), "--user", "int@example.com:pw",
                                    "--port", std::to_string(server.Port())});
    ASSERT_TRUE(again.Started());
    const CliRun published = cli(data.path(), {"publish", "Trip"});
    ASSERT_EQ(published.exitCode, 0) << published.output;
    std::string address = lastLine(published.output);
    if (!address.empty() && address.back() != '/') address += '/';
    EXPECT_EQ(skybin_test::Get(address + "index.html").status, 200) << published.output;
    EXPECT_EQ(skybin_test::Get(address + "gallery.html").status, 200) << published.output;
}

TEST(EndToEnd, AStoredPasswordThatCannotBeReadIsAskedForAgain) {
    TempDir data, root, photos;
    skybin_test::SkybinLocal server({"--root", root.path().string(), "--user", "pw@example.com:right"});
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(prepareSite(data.path(), photos.path(), server, "pw@example.com", "right", 1));
    ASSERT_EQ(cli(data.path(), {"publish", "Trip", "--account", "pw@example.com"}).exitCode, 0);

    // The stored password no longer decrypts (another key, a damaged file).
    std::string accounts = testing_support::readFile(data / "accounts.xml");
    // Locates the first <string> element after the password key; the + 8 below skips the 8
    // characters of "<string>".
    const size_t key = accounts.find("<key>password</key>");
    ASSERT_NE(key, std::string::npos);
    const size_t start = accounts.find("<string>", key) + 8;
    // Overwrites the stored password text with AAAA so it no longer decrypts.
    accounts.replace(start, accounts.find("</string>", start) - start, "AAAA");
    testing_support::writeFile(data / "accounts.xml", accounts);

    // An unreadable stored password must stop publishing with the hint to add the account again,
    // never a generic login failure.
    const CliRun bound = cli(data.path(), {"publish", "Trip"});
    EXPECT_EQ(bound.exitCode, 1);
    EXPECT_NE(bound.output.find("needs the password again: folioset-cli account add pw@example.com"),
              std::string::npos)
        << bound.output;
    EXPECT_EQ(bound.output.find("username and password"), std::string::npos) << bound.output;
    // Adding the account again with the right password stores a readable one, and publishing then
    // succeeds.
    ASSERT_EQ(cli(data.path(), {"account", "add", "pw@example.com"}, "right\n").exitCode, 0);
    EXPECT_EQ(cli(data.path(), {"publish", "Trip"}).exitCode, 0);
}

TEST(EndToEnd, ASecondSiteTakesAnAddressOnlyWithReplaceAndLeavesOnlyItsOwnFiles) {
    TempDir data, root, photos;
    skybin_test::SkybinLocal server({"--root", root.path().string(), "--user", "re@example.com:pw"});
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(prepareSite(data.path(), photos.path(), server, "re@example.com", "pw", 1));
    const CliRun first = cli(data.path(), {"publish", "Trip", "--account", "re@example.com"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    std::string address = lastLine(first.output);
    if (!address.empty() && address.back() != '/') address += '/';
    // Trip's thumbnail at the bound address is checked again below to see whether Trip's files
    // remain.
    ASSERT_EQ(skybin_test::Get(address + "thumbnails/photo0.jpg").status, 200) << first.output;

    ASSERT_EQ(cli(data.path(), {"site", "new", "Walks"}).exitCode, 0);
    // Without --replace the second site is refused, and Trip's files stay served.
    const CliRun refused = cli(data.path(), {"publish", "Walks", "--account", "re@example.com"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("'Trip' is published there. Replace it with 'Walks'? Add --replace"),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(skybin_test::Get(address + "thumbnails/photo0.jpg").status, 200);

    const CliRun replaced = cli(data.path(), {"publish", "Walks", "--account", "re@example.com", "--replace"});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.output;
    // After --replace, Trip's thumbnail returns 404 while the new site's index page is served.
    EXPECT_EQ(skybin_test::Get(address + "thumbnails/photo0.jpg").status, 404);
    EXPECT_EQ(skybin_test::Get(address + "index.html").status, 200);
    // "Trip" gave the address up: publishing it there again asks first.
    EXPECT_EQ(cli(data.path(), {"publish", "Trip"}).exitCode, 1);
}
