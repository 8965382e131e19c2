// Verbose records are formatted only while verbose output is on: the
// engine's hot paths write several per job.
#pragma once

#include "TraceSystem.h"

#include <wx/thread.h>

#define FTP_LOG_VERBOSE(message)                                              \
    do {                                                                      \
        if (TraceSystem::GetInstance()->IsVerbose()) TS_LOG(TS_VERBOSE, (message)); \
    } while (0)
