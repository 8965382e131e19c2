/*
 * Writes library problems to the trace log as warnings, dropping them when no trace log is
 * initialized.
 */
#include "TwLibraryLog.h"

#include "TwTraceLog.h"


void TwLogLibraryProblem(std::string_view text) {
    if (!TwTraceLog::GetInstance()->IsInitialized()) return;
    TS_LOG(TS_WARNING, wxString::FromUTF8(text.data(), text.size()));
}
