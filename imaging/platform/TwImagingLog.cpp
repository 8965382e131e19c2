#include "TwImagingLog.h"

#include "TwTraceLog.h"


#include <string>

void TwLogImagingFailure(std::string_view what, std::string_view why) {
    // Callers report failures by result; the record is only for a running trace log.
    if (!TwTraceLog::GetInstance()->IsInitialized()) return;
    std::string text(what);
    text += ": ";
    text += why;
    TS_LOG(TS_WARNING, wxString::FromUTF8(text));
}
