// Publishing to S3-compatible storage from a terminal, against the test
// run's Ceph gateway: the login remembered with the secret on standard
// input, the site bound to an s3:// address, an unchanged republish that
// sends nothing, a missing bucket named in plain words, and the login
// forgotten again.
#include "CliRunner.h"
#include "S3Gateway.h"
#include "TestSupport.h"
#include "TwMd5.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;
using cli_testing::CliRun;
using testing_support::lastLine;
using testing_support::readFile;

namespace {

// Fixture that skips each test when the S3 gateway fixture isn't running; otherwise it initialises
// a fresh data folder holding a site named Trip.
class ObjectStoreCli : public ::testing::Test {
protected:
    void SetUp() override {
        gateway = S3Gateway::fromFixture();
        // GTEST_SKIP in SetUp keeps the test body from running, so gateway holds a value in every
        // body that runs.
        if (!gateway) GTEST_SKIP() << "no S3 gateway (the s3_gateway fixture did not start)";
        ASSERT_EQ(cli({"init"}).code, 0);
        ASSERT_EQ(cli({"site", "new", "Trip"}).code, 0);
    }
    CliRun cli(const std::vector<std::string>& args, const std::string& input = {}) const {
        return m_runner.run(args, input);
    }
    // Passes endpoint, region and access key as arguments; the secret goes only on standard input,
    // followed by the newline the prompt reads.
    CliRun add(const std::string& url, const std::string& secret) const {
        return cli({"server", "add", url, "--endpoint", gateway->endpoint, "--region", gateway->region, "--access-key",
                    gateway->accessKey},
                   secret + "\n");
    }

    std::optional<S3Gateway> gateway;
    testing_support::TempDir m_data{"folioset-cli-data"};
    testing_support::TempDir m_in{"folioset-cli-in"};
    // m_runner is declared after both folders, so their paths exist when it is constructed;
    // declaration order decides initialisation order.
    cli_testing::CliRunner m_runner{m_data.path(), m_in.path()};
};

}  // namespace

TEST_F(ObjectStoreCli, PublishesToABucketAndAgainWithNothingToSend) {
    const std::string bucket = gateway->newBucket("cli");
    const std::string url = "s3://" + bucket + "/trip/";
    const CliRun added = add(url, gateway->secret);
    ASSERT_EQ(added.code, 0) << added.err;
    // The secret must not be stored in plain text, and below it must not appear in the listing or
    // in publish output.
    EXPECT_EQ(readFile(m_data.path() / "objectstores.xml").find(gateway->secret), std::string::npos);
    const CliRun listed = cli({"servers"});
    // A listing line is the address, a tab, the endpoint with region and addressing style, a tab,
    // then "key" and the access key.
    EXPECT_NE(listed.out.find(url + "\t" + gateway->endpoint + " us-east-1 path-style\tkey " + gateway->accessKey),
              std::string::npos)
        << listed.out;
    EXPECT_EQ(listed.out.find(gateway->secret), std::string::npos);
    ASSERT_EQ(cli({"site", "set", "Trip", "publishTo", url}).code, 0);

    const CliRun first = cli({"publish", "Trip"});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.out.find("Uploading to " + url), std::string::npos) << first.out;
    // The last output line is the index page's object URL: endpoint, bucket, then the address's
    // key prefix.
    EXPECT_EQ(lastLine(first.out), gateway->endpoint + "/" + bucket + "/trip/index.html");
    EXPECT_EQ(first.out.find(gateway->secret), std::string::npos);
    EXPECT_EQ(first.err.find(gateway->secret), std::string::npos);
    const auto objects = gateway->objects(bucket);
    const fs::path site = m_data.path() / "Sites" / "Trip";
    // The stored object's value from objects() must equal TwMd5OfBytes of the generated
    // index.html.
    EXPECT_EQ(objects.at("trip/index.html"), TwMd5OfBytes(readFile(site / "index.html")));

    const CliRun again = cli({"publish", "Trip"});
    ASSERT_EQ(again.code, 0) << again.err;
    // Republishing unchanged files must upload nothing and remove nothing.
    EXPECT_NE(again.out.find("Finished: 0 uploaded, 0 removed"), std::string::npos) << again.out;

    ASSERT_EQ(cli({"server", "remove", url}).code, 0);
    const CliRun forgotten = cli({"publish", "Trip"});
    EXPECT_EQ(forgotten.code, 1);
    EXPECT_NE(forgotten.err.find("there is no login for " + url), std::string::npos) << forgotten.err;
}

TEST_F(ObjectStoreCli, MissingBucketAndBadArgumentsAreSaid) {
    // The process id makes the bucket name unique to this run; that bucket is never created.
    const std::string url = "s3://never-made-" + std::to_string(getpid()) + "/";
    ASSERT_EQ(add(url, gateway->secret).code, 0);
    const CliRun missing = cli({"publish", "Trip", "--to", url});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("There is no bucket"), std::string::npos) << missing.err;

    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    // Each bad argument set must exit with code 2 and name its problem on standard error.
    const Case cases[] = {
        {{"server", "add", "s3://Bad_Bucket/", "--access-key", "K", "--region", "us-east-1"}, "is not a bucket name"},
        {{"server", "add", "s3://good-bucket/", "--endpoint", "ftp://host", "--access-key", "K"}, "is not an endpoint"},
        {{"server", "add", "s3://good-bucket/", "--access-key", "K"}, "--region is needed"},
        {{"site", "set", "Trip", "publishTo", "s3://x/"}, "is not an s3:// address"},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.args, "secret\n");
        EXPECT_EQ(run.code, 2) << c.said;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
}
