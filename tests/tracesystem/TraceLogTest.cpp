#include "TestSupport.h"
#include "TwTraceLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/thread.h>

#include <regex>
#include <sstream>
#include <thread>
#include <vector>

using testing_support::TempDir;

namespace {

struct Captured {
    TwTraceType level;
    std::string text;
};

class TraceLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        TwTraceLog::ReleaseInstance();
        ts = TwTraceLog::GetInstance();
    }
    void TearDown() override { TwTraceLog::ReleaseInstance(); }

    void initCapturing(bool skipSystemInfo = true) {
        ASSERT_EQ(ts->Init(false, nullptr, "Test App", "", skipSystemInfo, false, false), TS_OK);
        records.clear();
        ts->SetRecordListener([this](TwTraceType level, const wxString& text) {
            records.push_back({level, std::string(text.utf8_str())});
        });
    }

    TwTraceLog* ts = nullptr;
    std::vector<Captured> records;
};

TEST_F(TraceLogTest, RecordPrefixShortensFunctionAndFile) {
    initCapturing();
    struct Row {
        const char* file;
        const char* function;
        const char* expectedPrefix;
    } rows[] = {
        {"/src/transfer/TwTransferJob.cpp", "wxString TwTransferJob::getTargetPath(bool) const",
         "[7:TwTransferJob.cpp:TwTransferJob::getTargetPath:122]"},
        {"plain.cpp", "simple", "[7:plain.cpp:simple:122]"},
        {"a/b.cpp", "static int Foo::bar()", "[7:b.cpp:Foo::bar:122]"},
        {"a/b.cpp", "void f(std::map<int, int> x)", "[7:b.cpp:f:122]"},
    };
    for (const Row& row : rows) {
        records.clear();
        ts->LogMessage(7, row.file, row.function, 122, TS_WARNING, "Empty property: 'remoteUrl'.");
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].text, std::string(row.expectedPrefix) + ": Empty property: 'remoteUrl'.");
        EXPECT_EQ(records[0].level, TS_WARNING);
    }
}

TEST_F(TraceLogTest, PercentSignsSurviveUnchanged) {
    initCapturing();
    ts->LogMessage(1, "f.cpp", "g", 1, TS_MESSAGE, "100% done, %d %s %%");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "[1:f.cpp:g:1]: 100% done, %d %s %%");
}

TEST_F(TraceLogTest, VerboseOnlyWhenOnAndTraceNever) {
    initCapturing();
    ts->LogMessage(1, "f", "g", 1, TS_VERBOSE, "hidden");
    ts->LogMessage(1, "f", "g", 1, TS_TRACE, "never");
    EXPECT_TRUE(records.empty());
    ts->SetVerboseMode(true);
    ts->SetTraceMode(true);
    records.clear();
    ts->LogMessage(1, "f", "g", 1, TS_VERBOSE, "shown");
    ts->LogMessage(1, "f", "g", 1, TS_TRACE, "never");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "[1:f:g:1]: shown");
    ts->SetVerboseMode(false);
}

TEST_F(TraceLogTest, UnusedLevelsGoOnlyToWindowTarget) {
    initCapturing();
    std::vector<unsigned long> windowLevels;
    ts->LogMessage(1, "f", "g", 1, static_cast<TwTraceType>(4), "four");
    EXPECT_TRUE(records.empty());
    ts->SetWindowTarget([&](unsigned long level, const wxString&) { windowLevels.push_back(level); });
    ts->LogMessage(1, "f", "g", 1, static_cast<TwTraceType>(6), "six");
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(windowLevels, std::vector<unsigned long>{6});
}

TEST_F(TraceLogTest, MethodExitRecordsAndStackUnwinding) {
    initCapturing();
    const wxString outer = "void Outer::run()";
    const wxString inner = "int Inner::step(int)";
    ts->MethodEntry(5, "f", outer, 1);
    ts->MethodEntry(5, "f", inner, 2);
    ts->MethodEntry(9, "f", "void Other::go()", 3);
    wxString dump;
    ts->GetStackString(dump);
    EXPECT_EQ(dump, "\tThread id 5 stack:\n\t\tint Inner::step(int)\n\t\tvoid Outer::run()\n"
                    "\tThread id 9 stack:\n\t\tvoid Other::go()\n");

    struct Row {
        int value;
        const char* message;
        const char* expected;  // nullptr: not written (trace level)
        TwTraceType level;
    } rows[] = {
        {TS_VOID_RESULT, "bye", "Returning void with message: bye", TS_MESSAGE},
        {TS_VOID_RESULT, "", nullptr, TS_TRACE},
        {-3, "bad", "Returning with error -3 and message: bad", TS_ERROR},
        {-3, "", "Returning with error -3", TS_ERROR},
        {4, "ok", "Returning successfully with value 4 and message: ok", TS_MESSAGE},
        {4, "", nullptr, TS_TRACE},
    };
    for (const Row& row : rows) {
        records.clear();
        ts->MethodExit(77, "f", "h", 1, row.value, row.message);
        if (row.expected) {
            ASSERT_EQ(records.size(), 1u) << row.expected;
            EXPECT_EQ(records[0].text, std::string("[77:f:h:1]: ") + row.expected);
            EXPECT_EQ(records[0].level, row.level);
        } else {
            EXPECT_TRUE(records.empty());
        }
    }

    // Exiting the inner call pops only it; exiting a function not on the
    // stack empties the thread's stack and removes it from the dump.
    ts->MethodExit(5, "f", inner, 2, 0, "");
    ts->GetStackString(dump);
    EXPECT_EQ(dump, "\tThread id 5 stack:\n\t\tvoid Outer::run()\n\tThread id 9 stack:\n\t\tvoid Other::go()\n");
    ts->MethodExit(9, "f", "not there", 2, 0, "");
    ts->GetStackString(dump);
    EXPECT_EQ(dump, "\tThread id 5 stack:\n\t\tvoid Outer::run()\n");
}

TEST_F(TraceLogTest, PauseAndResumeResults) {
    initCapturing();
    EXPECT_EQ(ts->EnableLogOutput(true), TS_ALREADY_IN_EFFECT);
    EXPECT_EQ(ts->EnableLogOutput(false), TS_OK);
    records.clear();
    ts->LogMessage(1, "f", "g", 1, TS_ERROR, "while paused");
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(ts->EnableLogOutput(false), TS_ALREADY_IN_EFFECT);
    EXPECT_EQ(ts->EnableLogOutput(true), TS_OK);
    ts->LogMessage(1, "f", "g", 1, TS_ERROR, "after");
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().text, "[1:f:g:1]: after");
}

TEST_F(TraceLogTest, EveryOperationBeforeInitAnswersNotInitialized) {
    wxString out;
    EXPECT_EQ(ts->LogMessage(1, "f", "g", 1, TS_ERROR, "x"), TS_NOT_INITIALIZED);
    EXPECT_EQ(ts->SetVerboseMode(true), TS_NOT_INITIALIZED);
    EXPECT_EQ(ts->EnableLogOutput(false), TS_NOT_INITIALIZED);
    EXPECT_EQ(ts->GetStackString(out), TS_NOT_INITIALIZED);
    EXPECT_EQ(ts->MethodEntry(1, "f", "g", 1), TS_NOT_INITIALIZED);
    ts->Init(false, nullptr, "", "", true, false, false);
    ts->Release();
    EXPECT_EQ(ts->LogStackString(), TS_NOT_INITIALIZED);
    TwTraceLog::ReleaseInstance();
    EXPECT_EQ(TwTraceLog::ReleaseInstance(), TS_OK);
}

TEST_F(TraceLogTest, FileTargetBannerModeAndUnicodePath) {
    TempDir dir;
    const std::filesystem::path logFile = dir / "Journal \xC3\xA9t\xC3\xA9 log.txt";
    ASSERT_EQ(ts->Init(false, nullptr, "", wxString::FromUTF8(logFile.string()), false, true, false), TS_OK);
    ts->LogMessage(3, "x/y.cpp", "void A::b()", 9, TS_WARNING, "careful");
    ts->Release();

    struct stat st {};
    ASSERT_EQ(::stat(logFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::istringstream lines(testing_support::readFile(logFile));
    std::string first;
    std::getline(lines, first);
    EXPECT_TRUE(std::regex_match(first, std::regex(R"(\d\d:\d\d:\d\d: Unknown build20110721 log started)"))) << first;
    const std::string all = testing_support::readFile(logFile);
    EXPECT_NE(all.find("Unknown is running on "), std::string::npos);
    EXPECT_NE(all.find("Free disk space for user home directory ("), std::string::npos);
    EXPECT_NE(all.find(": Error: This is a TS_ERROR or a TS_FATALERROR\n"), std::string::npos);
    // Forced file logging without asking switches verbose on.
    EXPECT_NE(all.find("This is a TS_VERBOSE"), std::string::npos);
    EXPECT_NE(all.find(": Warning: [3:y.cpp:A::b:9]: careful\n"), std::string::npos);
}

TEST_F(TraceLogTest, NoFileUnlessForcedOrShiftHeld) {
    TempDir dir;
    const auto path = dir / "log.txt";
    ts->Init(false, nullptr, "App", wxString::FromUTF8(path.string()), true, false, false);
    ts->Release();
    EXPECT_FALSE(std::filesystem::exists(path));

    TwTraceLog::SetKeyStateQuery([](bool& shift, bool& alt, bool& control) {
        shift = true;
        alt = false;
        control = false;
    });
    ts->Init(false, nullptr, "App", wxString::FromUTF8(path.string()), true, false, true);
    ts->Release();
    TwTraceLog::SetKeyStateQuery(nullptr);
    ASSERT_TRUE(std::filesystem::exists(path));
    // Asked about verbose output without a display: the answer is no.
    EXPECT_EQ(testing_support::readFile(path).find("This is a TS_VERBOSE"), std::string::npos);
}

TEST_F(TraceLogTest, RecordsFromEightThreadsNeverInterleave) {
    TempDir dir;
    const auto path = dir / "threads.txt";
    ts->Init(false, nullptr, "App", wxString::FromUTF8(path.string()), true, true, false);
    constexpr int kThreads = 8, kRecords = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, this] {
            for (int i = 0; i < kRecords; ++i) {
                ts->MethodEntry(t, "t.cpp", "void Worker::run()", 1);
                ts->LogMessage(t, "t.cpp", "void Worker::run()", 2, TS_MESSAGE,
                               wxString::Format("thread %d record %d %s", t, i, std::string(40, 'x')));
                ts->MethodExit(t, "t.cpp", "void Worker::run()", 3, TS_VOID_RESULT, "");
            }
        });
    }
    for (auto& th : threads) th.join();
    ts->Release();
    std::istringstream in(testing_support::readFile(path));
    const std::regex record(R"(\d\d:\d\d:\d\d: \[(\d):t\.cpp:Worker::run:2\]: thread (\d) record \d+ x{40})");
    int count = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("t.cpp") == std::string::npos) continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, record)) << line;
        EXPECT_EQ(m[1], m[2]);
        ++count;
    }
    EXPECT_EQ(count, kThreads * kRecords);
}

TEST_F(TraceLogTest, SharedUseNeverReleasesUnderAnotherOwner) {
    TwTraceLog::Acquire("App Name", true);
    TwTraceLog::Acquire("App Name", true);
    TwTraceLog::ReleaseShared();
    EXPECT_TRUE(TwTraceLog::GetInstance()->IsInitialized());
    TwTraceLog::ReleaseShared();
    EXPECT_FALSE(TwTraceLog::GetInstance()->IsInitialized());
    // Initialised by someone else: shared users never release it.
    ts = TwTraceLog::GetInstance();
    ts->Init(false, nullptr, "Owner", "", true, false, false);
    TwTraceLog::Acquire("App Name", true);
    TwTraceLog::ReleaseShared();
    EXPECT_TRUE(TwTraceLog::GetInstance()->IsInitialized());
}

TEST(TraceLogMask, MaskUrlHidesPasswords) {
    struct Row {
        const char* in;
        const char* out;
    } rows[] = {
        {"https://bob:secret@host.example/path?q=1", "https://bob:***@host.example/path?q=1"},
        {"ftp://bob@host/x", "ftp://bob:***@host/x"},
        {"http://host/a@b", "http://host/a@b"},
        {"sftp://u:p%40ss@h:22", "sftp://u:***@h:22"},
        {"no scheme at all", "no scheme at all"},
    };
    for (const Row& row : rows) EXPECT_EQ(TwTraceLog::MaskUrl(row.in), row.out) << row.in;
}

TEST(TraceLogDeathTest, FatalRecordWritesStackAndEndsProcess) {
    TempDir dir;
    const auto path = dir / "fatal.txt";
    EXPECT_DEATH(
        {
            TwTraceLog* t = TwTraceLog::GetInstance();
            t->Init(false, nullptr, "App", wxString::FromUTF8(path.string()), true, true, false);
            t->MethodEntry(1, "f", "void Crashy::run()", 1);
            t->LogMessage(1, "f.cpp", "void Crashy::run()", 10, TS_FATALERROR, "disk on fire");
        },
        "");
    const std::string all = testing_support::readFile(path);
    EXPECT_NE(all.find("Aborting due to faltal error at [1:f.cpp:Crashy::run:10]\nError message: disk on fire\n"
                       "Thread call stacks:\n\tThread id 1 stack:\n\t\tvoid Crashy::run()\n"),
              std::string::npos)
        << all;
}

}  // namespace
