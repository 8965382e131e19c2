// Running the main thread's event processing until something happened:
// used by the command-line front end and by tests, where no GUI loop runs.
#pragma once

#include <chrono>
#include <functional>

// Processes wx pending events (CallAfter) and notifications until done()
// is true or the time-out passes; returns done()'s last answer.
bool TwRunMainLoopUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(30));

// One round of processing; returns true when something was processed.
bool TwProcessPendingEvents();
