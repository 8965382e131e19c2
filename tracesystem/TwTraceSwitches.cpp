#include "TwTraceSwitches.h"

#include "TwTraceLog.h"

#include <cstdio>
#include <cstdlib>

TwTraceSwitches TraceSwitchesFromEnvironment() {
    TwTraceSwitches switches;
    const char* value = std::getenv("FOLIOSET_TRACE");
    const std::string text = value ? value : "";
    if (text.empty() || text == "0" || text == "no" || text == "off") return switches;
    switches.fileLog = true;
    switches.verbose = text == "verbose";
    return switches;
}

bool ApplyTraceOption(const std::string& option, TwTraceSwitches& switches) {
    if (option == "--trace") {
        switches.fileLog = true;
    } else if (option == "--trace=verbose") {
        switches.fileLog = true;
        switches.verbose = true;
    } else if (option == "--verbose") {
        switches.standardError = true;
    } else {
        return false;
    }
    return true;
}

void StartTraceLog(const TwTraceSwitches& switches, const wxString& appName) {
    TwTraceLog* log = TwTraceLog::GetInstance();
    log->Init(false, nullptr, appName, "", true, switches.fileLog, false);
    log->SetVerboseMode(switches.verbose);
    // After the start-up banner, which stays in the file.
    if (switches.standardError) {
        // Written under the log's own lock, so lines from several threads never mix.
        log->SetRecordListener([](TwTraceType level, const wxString& record) {
            const char* kind = level == TS_ERROR || level == TS_FATALERROR ? "Error: "
                               : level == TS_WARNING                      ? "Warning: "
                                                                          : "";
            std::fprintf(stderr, "%s%s\n", kind, record.utf8_str().data());
            std::fflush(stderr);
        });
    }
}
