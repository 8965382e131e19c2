// Trace records of the engine are formatted only when the trace log would
// keep them: the engine's hot paths write several per job, and a record
// nobody takes (no log file, no listener, verbose off) costs more than the
// job's own bookkeeping.
#pragma once

#include "TwTraceLog.h"

#define TRANSFER_LOG(level, message)                                                  \
    do {                                                                              \
        if (TwTraceLog::GetInstance()->WouldWrite(level)) TS_LOG((level), (message)); \
    } while (0)

#define TRANSFER_LOG_VERBOSE(message)                                                    \
    do {                                                                                 \
        if (TwTraceLog::GetInstance()->IsVerbose()) TRANSFER_LOG(TS_VERBOSE, (message)); \
    } while (0)
