#include "TwSiteLog.h"

#include "TraceSystem.h"

#include <wx/thread.h>

void TwLogSiteGap(const wxString& what) {
    if (TraceSystem::GetInstance()->IsInitialized()) TS_LOG(TS_WARNING, what);
}

void TwLogSiteFailure(const wxString& what) {
    if (TraceSystem::GetInstance()->IsInitialized()) TS_LOG(TS_ERROR, what);
}
