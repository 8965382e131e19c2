// Progress of long work (import, generate, publish). On a terminal: one bar
// redrawn in place with the count, the bytes when known, the rate and the
// time left. Otherwise: one plain line per step, as scripts and logs expect.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace cli {

class ProgressBar {
public:
    ProgressBar(std::ostream& out, bool terminal);
    ~ProgressBar();  // ends the bar's line
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // A new run of steps: how many (0 when not known) and how many bytes
    // they hold (0 when not known).
    void start(std::size_t total, std::uint64_t totalBytes = 0);
    // One step: the plain line for it and the bytes it moved.
    void step(const std::string& line, std::uint64_t bytes = 0);
    // A status that is not a step (a phase): a plain line, or the bar's label.
    void note(const std::string& line);
    // Ends the bar's line on a terminal; nothing otherwise.
    void finish();

    // A step is reported as it begins, so when step N shows, N - 1 steps and
    // their bytes are complete: the rate and the time left go by those.
    struct State {
        std::size_t done = 0, total = 0;
        std::uint64_t bytes = 0, totalBytes = 0;
        std::uint64_t completedBytes = 0;  // the bytes of the steps before the latest
        double seconds = 0;                // since the first step
        std::string label;
    };
    // The bar's text for a state, without the carriage return.
    static std::string render(const State& state, std::size_t width = 80);

private:
    void draw();

    std::ostream& m_out;
    bool m_terminal;
    State m_state;
    std::chrono::steady_clock::time_point m_firstStep;
    bool m_drawn = false;
};

}  // namespace cli
