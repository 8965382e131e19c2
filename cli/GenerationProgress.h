// A site generation's status lines on a progress bar: "Processing image N
// of M" lines are the steps of a run of M images (the full-size photos, then
// the thumbnails), every other line names a phase.
#pragma once

#include "ProgressBar.h"

#include <wx/string.h>

namespace cli {

class GenerationProgress {
public:
    GenerationProgress(std::ostream& out, bool terminal) : m_bar(out, terminal) {}
    void status(const wxString& line);
    void finish() { m_bar.finish(); }

private:
    ProgressBar m_bar;
    long m_runTotal = -1;
};

}  // namespace cli
