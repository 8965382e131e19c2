#include "GenerationProgress.h"
#include "ProgressBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using cli::ProgressBar;

TEST(ProgressBar, RendersCountBytesRateAndTimeLeft) {
    struct Row {
        ProgressBar::State state;
        const char* expected;
    };
    // Steps are reported as they begin: at step N, N - 1 are complete.
    const Row rows[] = {
        {{0, 0, 0, 0, 0, 0, "Saving html files..."}, "Saving html files..."},  // a phase before any step
        {{0, 4, 0, 0, 0, 0, "Adding a.jpg"}, "[--------------------] 0/4  Adding a.jpg"},
        // Nothing complete yet: no rate, no guess.
        {{1, 4, 1024, 4096, 0, 0, "Adding a.jpg"}, "[#####---------------] 1/4  1.0 kB/4.0 kB  Adding a.jpg"},
        // Bytes known: the rate and the time left go by the completed bytes.
        {{2, 4, 2 * 1024 * 1024, 4 * 1024 * 1024, 1024 * 1024, 2.0, "Adding b.jpg"},
         "[##########----------] 2/4  2.0 MB/4.0 MB  512.0 kB/s  0:06 left  Adding b.jpg"},
        // Only the count known: by steps.
        {{6, 10, 0, 0, 0, 10.0, ""}, "[############--------] 6/10  0.5/s  0:10 left"},
        // Nothing known beyond the count: no bar, no time left.
        {{4, 0, 0, 0, 0, 1.5, "Uploaded file: x.html"}, "4  2.0/s  Uploaded file: x.html"},
        {{5, 4, 0, 0, 0, 4000.0, ""}, "[####################] 5/4  0.0/s  0:00 left"},
        {{2, 3, 0, 0, 0, 3600.0, ""}, "[#############-------] 2/3  0.0/s  2:00:00 left"},
    };
    for (const Row& row : rows) EXPECT_EQ(ProgressBar::render(row.state), row.expected);

    // One terminal line; a long label is cut between characters, never inside one.
    ProgressBar::State longLabel{1, 0, 0, 0, 0, 0, std::string(70, 'x') + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"};
    const std::string line = ProgressBar::render(longLabel, 75);
    EXPECT_LE(line.size(), 75u);
    EXPECT_NE(static_cast<unsigned char>(line.back()) & 0xC0, 0xC0u);
    EXPECT_TRUE(wxString::FromUTF8(line).length() > 0);
}

TEST(ProgressBar, PlainLinesWhenNotATerminalAndOneRedrawnLineOnATerminal) {
    std::ostringstream plain;
    {
        cli::GenerationProgress progress(plain, false);
        for (const char* line : {"Making pages", "Processing image 1 of 2", "Processing image 2 of 2",
                                 "Processing image 1 of 2"})
            progress.status(line);
    }
    EXPECT_EQ(plain.str(), "Making pages\nProcessing image 1 of 2\nProcessing image 2 of 2\nProcessing image 1 of 2\n");

    std::ostringstream terminal;
    {
        ProgressBar bar(terminal, true);
        bar.start(2);
        bar.step("Adding a.jpg");
        bar.step("Adding b.jpg");
    }
    const std::string shown = terminal.str();
    EXPECT_EQ(shown.front(), '\r');
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1);  // one line, ended once
    EXPECT_NE(shown.find("2/2"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\x1b[K"), std::string::npos);
}

}  // namespace
