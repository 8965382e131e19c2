// What the clean-up after a publish asks the service for, from the
// listings it gets back: only what the site no longer has, never a name
// that is not one path component, and every failure kept.
#include "TwHostedSiteCleanup.h"

#include "TwJsonValues.h"

#include <gtest/gtest.h>

namespace {

using Request = TwHostedSiteCleanup::Request;

// Parses a listing answer. A parse failure fails the test but still returns the value, so the test
// goes on.
Json::Value listing(const char* json) {
    Json::Value value;
    EXPECT_TRUE(TwJson::Parse(json, value)) << json;
    return value;
}

// Gives one line per request: "list" or a delete, with "tree" for a recursive delete, then the
// path. An empty path is the site's root.
std::vector<std::string> described(const std::vector<Request>& requests) {
    std::vector<std::string> out;
    for (const Request& r : requests)
        out.push_back((r.kind == Request::kList ? "list " : r.recursive ? "delete tree " : "delete ") + r.path);
    return out;
}

}  // namespace

TEST(HostedSiteCleanup, RemovesOnlyWhatLeftTheSite) {
    // These are the files and folders the site still has. The first request lists the root.
    TwHostedSiteCleanup cleanup({"index.html", "thumbnails/a.jpg"}, {"thumbnails"});
    std::vector<Request> requests = cleanup.TakeRequests();
    ASSERT_EQ(described(requests), std::vector<std::string>{"list "});
    // Sent ties a job number to a request; answers are matched back to requests by that number.
    cleanup.Sent(1, requests[0]);
    // The names "..", "a/b" and "" are not single path components and get no request. index.html
    // and the kept folder thumbnails are not deleted.
    cleanup.Answered(1, listing(R"({"files": [
        {"name": "index.html", "type": "file"}, {"name": "about.html", "type": "file"},
        {"name": "thumbnails", "type": "dir"}, {"name": "fullsize", "type": "dir"},
        {"name": "..", "type": "dir"}, {"name": "a/b", "type": "file"}, {"name": "", "type": "file"}]})"));
    EXPECT_FALSE(cleanup.IsDone());
    requests = cleanup.TakeRequests();
    // A stale file is deleted, a kept folder is listed to look inside it, and a folder the site no
    // longer has goes as a whole tree.
    EXPECT_EQ(described(requests),
              (std::vector<std::string>{"delete about.html", "list thumbnails", "delete tree fullsize"}));
    // Job numbers 10, 11 and 12 go to the three requests in order, so 12 is the tree delete of
    // fullsize.
    for (unsigned long job = 0; job < requests.size(); ++job) cleanup.Sent(10 + job, requests[job]);
    // An empty answer to a delete counts as done.
    cleanup.Answered(10, Json::Value());
    cleanup.Failed(12, "The service reported a failure.");
    // Inside a kept folder, the path is the folder plus the listed name: a.jpg is kept, b.jpg is
    // not.
    cleanup.Answered(11, listing(R"({"files": [{"name": "a.jpg", "type": "file"}, {"name": "b.jpg", "type": "file"}]})"));
    requests = cleanup.TakeRequests();
    EXPECT_EQ(described(requests), std::vector<std::string>{"delete thumbnails/b.jpg"});
    cleanup.Sent(20, requests[0]);
    EXPECT_TRUE(cleanup.IsPending(20));
    cleanup.Answered(20, Json::Value());
    EXPECT_TRUE(cleanup.IsDone());
    // Only answered deletions count as removed. fullsize failed and appears in failures with its
    // name quoted.
    EXPECT_EQ(cleanup.removed(), (std::vector<std::string>{"about.html", "thumbnails/b.jpg"}));
    EXPECT_EQ(cleanup.failures(), std::vector<wxString>{"\"fullsize\": The service reported a failure."});
}

TEST(HostedSiteCleanup, AnAnswerWithoutAListIsAFailure) {
    TwHostedSiteCleanup cleanup({"index.html"}, {});
    const std::vector<Request> requests = cleanup.TakeRequests();
    cleanup.Sent(1, requests[0]);
    // Job 99 was never sent, so this answer changes nothing.
    cleanup.Answered(99, listing(R"({"files": [{"name": "old.html", "type": "file"}]})"));  // not ours
    EXPECT_FALSE(cleanup.IsDone());
    // An answer with no files list counts as one failure, and with nothing else pending the
    // clean-up is done.
    cleanup.Answered(1, listing(R"({"status": "success"})"));
    EXPECT_TRUE(cleanup.IsDone());
    EXPECT_TRUE(cleanup.TakeRequests().empty());
    EXPECT_EQ(cleanup.failures().size(), 1u);
}
