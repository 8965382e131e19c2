#include "TraceCapture.h"
#include "TwHttpCommands.h"
#include "TwPostFields.h"
#include "TwTransferEngine.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlCoding, EncodingTables) {
    struct Row {
        wxString (*encode)(const wxString&);
        wxString in;
        const char* out;
    } rows[] = {
        {&TwTransferCommand::UrlEncodePath, "a b-c.txt", "a%20b%2Dc.txt"},
        {&TwTransferCommand::UrlEncodePath, "x?y", "x%3Fy"},
        {&TwTransferCommand::UrlEncodePath, "dir/sub_dir/f~1.jpg", "dir/sub_dir/f~1.jpg"},
        {&TwTransferCommand::UrlEncodePath, wxString::FromUTF8("caf\xc3\xa9 \xe2\x82\xac.txt"), "caf%C3%A9%20%E2%82%AC.txt"},
        {&TwTransferCommand::UrlEncodePath, "already%20done%2x", "already%20done%252x"},
        {&TwTransferCommand::UrlEncodeText, "a b", "a%20b"},
        {&TwTransferCommand::UrlEncodeText, "a.b/c", "a%2Eb%2Fc"},
        {&TwTransferCommand::UrlEncodeCredential, "a@b", "a%40b"},
        {&TwTransferCommand::UrlEncodeCredential, "p-a s:/?#!%", "p-a s%3A%2F%3F%23%21%25"},
    };
    for (const Row& row : rows) EXPECT_EQ(row.encode(row.in), row.out) << row.in;
}

TEST(UrlCoding, BuildUrl) {
    struct Row {
        const char* in;
        const char* out;
    } rows[] = {
        {"http://host:8080/a b/c?x=1 2&y#frag", "http://host:8080/a%20b/c?x=1 2&y"},
        {"ftp://host/dir/x?y.txt", "ftp://host/dir/x%3Fy.txt"},
        {"https://host", "https://host"},
        {"https://host/", "https://host/"},
    };
    for (const Row& row : rows) EXPECT_EQ(TwTransferCommand::BuildUrl(row.in), row.out) << row.in;
}

TEST(ErrorTexts, ByLibcurlResult) {
    TraceCapture trace;
    struct Row {
        int code;
        const char* text;
    } rows[] = {
        {4, " [4]"},
        {10, " [10]"},
        {50, " [50]"},
        {70, "An unexpected error occurred: 70. [70]"},
        {0, "An unexpected error occurred: 0. [0]"},
        {99, "An unexpected error occurred: 99. [99]"},
        {-3, "An unexpected error occurred: -3. [-3]"},
        {28, "Sorry, the action you are trying to complete has timed out. [28]"},
        {47, "Too many redirects. [47]"},
        {22, "The HTTP server returns a 400 or higher error code. [22]"},
        {60, "Peer certificate cannot be authenticated with known CA certificates. [60]"},
        {79, "An unspecified error occurred during the SSH session. Restart the program and try again. [79]"},
    };
    for (const Row& row : rows) EXPECT_EQ(TwTransferEngine::ErrorMessage(row.code), row.text) << row.code;
    EXPECT_EQ(trace.Count(TS_ERROR, "Message to user: \"Too many redirects. [47]\"."), 1u);
    // Every code from 1 to 67 and 79 has its text or the blank form.
    for (int code = 1; code <= 79; ++code) EXPECT_TRUE(TwTransferEngine::ErrorMessage(code).EndsWith(wxString::Format("[%d]", code)));
}

TEST(Protocols, SchemesAndDescriptions) {
    EXPECT_EQ(TwTransferEngine::GetProtocolsCount(), 8);
    const char* schemes[] = {"ftp", "sftp", "ftps", "ftp", "ftp", "http", "https", ""};
    for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(TwTransferEngine::GetProtocolStrForURL(static_cast<TwProtocol>(p)), schemes[p]);
    }
    EXPECT_EQ(TwTransferEngine::GetProtocolDescription(PROTO_HTTPS), "HTTPS, standard port is 443");
    EXPECT_EQ(TwTransferEngine::GetProtocolDescription(PROTO_HOSTING), "Tarnwick Skybin");
    EXPECT_EQ(TwTransferEngine::GetProtocolDescription(static_cast<TwProtocol>(9)), "");
}

TEST(PostParameters, ValuesNamesAndBody) {
    TwPostFields list;
    list.AddParameter("message", std::string("a b&c"));
    list.AddParameter("id", std::string("first"));
    list.AddParameter("id", std::string("7"));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(TwHttpPostCommand::MakeParameterList(&list), "id=7&message=a%20b%26c");

    const TwPostField bytes("x", std::string("x \n\t"));
    EXPECT_EQ(bytes.GetBytes(), "x");
    EXPECT_TRUE(bytes.IsRaw());
    const TwPostField blank("x", std::string(" \n"));
    EXPECT_EQ(blank.GetBytes(), "");
    const TwPostField text("t", wxString::FromUTF8("caf\xc3\xa9  "));
    EXPECT_EQ(text.GetBytes(), "caf\xc3\xa9");
    EXPECT_FALSE(text.IsRaw());
}

TEST(HttpHeaders, CollectionAndReport) {
    std::map<std::string, std::string> headers;
    auto feed = [&](const std::string& line) {
        std::string copy = line;
        return TwHttpCommand::WriteHttpHeaderCallback(copy.data(), 1, copy.size(), &headers);
    };
    feed("HTTP/1.1 200 OK\r\n");
    feed("X-Test:value\r\n");
    feed("Content-Type: application/zip\r\n");
    feed("Content-Disposition: attachment; filename=\"a.zip\"\r\n");
    EXPECT_EQ(feed("no colon here\r\n"), 15u);
    feed("\r\n");
    EXPECT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers["X-Test"], "value");
    headers.erase("X-Test");
    EXPECT_EQ(TwHttpPostCommand::HeaderReport(headers),
              "{\"headers\":{\"Content-Disposition\":\"attachment; filename=\\\"a.zip\\\"\","
              "\"Content-Type\":\"application/zip\"}}");
    // A new response (after a redirect) starts a fresh set.
    feed("HTTP/1.1 302 Found\r\n");
    EXPECT_TRUE(headers.empty());
}

TEST(Progress, SixtyFourBitCountsAndSilentJobs) {
    TraceCapture trace;
    TwCurlHandle curl;
    int reports = 0;
    TwTransferJob job(1, nullptr, OPT_NONE);
    job.taskType = TASK_PUT;
    job.protocol = PROTO_HTTP;
    job.callback = [](unsigned long, void* data) { ++*static_cast<int*>(data); };
    job.callbackData = &reports;
    TwHttpPutCommand command(curl);
    ASSERT_TRUE(command.Init(&job, nullptr, nullptr, ""));
    EXPECT_EQ(job.getState(), STATE_STARTED);
    const curl_off_t total = 5LL * 1024 * 1024 * 1024;
    EXPECT_EQ(TwTransferCommand::ProgressCallback(&command, 0, 0, total, total / 2), 0);
    EXPECT_EQ(job.bytesTotal, static_cast<double>(total));
    EXPECT_EQ(job.bytesDone, static_cast<double>(total / 2));
    EXPECT_EQ(job.getState(), STATE_PROGRESS);
    // Reports are throttled: an immediate second call reports nothing.
    TwTransferCommand::ProgressCallback(&command, 0, 0, total, total / 2 + 1);
    EXPECT_EQ(reports, 2);  // started, first progress
    // A killed job aborts the transfer.
    job.finish(STATE_KILLED);
    EXPECT_EQ(TwTransferCommand::ProgressCallback(&command, 0, 0, total, total), 1);

    // Nobody listens: nothing changes.
    TwTransferJob silent(2, nullptr, OPT_NONE);
    silent.taskType = TASK_PUT;
    TwHttpPutCommand quiet(curl);
    quiet.Init(&silent, nullptr, nullptr, "");
    EXPECT_EQ(TwTransferCommand::ProgressCallback(&quiet, 0, 0, 100, 50), 0);
    EXPECT_EQ(silent.bytesDone, 0);
    EXPECT_EQ(silent.getState(), STATE_STARTED);
}

}  // namespace
