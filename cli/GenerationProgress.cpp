/*
 * Turns "Processing image N of M" status lines into steps of a progress bar and passes every other
 * line through as a note.
 */
#include "GenerationProgress.h"

#include <cstdio>

namespace cli {

void GenerationProgress::status(const wxString& line) {
    const std::string text(line.utf8_str());
    long number = 0, total = 0;
    char tail = 0;
    // A line with text after the total fills tail, so sscanf returns 3 and the line becomes a
    // note.
    if (std::sscanf(text.c_str(), "Processing image %ld of %ld%c", &number, &total, &tail) != 2 || total <= 0) {
        m_bar.note(text);
        return;
    }
    // The bar restarts when a run begins at image 1 or the total differs from the current run.
    if (number == 1 || total != m_runTotal) {
        m_bar.start(static_cast<std::size_t>(total));
        m_runTotal = total;
    }
    m_bar.step(text);
}

}  // namespace cli
