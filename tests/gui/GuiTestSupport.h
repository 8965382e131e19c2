// What windowed tests share: running the event loop (GTK's events, idle
// handlers, where windows closed meanwhile are destroyed, and the
// notifications waiting on the bus) and letting go of the process-wide
// stores between tests.
#pragma once

#include <functional>

// Runs the loop until done() holds or ms have passed; whether it holds.
bool pumpUntil(const std::function<bool()>& done, long ms = 20000);
// Runs the loop for ms.
void pump(long ms = 150);
// Releases the image library, the sites and the hosting accounts, and
// delivers what waits on the bus, so the next test opens its data folder
// afresh.
void releaseSharedStores();
