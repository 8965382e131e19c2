// Trace records of the site generator: every gap in a generated site (a
// missing photo, template or picture) and every failed run. Nothing is
// recorded unless the trace log runs.
#pragma once

#include <wx/string.h>

void TwLogSiteGap(const wxString& what);
void TwLogSiteFailure(const wxString& what);
