#include "TwLibraryLog.h"

#include "TraceSystem.h"

#include <wx/thread.h>

void TwLogLibraryProblem(std::string_view text) {
    if (!TraceSystem::GetInstance()->IsInitialized()) return;
    TS_LOG(TS_WARNING, wxString::FromUTF8(text.data(), text.size()));
}
