/*
 * Sends site-generator warnings and failures to the trace log, only once that log is initialized.
 */
#include "TwSiteLog.h"

#include "TwTraceLog.h"

void TwLogSiteGap(const wxString& what) {
    if (TwTraceLog::GetInstance()->IsInitialized()) TS_LOG(TS_WARNING, what);
}

void TwLogSiteFailure(const wxString& what) {
    if (TwTraceLog::GetInstance()->IsInitialized()) TS_LOG(TS_ERROR, what);
}
