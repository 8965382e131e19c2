// How a run asks for the trace log without a Shift key: the option
// --trace[=verbose] and the environment variable FOLIOSET_TRACE, plus
// --verbose, which also copies every record to standard error.
#pragma once

#include <wx/string.h>

#include <string>

struct TwTraceSwitches {
    bool fileLog = false;         // write the log file
    bool verbose = false;         // with verbose records
    bool standardError = false;   // every written record also on standard error

    bool any() const { return fileLog || standardError; }
};

// FOLIOSET_TRACE: unset, "", "0", "no" or "off" leave the log off;
// "verbose" switches it on with verbose records; any other value switches it on.
TwTraceSwitches TraceSwitchesFromEnvironment();

// Applies one option: "--trace", "--trace=verbose" or "--verbose". False
// when the text is none of these (a "--trace=" with another value included).
bool ApplyTraceOption(const std::string& option, TwTraceSwitches& switches);

// Initialises the trace log for a run with these switches; the log file, when
// asked for, is the trace log's usual one (the home folder, "<appName> log.txt").
void StartTraceLog(const TwTraceSwitches& switches, const wxString& appName);
