// Running the event loop from a windowed test: GTK's events, idle handlers
// (windows closed meanwhile are destroyed there) and the notifications
// waiting on the bus.
#pragma once

#include <functional>

// Runs the loop until done() holds or ms have passed; whether it holds.
bool pumpUntil(const std::function<bool()>& done, long ms = 20000);
// Runs the loop for ms.
void pump(long ms = 150);
