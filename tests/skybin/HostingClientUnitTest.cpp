// Parts of the client that need no service: the watchdog, the origin rule
// for credentials, and the refusals of operations made too early.
#include "TwHostingClient.h"
#include "TwJobWatchdog.h"
#include "TwUrlOrigin.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

TEST(JobWatchdogTest, OnlyAJobWhoseBytesStandStillTimesOut) {
    steady_clock::time_point now{};
    TwJobWatchdog watchdog;
    // The clock is injected, so time moves only when the test advances it.
    watchdog.SetClock([&] { return now; });
    struct Step {
        int advanceSeconds;
        unsigned long job;
        double bytes;
        bool expired;
    };
    // A job that moves a byte every 29 seconds never times out; one that
    // stands still for 31 does; another job's reports do not reset it.
    const Step steps[] = {{0, 1, 0, false},  {29, 1, 1, false}, {29, 1, 2, false}, {29, 1, 3, false},
                          {20, 1, 3, false}, {5, 2, 0, false},  {6, 1, 3, true},   {0, 2, 0, false},
                          {31, 2, 0, true}};
    // Job 1 moves at 29, 58 and 87 seconds and is still at 107. At 118 it has stood still for 31
    // seconds and expires. Job 2, first seen at 112, expires at 149 with no progress since.
    int index = 0;
    for (const Step& step : steps) {
        now += seconds(step.advanceSeconds);
        // Note returns a positive value once the job has expired and 0 otherwise.
        EXPECT_EQ(watchdog.Note(step.job, step.bytes) > 0, step.expired) << "step " << index;
        ++index;
    }
    // Forget drops the job's record, so its next report starts a fresh period even after 100 idle
    // seconds.
    watchdog.Forget(2);
    now += seconds(100);
    EXPECT_EQ(watchdog.Note(2, 0), 0);  // forgotten: starts again
}

TEST(UrlOriginTest, CredentialsStayWithTheServiceOrigin) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // Origins compare scheme, host and port. Scheme and host ignore case, an omitted port equals
    // 80 for http and 443 for https, and the path is ignored. A host that only begins with the
    // same name, or text before an @ sign, is another origin. Only http and https qualify, so two
    // identical ftp URLs differ.
    const Case cases[] = {
        {"http://127.0.0.1:8787/api/skybin/", "http://127.0.0.1:8787/upload/x", true},
        {"HTTP://Example.COM/api/", "http://example.com:80/other", true},
        {"https://example.com/api/", "https://example.com:443/", true},
        {"http://example.com/api/", "https://example.com/api/", false},
        {"http://example.com:8787/", "http://example.com:8788/", false},
        {"http://example.com/", "http://example.com.evil.net/", false},
        {"http://example.com/", "http://example.com@evil.net/", false},
        {"http://example.com/", "file:///etc/passwd", false},
        {"ftp://example.com/", "ftp://example.com/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(TwSameOrigin(c.a, c.b), c.same) << c.a << " vs " << c.b;
    // A file URL, and an http URL with no host, are not web URLs.
    EXPECT_FALSE(TwIsWebUrl("file:///tmp/x"));
    EXPECT_FALSE(TwIsWebUrl("http://"));
}

// A callback that does nothing, so the client has callbacks to call.
void Ignore(TwHostingResult, unsigned long, const wxString&, void*) {}

TEST(HostingClientTest, RefusesWorkBeforeItCanBeDone) {
    TwHostingClient client;
    // Missing callbacks are reported before the URL is examined, even for a valid URL.
    EXPECT_EQ(client.Connect("http://127.0.0.1:1/api/", "a@b", "pw", "basic"), HOSTING_ERR_NO_CALLBACKS);
    client.SetCallbacks(Ignore, Ignore, Ignore, nullptr, Ignore, nullptr);
    EXPECT_EQ(client.Connect("", "a@b", "pw", "basic"), HOSTING_ERR_EMPTY_URL);
    // A non-web URL is refused with the same code as an empty one, and the client stays idle.
    EXPECT_EQ(client.Connect("file:///tmp/api/", "a@b", "pw", "basic"), HOSTING_ERR_EMPTY_URL);
    EXPECT_EQ(client.GetState(), CS_IDLE);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.GetDirListing(-1, "/", 0), HOSTING_ERR_NOT_CONNECTED);
    TwSyncRequest request;
    EXPECT_EQ(client.StartSync(&request), HOSTING_ERR_NOT_CONNECTED);
    // Forcing a busy state does not make the client connected, and a second Connect in that state
    // reports the running transaction.
    client.SetState(CS_UPLOAD);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.GetDirListing(-1, "/", 0), HOSTING_ERR_NOT_CONNECTED);
    EXPECT_EQ(client.EditFileList(), nullptr);
    EXPECT_EQ(client.Connect("http://127.0.0.1:1/api/", 0), HOSTING_ERR_TRANSACTION_RUNNING);
    EXPECT_EQ(TwHostingClient::GetErrorText(-15), "The selected account has \"Suspended\" status.");
    // Every unknown error code maps to one fallback text.
    EXPECT_EQ(TwHostingClient::GetErrorText(-99), "No error description available.");
    EXPECT_EQ(TwHostingClient::GetVersionString(), "1.0.2716");
}

}  // namespace
