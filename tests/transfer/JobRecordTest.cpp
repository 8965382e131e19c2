/*
 * Unit tests of a single TwTransferJob record with no engine. They pin the numeric values of its
 * enumerations, the defaults of a new record, what a copy keeps and clears, which setState calls
 * reach the callback and the event handler, the URL and target helpers, speed, and TwReplyBuffer
 * decoding. Reports collects the job number of each callback report, so its size is the number of
 * reports.
 */
#include "TraceCapture.h"
#include "TwPostFields.h"
#include "TwTransferEvents.h"
#include "TwTransferJob.h"

#include <gtest/gtest.h>
#include <wx/event.h>

#include <vector>

namespace {

struct Reports {
    std::vector<unsigned long> numbers;
    // Appends without a lock, because the records in these tests report on the test thread.
    static void Record(unsigned long number, void* data) { static_cast<Reports*>(data)->numbers.push_back(number); }
};

// Each row pairs a constant with its expected number, so the gaps between values are pinned as
// well. The row index in the failure message locates a mismatch.
TEST(JobRecord, EnumerationValuesAreTheInterfaceNumbers) {
    const std::vector<std::pair<int, int>> values = {
        {TASK_GET, 0},        {TASK_GETBUF, 1},       {TASK_GETBUF_2, 2},          {TASK_GETBUF_3, 3},
        {TASK_GETFOLDER, 6},  {TASK_GETFOLDERZIP, 7}, {TASK_INFO, 8},              {TASK_PUT, 9},
        {TASK_PUTFOLDER, 10}, {TASK_PUTBUF, 12},      {TASK_MKD, 13},              {TASK_RN, 14},
        {TASK_DELE, 15},      {TASK_RMD, 16},         {TASK_RMD_RECURSIVE, 17},    {TASK_CHMOD, 18},
        {TASK_RDIR, 19},      {TASK_POST, 20},        {TASK_HTTPGET, 21},          {TASK_RESET_CONNECTION, 22},
        {STATE_PAUSED, 0},    {STATE_QUEUED, 1},      {STATE_STARTED, 2},          {STATE_PROGRESS, 3},
        {STATE_DONE, 4},      {STATE_FAILED, 6},      {STATE_KILLED, 7},           {STATE_SKIPPED, 8},
        {CONFIRM_NONE, 0},    {CONFIRM_CHECK, 1},     {CONFIRM_ASK, 2},            {CONFIRM_SKIP, 5},
        {PROTO_FTP, 0},       {PROTO_SFTP, 1},        {PROTO_FTPS_IMPLICIT, 2},    {PROTO_FTPS_EXPLICIT_SSL, 3},
        {PROTO_FTPS_EXPLICIT_TLS, 4}, {PROTO_HTTP, 5}, {PROTO_HTTPS, 6},           {PROTO_HOSTING, 7},
        {OPT_PASSIVE, 0x1},   {OPT_HIDDEN_FILES, 0x2}, {OPT_SET_MODTIME, 0x4},     {OPT_KEEP_MODTIME, 0x8},
        {OPT_REFRESH_LISTING, 0x10}, {OPT_TEMP_NAME, 0x40}, {OPT_ATTACHMENT_MEMORY, 0x200},
        {OPT_ATTACHMENT_FILE, 0x400}, {OPT_OWNER_0800, 0x800}, {OPT_MODE_FALLBACK, 0x1000},
        {OPT_RAW_RESPONSE, 0x2000}, {OPT_UTF8, 0x8000},
        {TRANSFER_ASCII, 0},  {TRANSFER_BINARY, 1},   {TRANSFER_AUTO, 2},
    };
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i].first, values[i].second) << "row " << i;
}

TEST(JobRecord, DefaultsOfANewRecord) {
    // The constructor arguments are number, event handler and flags; the flags are stored exactly
    // as given.
    const TwTransferJob job(42, nullptr, OPT_PASSIVE | OPT_UTF8);
    EXPECT_EQ(job.jobNumber, 42u);
    EXPECT_EQ(job.clientId, 0);
    EXPECT_EQ(job.clientValue, 0);
    EXPECT_EQ(job.reserved1, -1);
    EXPECT_EQ(job.serverId, -1);
    EXPECT_TRUE(job.localPath.empty() && job.remoteUrl.empty() && job.credentials.empty());
    EXPECT_EQ(job.localModTime, -1);
    EXPECT_EQ(job.elapsedMs, 0);
    EXPECT_EQ(job.taskType, TASK_GET);
    EXPECT_EQ(job.getState(), STATE_QUEUED);
    EXPECT_EQ(job.confirm, CONFIRM_CHECK);
    EXPECT_EQ(job.protocol, PROTO_FTP);
    EXPECT_EQ(job.transferMode, TRANSFER_BINARY);
    EXPECT_EQ(job.flags, OPT_PASSIVE | OPT_UTF8);
    EXPECT_EQ(job.responseBuffer, nullptr);
    EXPECT_EQ(job.postParameters, nullptr);
    EXPECT_EQ(job.callback.load(), nullptr);
    EXPECT_FALSE(job.autoDelete);
}

// Copying from a pointer keeps the options, URL, name, flags, callback and event handler. It
// clears the credentials, result text, byte counters, times, error and target name, resets
// localModTime to its default of -1, and leaves both buffers null.
TEST(JobRecord, CopyDropsSecretsCountersAndBuffersButKeepsTheJob) {
    wxEvtHandler handler;
    Reports reports;
    TwTransferJob job(7, &handler, OPT_PASSIVE);
    job.credentials = "user:secret";
    job.resultText = "reply";
    job.options = "--basic";
    job.remoteUrl = "https://host/dir/";
    job.remoteName = "a.txt";
    job.bytesTotal = 5e9;
    job.bytesDone = 4e9;
    job.elapsedMs = 10;
    job.startTimeMs = 99;
    job.localModTime = 1234;
    job.lastError = 7;
    job.targetName = "t";
    job.callback = &Reports::Record;
    job.callbackData = &reports;
    job.responseBuffer = std::make_unique<TwReplyBuffer>(&job);
    job.postParameters = std::make_unique<TwPostFields>();

    const TwTransferJob copy(&job);
    EXPECT_TRUE(copy.credentials.empty());
    EXPECT_TRUE(copy.resultText.empty());
    EXPECT_EQ(copy.options, "--basic");
    EXPECT_EQ(copy.remoteUrl, "https://host/dir/");
    EXPECT_EQ(copy.remoteName, "a.txt");
    EXPECT_EQ(copy.flags, OPT_PASSIVE);
    EXPECT_EQ(copy.callback.load(), &Reports::Record);
    EXPECT_EQ(copy.eventHandler.load(), &handler);
    EXPECT_EQ(copy.bytesTotal, 0);
    EXPECT_EQ(copy.bytesDone, 0);
    EXPECT_EQ(copy.elapsedMs, 0);
    EXPECT_EQ(copy.startTimeMs, 0);
    EXPECT_EQ(copy.localModTime, -1);
    EXPECT_EQ(copy.lastError, 0);
    EXPECT_TRUE(copy.targetName.empty());
    EXPECT_EQ(copy.responseBuffer, nullptr);
    EXPECT_EQ(copy.postParameters, nullptr);
}

// Trace: two PROGRESS calls give 2 reports, and a second FAILED adds nothing, giving 3. DONE after
// FAILED is still reported, giving 4, so setState can move one final state to another while finish
// cannot.
TEST(JobRecord, RepeatedProgressIsReportedButARepeatedFinalStateIsNot) {
    Reports reports;
    TwTransferJob job(3, nullptr, OPT_NONE);
    job.callback = &Reports::Record;
    job.callbackData = &reports;
    job.setState(STATE_PROGRESS);
    job.setState(STATE_PROGRESS);
    EXPECT_EQ(reports.numbers.size(), 2u);
    job.setState(STATE_FAILED);
    job.setState(STATE_FAILED);
    EXPECT_EQ(reports.numbers.size(), 3u);
    job.setState(STATE_DONE);
    job.setState(STATE_DONE);
    EXPECT_EQ(reports.numbers.size(), 4u);
    // finish() never replaces a final state.
    EXPECT_FALSE(job.finish(STATE_KILLED));
    EXPECT_EQ(job.getState(), STATE_DONE);
    EXPECT_EQ(reports.numbers.size(), 4u);
}

// Status events carry the job number in GetInt and the state in GetExtraLong. PROGRESS arrives as
// a separate event type, flagged true in seen.
TEST(JobRecord, EventsCarryNumberAndState) {
    wxEvtHandler handler;
    std::vector<std::pair<long, bool>> seen;
    handler.Bind(twEVT_WORKER_STATUS, [&](wxThreadEvent& event) {
        EXPECT_EQ(event.GetInt(), 9);
        seen.emplace_back(event.GetExtraLong(), false);
    });
    handler.Bind(twEVT_WORKER_PROGRESS,
                 [&](wxThreadEvent& event) { seen.emplace_back(event.GetExtraLong(), true); });
    TwTransferJob job(9, &handler, OPT_NONE);
    job.setState(STATE_STARTED);
    job.setState(STATE_PROGRESS);
    job.setState(STATE_DONE);
    // Delivers any queued events before the order is compared.
    for (int i = 0; i < 3; ++i) handler.ProcessPendingEvents();
    const std::vector<std::pair<long, bool>> expected = {
        {STATE_STARTED, false}, {STATE_PROGRESS, true}, {STATE_DONE, false}};
    EXPECT_EQ(seen, expected);
}

// An empty URL becomes "/". A URL that already ends in a slash is left unchanged.
TEST(JobRecord, RemoteUrlAlwaysEndsInASlash) {
    TwTransferJob job(1, nullptr, OPT_NONE);
    const std::vector<std::pair<wxString, wxString>> rows = {
        {"", "/"}, {"http://h/a", "http://h/a/"}, {"http://h/a/", "http://h/a/"}};
    for (const auto& [in, out] : rows) {
        job.setRemoteUrl(in);
        EXPECT_EQ(job.remoteUrl, out);
    }
}

// Speed is bytes per second: 1000 bytes in 500 ms gives 2000. 1 ms gives 0, and 3 GiB in 1000 ms
// shows the result is not cut to 32 bits.
TEST(JobRecord, SpeedNeedsTwoMilliseconds) {
    TwTransferJob job(1, nullptr, OPT_NONE);
    job.bytesDone = 1000;
    job.elapsedMs = 1;
    EXPECT_EQ(job.getSpeed(), 0);
    job.elapsedMs = 500;
    EXPECT_EQ(job.getSpeed(), 2000);
    job.bytesDone = 3.0 * 1024 * 1024 * 1024;  // beyond 32 bits
    job.elapsedMs = 1000;
    EXPECT_EQ(job.getSpeed(), 3.0 * 1024 * 1024 * 1024);
}

// GET and POST take the local file name and "localhost". GETBUF and RDIR get empty targets.
// GETBUF_3 takes the last URL segment and the host. PUT takes remoteName whole, including "new/".
// MKD gets only the host. RN takes the last part of remoteName.
TEST(JobRecord, TargetsByTaskType) {
    struct Row {
        int task;
        const char* name;
        const char* server;
    } rows[] = {
        {TASK_GET, "photo.jpg", "localhost"}, {TASK_POST, "photo.jpg", "localhost"}, {TASK_GETBUF, "", ""},
        {TASK_RDIR, "", ""},                  {TASK_GETBUF_3, "file.bin", "example.org"},
        {TASK_PUT, "new/name.txt", "example.org"}, {TASK_MKD, "", "example.org"},
        {TASK_RN, "name.txt", "example.org"},
    };
    for (const Row& row : rows) {
        TwTransferJob job(1, nullptr, OPT_NONE);
        job.taskType = row.task;
        job.localPath = "/tmp/some/photo.jpg";
        job.remoteUrl = "ftp://example.org/dir/file.bin";
        job.remoteName = "new/name.txt";
        job.getTargets();
        EXPECT_EQ(job.targetName, row.name) << row.task;
        EXPECT_EQ(job.targetServer, row.server) << row.task;
    }
}

// Surrounding blanks are trimmed and the last segment is dropped; true also decodes %20 into a
// space. An all-blank URL gives an empty path and exactly one warning.
TEST(JobRecord, TargetPath) {
    TraceCapture trace;
    TwTransferJob job(1, nullptr, OPT_NONE);
    job.remoteUrl = "  ftp://example.org/a%20b/c/file.txt ";
    EXPECT_EQ(job.getTargetPath(false), "ftp://example.org/a%20b/c");
    EXPECT_EQ(job.getTargetPath(true), "ftp://example.org/a b/c");
    job.remoteUrl = "  ";
    EXPECT_EQ(job.getTargetPath(false), "");
    EXPECT_EQ(trace.Count(TS_WARNING, "Empty property: 'remoteUrl'."), 1u);
}

// Reading an empty buffer gives empty text and leaves OPT_UTF8 unset. Valid UTF-8 bytes set the
// flag, and GetBuffer empties the buffer.
TEST(JobRecord, ResponseBufferDecodesUtf8OrLocalBytes) {
    TwTransferJob job(1, nullptr, OPT_NONE);
    TwReplyBuffer buffer(&job);
    wxString text;
    buffer.GetBuffer(text);
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(job.hasFlag(OPT_UTF8));

    const std::string utf8 = "caf\xc3\xa9";
    buffer.Append(utf8.data(), utf8.size());
    buffer.GetBuffer(text);
    EXPECT_EQ(text, wxString::FromUTF8("caf\xc3\xa9"));
    EXPECT_TRUE(job.hasFlag(OPT_UTF8));
    EXPECT_EQ(buffer.Size(), 0u);

    job.setFlag(OPT_UTF8, false);
    // A lone high byte is not valid UTF-8, so the flag stays off. Only the prefix is checked
    // because the last character depends on the local encoding.
    const std::string latin = "caf\xe9";
    buffer.Append(latin.data(), latin.size());
    buffer.GetBuffer(text);
    EXPECT_FALSE(job.hasFlag(OPT_UTF8));
    EXPECT_TRUE(text.StartsWith("caf"));
}

}  // namespace
