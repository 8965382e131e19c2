/*
 * The bar is formatted and drawn here. step and note either write plain lines or set the label and
 * redraw; draw measures time from the first step and writes render's text after a carriage return,
 * clearing the rest of the line. render is static and depends only on a State; finish ends the
 * line only when something was drawn, and the destructor calls it.
 */
#include "ProgressBar.h"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace cli {

namespace {

constexpr std::size_t kBarWidth = 20;

// Below 1 MiB it shows kB with one decimal: 512 bytes is "0.5 kB", 3145728 is "3.0 MB".
std::string bytesText(std::uint64_t bytes) {
    char text[32];
    if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string stepsText(double steps) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", steps);
    return text;
}

// Rounds to whole seconds: 75.4 gives "1:15", 3725 gives "1:02:05".
std::string durationText(double seconds) {
    const long whole = std::lround(seconds);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

ProgressBar::ProgressBar(std::ostream& out, bool terminal) : m_out(out), m_terminal(terminal) {}

ProgressBar::~ProgressBar() { finish(); }

// Resets the whole state, label and seconds included; m_firstStep is reset by the next first step,
// since done is back at 0.
void ProgressBar::start(std::size_t total, std::uint64_t totalBytes) {
    m_state = State{};
    m_state.total = total;
    m_state.totalBytes = totalBytes;
}

void ProgressBar::step(const std::string& line, std::uint64_t bytes) {
    if (m_state.done == 0) m_firstStep = std::chrono::steady_clock::now();
    ++m_state.done;
    // Before adding this step's bytes, the running total becomes completedBytes, because the step
    // is reported as it begins.
    m_state.completedBytes = m_state.bytes;
    m_state.bytes += bytes;
    if (!m_terminal) {
        m_out << line << "\n" << std::flush;
        return;
    }
    m_state.label = line;
    draw();
}

void ProgressBar::note(const std::string& line) {
    if (!m_terminal) {
        m_out << line << "\n" << std::flush;
        return;
    }
    m_state.label = line;
    draw();
}

void ProgressBar::finish() {
    if (!m_drawn) return;
    m_out << "\n" << std::flush;
    m_drawn = false;
}

void ProgressBar::draw() {
    if (m_state.done > 0)
        m_state.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_firstStep).count();
    m_out << "\r" << render(m_state) << "\x1b[K" << std::flush;
    m_drawn = true;
}

std::string ProgressBar::render(const State& state, std::size_t width) {
    std::string text;
    if (state.total > 0) {
        // For example, done 5 of 8 gives 20*5/8 = 12 '#' and 8 '-'; the min keeps done above total
        // from overflowing the bar.
        const std::size_t filled = std::min(kBarWidth, kBarWidth * state.done / state.total);
        text += "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') + "] ";
    }
    if (state.done > 0 || state.total > 0) text += std::to_string(state.done);
    if (state.total > 0) text += "/" + std::to_string(state.total);
    if (state.totalBytes > 0) text += "  " + bytesText(state.bytes) + "/" + bytesText(state.totalBytes);
    // Rate and time left once a step has completed.
    const std::size_t completed = state.done > 0 ? state.done - 1 : 0;
    if (state.seconds > 0 && completed > 0) {
        const double stepRate = static_cast<double>(completed) / state.seconds;
        const double byteRate = static_cast<double>(state.completedBytes) / state.seconds;
        // Bytes drive the rate and time left when the total is known and some have completed;
        // otherwise steps do. For example, step 3 of 10 after 4 s: 2 completed, 0.5/s, 8 left,
        // "0:16 left".
        const bool byBytes = state.totalBytes > 0 && state.completedBytes > 0;
        text += "  " + (byBytes ? bytesText(static_cast<std::uint64_t>(byteRate)) : stepsText(stepRate)) + "/s";
        double left = -1;
        if (byBytes)
            left = static_cast<double>(state.totalBytes - std::min(state.completedBytes, state.totalBytes)) / byteRate;
        else if (state.total > 0)
            left = static_cast<double>(state.total - std::min(completed, state.total)) / stepRate;
        // left stays -1 when neither a byte total nor a step count is known, so no time left is
        // shown.
        if (left >= 0) text += "  " + durationText(left) + " left";
    }
    if (!text.empty() && !state.label.empty()) text += "  ";
    text += state.label;
    // One terminal line: a longer label is cut (at a UTF-8 character boundary).
    if (text.size() > width) {
        std::size_t cut = width;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    return text;
}

}  // namespace cli
