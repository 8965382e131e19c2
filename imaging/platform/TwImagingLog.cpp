#include "TwImagingLog.h"

#include "TraceSystem.h"

#include <wx/thread.h>

#include <string>

void TwLogImagingFailure(std::string_view what, std::string_view why) {
    std::string text(what);
    text += ": ";
    text += why;
    TS_LOG(TS_WARNING, wxString::FromUTF8(text));
}
