// Prints an upload's notifications as they arrive, the same for the hosting
// service and for the user's own server: the start line, one line per
// uploaded file (a bar on a terminal), each error once; and remembers
// whether and how it finished.
#pragma once

#include "CliCommand.h"
#include "ProgressBar.h"

#include <wx/string.h>

namespace cli {

class UploadReport {
public:
    // Observes the uploads posted by `source` (any upload when null) until destroyed.
    UploadReport(Context& context, const void* source = nullptr);
    ~UploadReport();
    UploadReport(const UploadReport&) = delete;
    UploadReport& operator=(const UploadReport&) = delete;

    bool finished() const { return m_finished; }
    // The text the finish came with (the hosting service: the site's address).
    const wxString& finishText() const { return m_finishText; }
    // Delivers what is still queued (bounded) and ends the bar's line.
    void drain();

private:
    Context& m_context;
    const void* m_source;
    ProgressBar m_bar;
    bool m_finished = false;
    wxString m_finishText;
    wxString m_lastError;
};

}  // namespace cli
