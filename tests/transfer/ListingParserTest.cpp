/*
 * Tests of directory listing parsing. ReadListingLine is checked line by line against a table of
 * expected fields. parseFtp is checked on whole buffers with and without hidden files, including
 * its return value. Further tests cover findFileName filling a job from a listing and the work
 * spent on very long hostile lines. Times are read against a fixed Now, so lines without a year
 * resolve the same way on every run.
 */
#include "TraceCapture.h"
#include "TwListingLine.h"
#include "TwListingParser.h"
#include "TwTransferJob.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// why names the row in failure output. A year of 0 means modTime is expected to be the zero value.
struct LineCase {
    const char* why;
    const wchar_t* line;
    TwListingForm form;
    const char* name;
    bool isDir;
    bool isLink;
    uint64_t size;
    const char* owner;
    const char* group;
    int year, month, day, hour, minute;  // month 1-12; year 0: no time
};

// Parsed on 2026-06-20 10:00 local time.
wxDateTime Now() { return wxDateTime(20, wxDateTime::Jun, 2026, 10, 0, 0); }

// The rows show that lines without a year take Now's year, and a month after Now's month takes the
// year before. Lines with a year get midnight. An impossible day keeps the zero time, and an
// unknown month name reads as January. A link keeps its whole name column and is marked both
// folder and link. A trailing CR is removed. Two-digit IIS years can land in either century.
const LineCase kLines[] = {
    {"vsftpd folder, numeric ids", L"drwxr-xr-x    2 0        0            4096 Jun 14 09:30 sub",
     TwListingForm::Unix, "sub", true, false, 4096, "0", "0", 2026, 6, 14, 9, 30},
    {"vsftpd file with blanks in its name", L"-rw-r--r--    1 1000     1000            5 Jun 14 09:30 a b.txt\r",
     TwListingForm::Unix, "a b.txt", false, false, 5, "1000", "1000", 2026, 6, 14, 9, 30},
    {"vsftpd old file shows its year", L"-rw-r--r--    1 1000     1000         1234 Jan 05  2021 old.txt",
     TwListingForm::Unix, "old.txt", false, false, 1234, "1000", "1000", 2021, 1, 5, 0, 0},
    {"pyftpdlib file", L"-rw-r--r--   1 root     root      5368709120 Jun 14 09:30 big.bin",
     TwListingForm::Unix, "big.bin", false, false, 5368709120ULL, "root", "root", 2026, 6, 14, 9, 30},
    {"pyftpdlib link keeps its whole name column", L"lrwxrwxrwx   1 root     root            7 Jan 01  2012 www -> public_html",
     TwListingForm::Unix, "www -> public_html", true, true, 7, "root", "root", 2012, 1, 1, 0, 0},
    {"SFTP long name, later month is last year", L"drwxr-xr-x    2 tester   tester       4096 Dec  3 10:15 photos",
     TwListingForm::Unix, "photos", true, false, 4096, "tester", "tester", 2025, 12, 3, 10, 15},
    {"SFTP long name with UTF-8 name", L"-rw-------    1 tester   tester         12 Mar  3 10:15 \u00e9t\u00e9.jpg",
     TwListingForm::Unix, "\xc3\xa9t\xc3\xa9.jpg", false, false, 12, "tester", "tester", 2026, 3, 3, 10, 15},
    {"ACL marker after the permissions", L"-rw-r--r--+ 1 user group 120 Dec 24 2010 notes",
     TwListingForm::Unix, "notes", false, false, 120, "user", "group", 2010, 12, 24, 0, 0},
    {"sticky folder", L"drwxrwxrwt 2 user group 40 May 1 2020 tmp",
     TwListingForm::Unix, "tmp", true, false, 40, "user", "group", 2020, 5, 1, 0, 0},
    {"no group column", L"-rw-r--r-- 1 owner 120 Dec 24 2010 file",
     TwListingForm::UnixNoGroup, "file", false, false, 120, "owner", "", 2010, 12, 24, 0, 0},
    {"impossible day keeps the epoch", L"-rw-r--r-- 1 u g 1 Feb 31 2010 x",
     TwListingForm::Unix, "x", false, false, 1, "u", "g", 0, 0, 0, 0, 0},
    {"unknown month reads as January", L"-rw-r--r-- 1 u g 1 Dez 24 2010 x",
     TwListingForm::Unix, "x", false, false, 1, "u", "g", 2010, 1, 24, 0, 0},
    {"IIS folder", L"01-15-12  10:32PM       <DIR>          images",
     TwListingForm::Windows, "images", true, false, 0, "", "", 2012, 1, 15, 22, 32},
    {"IIS file", L"01-15-50  12:05AM                 1234 a.txt",
     TwListingForm::Windows, "a.txt", false, false, 1234, "", "", 1950, 1, 15, 0, 5},
    {"IIS size with a thousands separator", L"01-15-2010  10:32AM               1,234 b c.txt",
     TwListingForm::Windows, "b c.txt", false, false, 1234, "", "", 2010, 1, 15, 10, 32},
    {"total line", L"total 8", TwListingForm::None, "", false, false, 0, "", "", 0, 0, 0, 0, 0},
    {"permissions without a name", L"-rw-r--r-- 1 u g 1 Jan 1 2010", TwListingForm::None, "", false, false, 0, "", "", 0, 0,
     0, 0, 0},
    {"size that is not a number", L"-rw-r--r-- 1 u g 1x Jan 1 2010 n", TwListingForm::None, "", false, false, 0, "", "", 0,
     0, 0, 0, 0},
};

// SCOPED_TRACE names the row, and ASSERT_EQ on the form stops at the first wrong form. Rows
// expected to give None have no fields to check.
TEST(ListingLine, Table) {
    for (const LineCase& row : kLines) {
        SCOPED_TRACE(row.why);
        TwListingEntry entry;
        const TwListingForm form = ReadListingLine(row.line, Now(), entry);
        ASSERT_EQ(form, row.form);
        if (form == TwListingForm::None) continue;
        EXPECT_EQ(entry.name, wxString::FromUTF8(row.name));
        EXPECT_EQ(entry.isDir, row.isDir);
        EXPECT_EQ(entry.isLink, row.isLink);
        EXPECT_EQ(entry.size, row.size);
        EXPECT_EQ(entry.owner, row.owner);
        EXPECT_EQ(entry.group, row.group);
        if (row.year == 0) {
            EXPECT_EQ(entry.modTime.GetValue(), 0);
        } else {
            // Subtracts 1 because wxDateTime months start at Jan = 0.
            EXPECT_EQ(entry.modTime, wxDateTime(static_cast<wxDateTime::wxDateTime_t>(row.day),
                                                static_cast<wxDateTime::Month>(row.month - 1), row.year,
                                                static_cast<wxDateTime::wxDateTime_t>(row.hour),
                                                static_cast<wxDateTime::wxDateTime_t>(row.minute)));
        }
    }
}

// parseFtp returns false when any line matches nothing, but still keeps the entries it did read.
// Total lines, blank lines and a cut-off last line do not make it fail. "." and ".." are always
// dropped, and dot files are kept only when hidden is true.
TEST(ListingParser, BufferRules) {
    TraceCapture trace;
    TwListingParser* helper = TwListingParser::GetInstance();
    struct Row {
        const char* why;
        const char* buffer;
        bool hidden;
        bool ok;
        std::vector<std::string> names;
    } rows[] = {
        {"total line and CR LF endings", "total 8\r\n-rw-r--r-- 1 u g 1 Jan 1 2010 a\r\ndrwxr-xr-x 2 u g 1 Jan 1 2010 d\r\n",
         false, true, {"a", "d"}},
        {"dot entries always dropped, hidden ones on request",
         "drwxr-xr-x 2 u g 1 Jan 1 2010 .\ndrwxr-xr-x 2 u g 1 Jan 1 2010 ..\n-rw-r--r-- 1 u g 1 Jan 1 2010 .profile\n",
         false, true, {}},
        {"hidden file wanted", "-rw-r--r-- 1 u g 1 Jan 1 2010 .profile\n\n\n", true, true, {".profile"}},
        {"garbage in the middle fails but keeps the rest",
         "-rw-r--r-- 1 u g 1 Jan 1 2010 a\ngarbage here\n-rw-r--r-- 1 u g 1 Jan 1 2010 b\n", false, false, {"a", "b"}},
        {"cut-off last line passes", "-rw-r--r-- 1 u g 1 Jan 1 2010 a\n-rw-r--r-- 1 u", false, true, {"a"}},
        {"empty buffer", "", false, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        TwListingEntries list;
        EXPECT_EQ(helper->parseFtp(wxString::FromUTF8(row.buffer), list, row.hidden), row.ok);
        std::vector<std::string> names;
        for (const TwListingEntry& entry : list) names.emplace_back(entry.name.utf8_str());
        EXPECT_EQ(names, row.names);
    }
    // None of these buffers, the empty one included, logs the "no directory lines matched"
    // warning.
    EXPECT_EQ(trace.Count(TS_WARNING, "no directory lines matched"), 0u);
}

// The exact name wins over photo.jpg, so the size is 4096 and the time is midnight of the listed
// day. targetStatus is 4 when the name is found and 2 when it is not.
TEST(ListingParser, FindFileNameFillsTheJob) {
    TwTransferJob job(1, nullptr, OPT_NONE);
    job.remoteName = ".#tw#photo.jpg";
    const wxString listing = "-rw-r--r-- 1 u g 4096 Mar 3 2020 .#tw#photo.jpg\n-rw-r--r-- 1 u g 9 Mar 3 2020 photo.jpg\n";
    wxDateTime time;
    EXPECT_TRUE(TwListingParser::GetInstance()->findFileName(&job, listing, true, &time));
    EXPECT_EQ(job.targetStatus, 4);
    EXPECT_EQ(job.fileSize, 4096);
    EXPECT_EQ(time, wxDateTime(3, wxDateTime::Mar, 2020));
    job.remoteName = "missing";
    EXPECT_FALSE(TwListingParser::GetInstance()->findFileName(&job, listing, true, nullptr));
    EXPECT_EQ(job.targetStatus, 2);
}

// Lines built to make a backtracking matcher run for a very long time. The
// parser walks each line once; the test's time-out is the bound.
TEST(ListingParser, HostileLinesTakeLinearWork) {
    // Repeating the 13-character fragment 4000 times gives a 52000-character line.
    const std::string repeatedPerms = [] {
        std::string s;
        for (int i = 0; i < 4000; ++i) s += "-rwxrwxrwx 1 ";
        return s;
    }();
    // Each line is sent between a "total 1" line and an "x" line, as one buffer per line.
    const std::string lines[] = {
        repeatedPerms,
        "-rw-r--r-- 1 u g 1 Jan 1 " + std::string(100000, '1') + std::string(100000, ' '),
        "-rw-r--r-- 1 u g 1 Jan 1 1:1" + std::string(200000, ' ') + "x",
        "01-15-12 " + std::string(60000, '9') + " <DIR>" + std::string(60000, ' ') + "n",
        std::string(200000, ' ') + "\x01",
    };
    size_t entries = 0;
    for (int round = 0; round < 3; ++round) {
        for (const std::string& line : lines) {
            TwListingEntries list;
            TwListingParser::GetInstance()->parseFtp("total 1\n" + wxString::FromUTF8(line) + "\nx\n", list, false);
            entries += list.size();
        }
    }
    EXPECT_EQ(entries, 3u * 2u);  // the two lines that do hold an entry
}

}  // namespace
