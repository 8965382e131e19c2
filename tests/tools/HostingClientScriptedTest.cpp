// Replies the stand-in never gives, from a small scripted service: a failed
// upload answer of severity 0, an upload answer without a session id, and a
// manifest answer that leaves out an entry. Each must fail its entry and let
// the synchronisation end with one report.
#include "HostingClientTestSupport.h"
#include "TestSupport.h"

#include "TwJsonValues.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

namespace fs = std::filesystem;
using namespace hosting_client_test;
using testing_support::TempDir;

namespace {

// Speaks the protocol for one user and one hosting account; the test decides
// the manifest entries and the answer of each upload.
class ScriptedService {
public:
    // Called once for each file of a manifest request. Returning a null value drops that file from
    // the answer.
    std::function<Json::Value(const Json::Value& entry)> manifestEntry;
    // Receives the last path segment of the PUT, for example "style.css" from "/upload/style.css".
    std::function<std::string(const std::string& name)> uploadAnswer;
    // Where the hosting account's messages go (default: this service).
    std::string apiBase;

    // Handlers are registered before binding, and the port is bound before the thread starts, so
    // BaseUrl is usable as soon as construction ends.
    ScriptedService() {
        m_server.Post(R"(/api/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            ++m_messages;
            if (req.has_header("Authorization")) ++m_authorized;
            Json::Value msg;
            // If the "message" parameter does not parse, msg stays null and message_id reads as 0,
            // so the default branch answers with id 100.
            TwJson::Parse(req.get_param_value("message"), msg);
            res.set_content(Answer(msg), "application/json");
        });
        m_server.Put(R"(/upload/([^/]+)/?)", [this](const httplib::Request& req, httplib::Response& res) {
            ++m_uploads;
            if (req.has_header("Authorization")) ++m_authorized;
            res.set_content(uploadAnswer(req.matches[1].str()), "application/json");
        });
        // The server binds to a free port on the loopback address, so several services can run
        // side by side.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    // stop comes before join because listen_after_bind returns only after the server is stopped.
    ~ScriptedService() {
        m_server.stop();
        m_thread.join();
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int Messages() const { return m_messages; }
    int Uploads() const { return m_uploads; }
    // Requests that carried credentials.
    int Authorized() const { return m_authorized; }

    // Reply(300200, {}) gives a "response" object with message_id 300200, status "success" and
    // session_id "s-1". A status or session id the caller sets is kept.
    static std::string Reply(int id, Json::Value response) {
        response["message_id"] = id;
        if (!response.isMember("status")) response["status"] = "success";
        if (!response.isMember("session_id")) response["session_id"] = "s-1";
        Json::Value document;
        document["response"] = response;
        return TwJson::Compact(document);
    }

private:
    // The answer is chosen by the request's message_id. Ids without their own case are answered
    // with the id plus 100.
    std::string Answer(const Json::Value& msg) {
        const int id = msg["message_id"].asInt();
        Json::Value r(Json::objectValue);
        switch (id) {
        case 100:
            for (const int number : {100, 100000, 200000, 400000}) {
                Json::Value action;
                action["id"] = number;
                action["url"] = "m" + std::to_string(number) + ".json";
                r["actions"].append(action);
            }
            return Reply(100100, r);
        case 100000: {
            Json::Value account;
            account["id"] = 7;
            account["slug"] = "me";
            account["publish_url"] = BaseUrl() + "/sites/me";
            account["api_url"] = (apiBase.empty() ? BaseUrl() : apiBase) + "/api/a/7/";
            account["status"] = "active";
            r["skybin_accounts"].append(account);
            return Reply(100101, r);
        }
        case 200000:
            r["files"] = Json::Value(Json::arrayValue);
            for (const Json::Value& entry : msg["files"]) {
                const Json::Value answer = manifestEntry(entry);
                if (!answer.isNull()) r["files"].append(answer);
            }
            return Reply(200100, r);
        case 400000:
            // The close's reason code is kept for the test to check.
            m_closeReason = msg["reason_code"].asInt();
            return Reply(400100, r);
        default:
            return Reply(id + 100, r);
        }
    }

public:
    // It is atomic because the server thread writes it while the test thread reads it.
    std::atomic<int> m_closeReason{0};

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<int> m_messages{0};
    std::atomic<int> m_uploads{0};
    std::atomic<int> m_authorized{0};
};

// The answer echoes the entry's id and points the upload at base + "/upload/" + name, the route
// the PUT handler matches.
Json::Value UploadEntry(const Json::Value& entry, const std::string& base) {
    Json::Value answer;
    answer["id"] = entry["id"];
    answer["upload_code"] = 1;
    answer["upload_url"] = base + "/upload/" + entry["name"].asString();
    return answer;
}

struct Row {
    const char* name;
    // Manifest answer for an entry (null leaves it out); upload answer by name.
    std::function<Json::Value(const Json::Value&, const std::string& base)> manifest;
    std::function<std::string(const std::string&)> upload;
    // This is 2 when both files are offered for upload, and 1 when the manifest leaves style.css
    // out.
    int expectedUploads;
    // A piece of text that the final report must contain.
    const char* expectedText;
};

// A success answer that carries the default session id.
std::string Ok(const std::string&) { return ScriptedService::Reply(300200, Json::Value(Json::objectValue)); }

const Row kRows[] = {
    {"FailedUploadOfSeverityZero", UploadEntry,
     [](const std::string& name) {
         // Only style.css gets the failing answer, and index.html succeeds, so the report must
         // name just the one file.
         if (name != "style.css") return Ok(name);
         Json::Value r;
         r["status"] = "failed";
         Json::Value error;
         error["error_code"] = "17";
         error["error_description"] = "Disk quota check failed.";
         error["error_severity"] = 0;
         r["errors"].append(error);
         return ScriptedService::Reply(300200, r);
     },
     2, "Disk quota check failed."},
    {"UploadAnswerWithoutSessionId", UploadEntry,
     [](const std::string& name) {
         if (name != "style.css") return Ok(name);
         // The text is written out by hand because Reply would add the missing session_id.
         return std::string(R"({"response":{"message_id":300200,"status":"success"}})");
     },
     2, "common fields"},
    {"ManifestAnswerLeavesOutAnEntry",
     [](const Json::Value& entry, const std::string& base) {
         // A null answer for style.css drops it from the manifest, so it is never uploaded.
         return entry["name"].asString() == "style.css" ? Json::Value() : UploadEntry(entry, base);
     },
     Ok, 1, "did not answer for this file"},
};

// Lets gtest print a row by its name.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class HostingClientScriptedTest : public testing::TestWithParam<Row> {};

TEST_P(HostingClientScriptedTest, TheEntryFailsAndTheSyncEndsOnce) {
    const Row& row = GetParam();
    TempDir work;
    MakeSite(work.path(), 2);  // index.html and style.css
    ScriptedService service;
    const std::string base = service.BaseUrl();
    service.manifestEntry = [&](const Json::Value& entry) { return row.manifest(entry, base); };
    service.uploadAnswer = row.upload;
    Recorder recorder;
    auto client = MakeClient(recorder);
    // The client connects straight to the service's API root with basic authentication.
    ASSERT_GE(client->Connect(base + "/api/", "ann@example.com", "pw", "basic"), 0);
    const auto login = recorder.WaitForKind('c', 0, std::chrono::seconds(8));
    ASSERT_TRUE(login && login->code == RC_OK) << (login ? login->text : "no connect callback");
    // Account 7 is the id the service hands out in its user-information answer.
    const Event done = Publish(*client, recorder, 7, work.path(), std::chrono::seconds(8));
    EXPECT_EQ(done.code, RC_ERROR) << done.text;
    // The report names the failed file and the expected cause, and leaves out the file that
    // succeeded.
    EXPECT_NE(done.text.find("style.css"), std::string::npos) << done.text;
    EXPECT_NE(done.text.find(row.expectedText), std::string::npos) << done.text;
    EXPECT_EQ(done.text.find("index.html"), std::string::npos) << done.text;
    EXPECT_EQ(recorder.Sequence(), "c0 t0 f4");
    EXPECT_EQ(client->GetState(), CS_READY);
    // Connect, user information, manifest, and the close that discards.
    EXPECT_EQ(service.Messages(), 4);
    EXPECT_EQ(service.Uploads(), row.expectedUploads);
    EXPECT_EQ(service.m_closeReason, 3);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostingClientScriptedTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(HostingClientCredentialsTest, OnlyTheServiceOriginReceivesCredentials) {
    TempDir work;
    MakeSite(work.path(), 2);
    ScriptedService service;
    ScriptedService elsewhere;  // another port: another origin
    // The account's API points to a second service on another port.
    service.apiBase = elsewhere.BaseUrl();
    const std::string uploads = elsewhere.BaseUrl();
    for (ScriptedService* s : {&service, &elsewhere}) {
        // Both services send uploads to the second one.
        s->manifestEntry = [&](const Json::Value& entry) { return UploadEntry(entry, uploads); };
        s->uploadAnswer = Ok;
    }
    Recorder recorder;
    auto client = MakeClient(recorder);
    ASSERT_GE(client->Connect(service.BaseUrl() + "/api/", "ann@example.com", "pw", "basic"), 0);
    const auto login = recorder.WaitForKind('c', 0, std::chrono::seconds(8));
    ASSERT_TRUE(login && login->code == RC_OK);
    const Event done = Publish(*client, recorder, 7, work.path(), std::chrono::seconds(8));
    EXPECT_EQ(done.code, RC_DONE) << done.text;
    // The first service gets only the connect and user-information messages, and both carry
    // credentials. The second gets the manifest, the close and both uploads, none with
    // credentials.
    EXPECT_EQ(service.Messages(), 2);
    EXPECT_EQ(service.Authorized(), 2);
    EXPECT_EQ(elsewhere.Messages(), 2);  // manifest and close
    EXPECT_EQ(elsewhere.Uploads(), 2);
    EXPECT_EQ(elsewhere.Authorized(), 0);
}

}  // namespace
